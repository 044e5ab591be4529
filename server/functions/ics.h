#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// iCalendar (RFC 5545) pieces for the calendar feed "agenda-ics".
namespace ics {

// One event of the feed, as read from `eventos`.
struct EventoFeed {
    QString id;
    QString nome;
    QString local;
    QString localEndereco;  // empty when unknown
    QDateTime inicio;
    QDateTime termino;
    int qtdProfissionais = 0;
    QString observacoes;    // empty when none
    std::optional<double> lat;
    std::optional<double> lng;
};

// TEXT value escaping: backslash, semicolon and comma get a backslash, line breaks become "\n".
QByteArray escapeText(const QString &text);

// Folds one content line (without its CRLF) into lines of at most 75 octets, never splitting a
// UTF-8 sequence; continuation lines start with one blank. The result ends with CRLF.
QByteArray foldLine(const QByteArray &line);

// UTC date-time in the basic form, e.g. 20250314T230000Z.
QByteArray utc(const QDateTime &instant);

// The whole VCALENDAR object. `carimbo` is the DTSTAMP of every event (the moment of the answer).
QByteArray calendario(const QList<EventoFeed> &eventos, const QString &nomeCalendario,
                      const QDateTime &carimbo);

} // namespace ics
