/*
 * Formats every date, time and amount with a pt_BR QLocale built on each call, whatever the system
 * language. Instants are converted to local time before formatting. Query strings are encoded by
 * hand, byte by byte, from UTF-8.
 */
#include "formatos.h"

namespace Formatos {

QLocale localeBr()
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

namespace {
QString formatar(const QDateTime &momento, const QString &padrao)
{
    // All instant formatters go through here, so a UTC instant is shown in the machine's local
    // wall-clock time.
    return localeBr().toString(momento.toLocalTime(), padrao);
}
} // namespace

// Qt's ddd/dddd/MMM/MMMM are the abbreviated and full names of day and month.
QString diaCurtoHora(const QDateTime &momento)
{
    return formatar(momento, QStringLiteral("ddd, d 'de' MMM · HH:mm"));
}

QString dataPorExtensoHora(const QDateTime &momento)
{
    return formatar(momento, QStringLiteral("dddd, d 'de' MMMM 'de' yyyy 'às' HH:mm"));
}

QString diaSemanaDataHora(const QDateTime &momento)
{
    return formatar(momento, QStringLiteral("ddd, dd/MM/yyyy 'às' HH:mm"));
}

QString dataAsHora(const QDateTime &momento)
{
    return formatar(momento, QStringLiteral("dd/MM/yyyy 'às' HH:mm"));
}

QString dataHora(const QDateTime &momento)
{
    return formatar(momento, QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString data(const QDate &dia)
{
    // A QDate has no time zone, so it goes to the locale directly, with no conversion.
    return localeBr().toString(dia, QStringLiteral("dd/MM/yyyy"));
}

QString data(const QDateTime &momento)
{
    return formatar(momento, QStringLiteral("dd/MM/yyyy"));
}

QString diaMesHora(const QDateTime &momento)
{
    return formatar(momento, QStringLiteral("dd/MM HH:mm"));
}

QString hora(const QDateTime &momento)
{
    return formatar(momento, QStringLiteral("HH:mm"));
}

QString moeda(double valor)
{
    return localeBr().toCurrencyString(valor, QStringLiteral("R$"), 2);
}

QString codificarComponente(const QString &texto)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = texto.toUtf8();
    QString resultado;
    resultado.reserve(utf8.size() * 3);
    // The loop works over UTF-8 bytes rather than characters, so "ç" (bytes C3 A7) becomes
    // "%C3%A7". The cast keeps bytes of 0x80 and above in the 0–255 range for the comparisons and
    // shifts.
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-'
            || b == '.' || b == '_' || b == '~') {
            resultado += QLatin1Char(c);
        } else if (b == ' ') {
            resultado += QLatin1Char('+');
        } else {
            resultado += QLatin1Char('%');
            // The high nibble is written first, then the low one: byte 0x2F gives "%2F".
            resultado += QLatin1Char(hex[b >> 4]);
            resultado += QLatin1Char(hex[b & 0xF]);
        }
    }
    return resultado;
}

QString montarQuery(const QList<QPair<QString, QString>> &parametros)
{
    QStringList partes;
    partes.reserve(parametros.size());
    for (const auto &[chave, valor] : parametros) {
        // An empty value drops the "=", so {("a","1"),("b","")} gives "a=1&b".
        if (valor.isEmpty())
            partes << codificarComponente(chave);
        else
            partes << codificarComponente(chave) + QLatin1Char('=') + codificarComponente(valor);
    }
    return partes.join(QLatin1Char('&'));
}

} // namespace Formatos
