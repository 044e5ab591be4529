#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QPair>
#include <QString>

// The one place for how dates, times, amounts and link queries are written. Dates and amounts
// follow pt_BR whatever the system's language; instants are shown in local time.
namespace Formatos {

QLocale localeBr();

// "sáb., 14 de jun. · 19:00"
QString diaCurtoHora(const QDateTime &momento);
// "sábado, 14 de junho de 2025 às 19:00"
QString dataPorExtensoHora(const QDateTime &momento);
// "sáb., 14/06/2025 às 19:00"
QString diaSemanaDataHora(const QDateTime &momento);
// "14/06/2025 às 19:00"
QString dataAsHora(const QDateTime &momento);
// "14/06/2025 19:00"
QString dataHora(const QDateTime &momento);
// "14/06/2025"
QString data(const QDate &dia);
QString data(const QDateTime &momento);
// "14/06 19:00"
QString diaMesHora(const QDateTime &momento);
// "19:00"
QString hora(const QDateTime &momento);

// "R$ 1.234,56": the symbol, a no-break space (U+00A0), thousands with ".", two decimals after ",".
QString moeda(double valor);

// A query component: letters, digits and "-", ".", "_", "~" as they are, a blank as "+", every
// other character as the percent-encoded bytes of its UTF-8 form, hex digits in upper case.
QString codificarComponente(const QString &texto);

// key=value pairs joined by "&", both sides encoded as components, in the given order; a
// parameter with an empty value is written as its key alone.
QString montarQuery(const QList<QPair<QString, QString>> &parametros);

} // namespace Formatos
