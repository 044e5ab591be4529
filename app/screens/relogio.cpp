/*
 * Gives the default clock behaviour from the system clock, and one shared default instance that
 * definirPadrao can replace.
 */
#include "screens/relogio.h"

#include <QCoroTimer>
#include <QCoreApplication>
#include <QPointer>

QDateTime Relogio::agora() const
{
    return QDateTime::currentDateTime();
}

QCoro::Task<> Relogio::esperar(std::chrono::milliseconds duracao)
{
    co_await QCoro::sleepFor(duracao);
}

qint64 Relogio::microssegundosUtc() const
{
    const auto desde1970 = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(desde1970).count();
}

namespace {
QPointer<Relogio> g_relogio;
}

Relogio *Relogio::padrao()
{
    // The default is created on first use and owned by the application; the guarded pointer
    // becomes empty if it is deleted, so a later call builds a new one.
    if (!g_relogio)
        g_relogio = new Relogio(qApp);
    return g_relogio;
}

void Relogio::definirPadrao(Relogio *relogio)
{
    g_relogio = relogio;
}
