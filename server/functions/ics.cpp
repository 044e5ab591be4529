#include "functions/ics.h"

#include "functions/texto.h"

namespace ics {

QByteArray escapeText(const QString &text)
{
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size() + 8);
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case ';': out += "\\;"; break;
        case ',': out += "\\,"; break;
        case '\r':
            // CRLF and a lone CR are one line break each.
            if (i + 1 < utf8.size() && utf8.at(i + 1) == '\n')
                ++i;
            out += "\\n";
            break;
        case '\n': out += "\\n"; break;
        default:
            // Other control characters are not allowed in TEXT values.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                break;
            out += c;
        }
    }
    return out;
}

QByteArray foldLine(const QByteArray &line)
{
    QByteArray out;
    out.reserve(line.size() + line.size() / 70 * 3 + 2);
    qsizetype lineLength = 0;  // octets on the current physical line
    qsizetype i = 0;
    while (i < line.size()) {
        // Length of the UTF-8 sequence starting here (continuation bytes never start one).
        const unsigned char lead = static_cast<unsigned char>(line.at(i));
        qsizetype n = 1;
        if (lead >= 0xF0) n = 4;
        else if (lead >= 0xE0) n = 3;
        else if (lead >= 0xC0) n = 2;
        n = std::min(n, line.size() - i);
        if (lineLength + n > 75) {
            out += "\r\n ";
            lineLength = 1;
        }
        out += line.mid(i, n);
        lineLength += n;
        i += n;
    }
    out += "\r\n";
    return out;
}

QByteArray utc(const QDateTime &instant)
{
    return instant.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

namespace {

QByteArray descricao(const EventoFeed &e)
{
    QString texto = QStringLiteral("Profissionais necessários: %1").arg(e.qtdProfissionais);
    if (!e.observacoes.isEmpty())
        texto += QStringLiteral("\n\n") + e.observacoes;
    return escapeText(texto);
}

QByteArray lugar(const EventoFeed &e)
{
    return escapeText(texto::lugar(e.local, e.localEndereco));
}

} // namespace

QByteArray calendario(const QList<EventoFeed> &eventos, const QString &nomeCalendario,
                      const QDateTime &carimbo)
{
    QByteArray out;
    auto linha = [&out](const QByteArray &l) { out += foldLine(l); };
    linha("BEGIN:VCALENDAR");
    linha("VERSION:2.0");
    linha("PRODID:-//Tarvela//Agenda de eventos//PT-BR");
    linha("CALSCALE:GREGORIAN");
    linha("METHOD:PUBLISH");
    linha("X-WR-CALNAME:" + escapeText(nomeCalendario));
    // Hints for calendar applications on how often to poll the feed.
    linha("REFRESH-INTERVAL;VALUE=DURATION:PT1H");
    linha("X-PUBLISHED-TTL:PT1H");
    const QByteArray dtstamp = utc(carimbo);
    for (const EventoFeed &e : eventos) {
        linha("BEGIN:VEVENT");
        // The row id is stable for the life of the event, so updates replace the same entry.
        linha("UID:" + escapeText(e.id) + "@tarvela");
        linha("DTSTAMP:" + dtstamp);
        linha("DTSTART:" + utc(e.inicio));
        linha("DTEND:" + utc(e.termino));
        linha("SUMMARY:" + escapeText(e.nome));
        const QByteArray onde = lugar(e);
        if (!onde.isEmpty())
            linha("LOCATION:" + onde);
        if (e.lat && e.lng)
            linha("GEO:" + QByteArray::number(*e.lat, 'f', 6) + ';' + QByteArray::number(*e.lng, 'f', 6));
        linha("DESCRIPTION:" + descricao(e));
        linha("END:VEVENT");
    }
    linha("END:VCALENDAR");
    return out;
}

} // namespace ics
