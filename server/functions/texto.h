#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

// Small text helpers shared by the pages and e-mails that the functions produce.
namespace texto {

// Escapes a value for HTML text and attribute contexts (& < > " ').
QString html(const QString &valor);

// An instant as the professional reads it, e.g. "sáb., 14/06/2025 às 19:00", in the given zone.
QString dataHora(const QDateTime &instante, const QTimeZone &zona);

// "sáb., 14/06/2025 às 19:00 até sáb., 14/06/2025 às 23:00", the form of the invitation texts.
QString periodo(const QDateTime &inicio, const QDateTime &termino, const QTimeZone &zona);

// The place as one line: the name, then the address when it adds something.
QString lugar(const QString &local, const QString &endereco);

} // namespace texto
