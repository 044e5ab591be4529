/*
 * Times the start of the built tarvela program. medirPartida launches it with frame marking
 * enabled and reads "name timestamp" lines from its standard output until the requested mark
 * appears. ambienteDaCasa gives the program an isolated home and points it at the test server.
 * percentil and resumoPartidas condense repeated timings into min/median/max text.
 */
#include "partida.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// Uses the wall clock, not steady_clock, so it can be subtracted from timestamps printed by the
// child process.
double agoraMs()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The environment is taken by value, so adding the marker variable leaves the caller's copy
// unchanged.
std::optional<QMap<QString, double>> medirPartida(QProcessEnvironment ambiente, const QString &ate,
                                                  int limiteMs, QString *erro)
{
    ambiente.insert(u"TARVELA_MARCAR_QUADROS"_s, u"1"_s);
    QProcess processo;
    processo.setProcessEnvironment(ambiente);
    const double lancamento = agoraMs();
    processo.start(QStringLiteral(TARVELA_BIN), {});

    QMap<QString, double> marcos;
    QByteArray saida;
    const QDeadlineTimer prazo(limiteMs);
    // Stops when the mark has arrived, the deadline passes, or the process has exited and its
    // output is drained. Each wait lasts at most 50 ms.
    while (!marcos.contains(ate) && !prazo.hasExpired()
           && (processo.state() != QProcess::NotRunning || processo.bytesAvailable() > 0)) {
        processo.waitForReadyRead(50);
        saida += processo.readAllStandardOutput();
        qsizetype fim;
        // Only complete lines are parsed, and a partial tail waits for the next read. Lines that
        // are not exactly two tokens with a numeric second are ignored. A repeated name overwrites
        // the earlier time.
        while ((fim = saida.indexOf('\n')) >= 0) {
            const QList<QByteArray> partes = saida.left(fim).trimmed().split(' ');
            saida.remove(0, fim + 1);
            bool ok = false;
            const double instante = partes.value(1).toDouble(&ok);
            if (partes.size() == 2 && ok)
                marcos.insert(QString::fromLatin1(partes.at(0)), instante - lancamento);
        }
    }
    const bool chegou = marcos.contains(ate);
    if (!chegou && erro)
        *erro = u"o marco \"%1\" não veio (estado %2, saída de erro: %3)"_s.arg(
            ate, processo.state() == QProcess::NotRunning ? u"terminado"_s : u"sem resposta"_s,
            QString::fromLocal8Bit(processo.readAllStandardError()));
    // The program is stopped whether or not the mark arrived. If it does not exit within 5 s, it
    // is killed.
    processo.terminate();
    if (!processo.waitForFinished(5000)) {
        processo.kill();
        processo.waitForFinished(5000);
    }
    if (!chegou)
        return std::nullopt;
    return marcos;
}

QProcessEnvironment ambienteDaCasa(const QString &casa, const QString &url, const QString &chave)
{
    auto ambiente = QProcessEnvironment::systemEnvironment();
    const QDir pasta(casa);
    ambiente.insert(u"HOME"_s, casa);
    ambiente.insert(u"XDG_CONFIG_HOME"_s, pasta.filePath(u"config"_s));
    ambiente.insert(u"XDG_DATA_HOME"_s, pasta.filePath(u"data"_s));
    ambiente.insert(u"XDG_CACHE_HOME"_s, pasta.filePath(u"cache"_s));
    // A bus address that points nowhere, so the program finds no session bus.
    ambiente.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent"_s);
    ambiente.insert(u"TARVELA_SUPABASE_URL"_s, url);
    ambiente.insert(u"TARVELA_SUPABASE_ANON_KEY"_s, chave);
    return ambiente;
}

// Rounds to the nearest index, so p = 0 gives the minimum and p = 1 the maximum. With 10 values, p
// = 0.5 gives 0.5·9 + 0.5 = 5, so index 5. An empty list gives 0.
double percentil(QList<double> valores, double p)
{
    if (valores.isEmpty())
        return 0;
    std::sort(valores.begin(), valores.end());
    return valores.at(std::min<qsizetype>(valores.size() - 1, qsizetype(p * (valores.size() - 1) + 0.5)));
}

// Appends every individual time after the min/median/max, each rounded to whole ms.
QString resumoPartidas(const QList<double> &tempos)
{
    QStringList todos;
    for (double t : tempos)
        todos << QString::number(t, 'f', 0);
    return u"mín. %1, mediana %2, máx. %3 ms (%4)"_s.arg(
        QString::number(percentil(tempos, 0), 'f', 0), QString::number(percentil(tempos, 0.5), 'f', 0),
        QString::number(percentil(tempos, 1), 'f', 0), todos.join(u", "_s));
}
