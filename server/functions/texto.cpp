/*
 * Text helpers for pages and e-mails: HTML escaping of the five markup characters, Brazilian
 * Portuguese date and time in a chosen zone, a start-to-end period built from two of those, and a
 * one-line place from a name and an address.
 */
#include "functions/texto.h"

#include <QLocale>

namespace texto {

QString html(const QString &valor)
{
    QString out;
    // Sixteen spare characters leave room for a few escapes before the string has to grow.
    out.reserve(valor.size() + 16);
    for (const QChar c : valor) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QString dataHora(const QDateTime &instante, const QTimeZone &zona)
{
    static const QLocale ptBR(QLocale::Portuguese, QLocale::Brazil);
    return ptBR.toString(instante.toTimeZone(zona), QStringLiteral("ddd, dd/MM/yyyy 'às' HH:mm"));
}

QString periodo(const QDateTime &inicio, const QDateTime &termino, const QTimeZone &zona)
{
    return dataHora(inicio, zona) + QStringLiteral(" até ") + dataHora(termino, zona);
}

QString lugar(const QString &local, const QString &endereco)
{
    const QString l = local.trimmed();
    const QString e = endereco.trimmed();
    // An address equal to the name adds nothing, so "Salão" and "Salão" give just "Salão".
    if (e.isEmpty() || e == l)
        return l;
    if (l.isEmpty())
        return e;
    return l + QStringLiteral(" - ") + e;
}

} // namespace texto
