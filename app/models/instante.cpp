/*
 * Converts between ISO 8601 text and Instante, which keeps a local QDateTime at millisecond
 * precision and the remaining microseconds in a separate field. lerIso splits a parsed fraction
 * between the two. paraIsoUtc and paraJson join them again in UTC, so microseconds read from text
 * are written back unchanged.
 */
#include "models/instante.h"

#include <QRegularExpression>

Instante::Instante(const QDateTime &momento, int microssegundos)
    : _momento(momento.isValid() ? momento.toLocalTime() : QDateTime()),
      _microssegundos(momento.isValid() ? qBound(0, microssegundos, 999) : 0)
{
}

std::optional<Instante> Instante::lerIso(const QString &texto)
{
    static const QRegularExpression formato(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)"
        R"(\s*(?:([Zz])|([+-])(\d{2})(?::?(\d{2}))?)?$)"));
    const auto m = formato.match(texto.trimmed());
    if (!m.hasMatch())
        return std::nullopt;

    const QDate dia(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int hora = m.captured(4).toInt();
    bool fimDoDia = false;
    if (hora == 24) { // ISO 8601 allows 24:00 for the end of the day
        if (m.captured(5).toInt() != 0 || m.captured(6).toInt() != 0)
            return std::nullopt;
        hora = 0;
        fimDoDia = true;
    }
    // The fraction is padded and then cut to six digits, so ".5" gives 500000 and ".1234567" gives
    // 123456. In that second case, 123 goes into the QTime as milliseconds and 456 is kept as
    // microseconds.
    const QString fracao = (m.captured(7) + QStringLiteral("000000")).left(6);
    const int micros = fracao.toInt();
    const QTime tempo(hora, m.captured(5).toInt(), m.captured(6).toInt(), micros / 1000);
    if (!dia.isValid() || !tempo.isValid())
        return std::nullopt;

    QDateTime momento;
    if (!m.captured(8).isEmpty()) {
        momento = QDateTime(dia, tempo, Qt::UTC);
    } else if (!m.captured(9).isEmpty()) {
        const int horas = m.captured(10).toInt();
        const int minutos = m.captured(11).toInt();
        // The pattern accepts any two digits for the offset, so out-of-range hours and minutes are
        // refused here.
        if (horas > 23 || minutos > 59)
            return std::nullopt;
        const int sinal = m.captured(9) == QLatin1String("-") ? -1 : 1;
        momento = QDateTime(dia, tempo, Qt::OffsetFromUTC, sinal * (horas * 3600 + minutos * 60));
    } else {
        momento = QDateTime(dia, tempo); // no offset in the text: the machine's local time
    }
    // 24:00 was built as 00:00 of the same day and is moved one day forward here. This is done
    // after the zone is set, so the offset applies to the right day.
    if (fimDoDia)
        momento = momento.addDays(1);
    if (!momento.isValid())
        return std::nullopt;
    return Instante(momento, micros % 1000);
}

QString Instante::paraIsoUtc() const
{
    if (!valido())
        return {};
    QString texto = _momento.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (_microssegundos != 0)
        texto += QStringLiteral("%1").arg(_microssegundos, 3, 10, QLatin1Char('0'));
    return texto + QLatin1Char('Z');
}

QJsonValue Instante::paraJson() const
{
    return valido() ? QJsonValue(paraIsoUtc()) : QJsonValue(QJsonValue::Null);
}
