#pragma once

#include <QDateTime>
#include <QObject>
#include <QCoroTask>

#include <chrono>

// The time as the screens see it: "now" for the form's default times, the pauses of the place
// search, and the instant that names a search session. Tests put a clock of their own in its
// place to pin "now" and to let pauses end when they say.
class Relogio : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Local time.
    virtual QDateTime agora() const;
    virtual QCoro::Task<> esperar(std::chrono::milliseconds duracao);
    // Microseconds since 1 January 1970 UTC.
    virtual qint64 microssegundosUtc() const;

    // The clock of the screens created by QML: the system's unless replaced.
    static Relogio *padrao();
    static void definirPadrao(Relogio *relogio);
};
