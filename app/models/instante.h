#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

// A point in time as the backend stores it: PostgreSQL keeps microseconds, QDateTime only
// milliseconds. The sub-millisecond rest travels beside the QDateTime so that a value read from
// a row and written back is the same instant, not one rounded down.
class Instante
{
public:
    Instante() = default;
    // Implicit on purpose: a form's QDateTime is an instant without sub-millisecond part.
    Instante(const QDateTime &momento, int microssegundos = 0);

    // Local time, millisecond precision.
    QDateTime momento() const { return _momento; }
    // Microseconds beyond the milliseconds of momento(), 0 to 999.
    int microssegundos() const { return _microssegundos; }
    bool valido() const { return _momento.isValid(); }

    operator QDateTime() const { return _momento; }
    bool operator==(const Instante &outro) const = default;

    // ISO 8601 with an offset or "Z" honoured, without one read as local time; fractions beyond
    // microseconds are cut. Nothing when the text is not such a date-time.
    static std::optional<Instante> lerIso(const QString &texto);

    // UTC, "yyyy-MM-ddTHH:mm:ss.zzz" plus three digits when there are microseconds, then "Z".
    QString paraIsoUtc() const;
    // The text above, or null for an invalid instant (the backend then refuses the write
    // instead of storing a made-up time).
    QJsonValue paraJson() const;

private:
    QDateTime _momento;
    int _microssegundos = 0;
};
