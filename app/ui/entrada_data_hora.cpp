/*
 * Turns typed pt_BR dates and times into QDate and QTime values, each failure carrying a
 * Portuguese message. The static interpreters do the parsing, and the period check builds on two
 * date parses. The invokable methods wrap those results in maps for QML, passing dates as ISO text
 * in both directions.
 */
#include "ui/entrada_data_hora.h"

#include <QRegularExpression>

namespace {

QString textoData(QDate d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

QDate deIso(const QString &iso) { return QDate::fromString(iso, Qt::ISODate); }

} // namespace

EntradaDataHora::Data EntradaDataHora::interpretarData(QStringView texto, QDate minimo,
                                                       QDate maximo)
{
    // Day and month take one or two digits and the year exactly four, and the two separators may
    // differ, so "1.2-2024" matches. Captures 1, 2 and 3 are day, month and year.
    static const QRegularExpression separada(
        QStringLiteral(R"(^(\d{1,2})[/.\-](\d{1,2})[/.\-](\d{4})$)"));
    // The unseparated form needs exactly eight digits, so "1022024" (seven digits) is rejected.
    static const QRegularExpression junta(QStringLiteral(R"(^(\d{2})(\d{2})(\d{4})$)"));

    const QString limpo = texto.trimmed().toString();
    if (limpo.isEmpty())
        return {std::nullopt, QStringLiteral("Digite uma data no formato dd/mm/aaaa.")};
    auto m = separada.match(limpo);
    if (!m.hasMatch())
        m = junta.match(limpo);
    if (!m.hasMatch())
        return {std::nullopt, QStringLiteral("Formato inválido. Use dd/mm/aaaa.")};

    // Both patterns put day, month and year in the same capture slots, so one constructor serves
    // both. "31/02/2024" builds an invalid date and gets "Essa data não existe."
    const QDate data(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!data.isValid())
        return {std::nullopt, QStringLiteral("Essa data não existe.")};
    // An invalid bound leaves that side open. With minimo 01/01/2024, "31/12/2023" is rejected.
    if ((minimo.isValid() && data < minimo) || (maximo.isValid() && data > maximo))
        return {std::nullopt, QStringLiteral("Escolha uma data entre %1 e %2.")
                                  .arg(textoData(minimo), textoData(maximo))};
    return {data, {}};
}

EntradaDataHora::Hora EntradaDataHora::interpretarHora(QStringView texto)
{
    static const QRegularExpression separada(
        QStringLiteral(R"(^(\d{1,2})\s*[:hH.]\s*(\d{2})$)"));
    static const QRegularExpression junta(QStringLiteral(R"(^(\d{1,2})(\d{2})$)"));
    static const QRegularExpression soHora(QStringLiteral(R"(^(\d{1,2})\s*[hH]?$)"));

    const QString limpo = texto.trimmed().toString();
    if (limpo.isEmpty())
        return {std::nullopt, QStringLiteral("Digite um horário no formato hh:mm.")};
    // Every accepted branch overwrites h. min stays 0 only for a bare hour, so "19h" gives 19:00.
    int h = -1, min = 0;
    // The order of the patterns decides the split. "19:30" and "19h30" match the separated form.
    // "1930" and "930" need the joined form, read as 19:30 and 9:30. "19" is too short for the
    // joined form and falls through to a bare hour.
    if (auto m = separada.match(limpo); m.hasMatch()) {
        h = m.captured(1).toInt();
        min = m.captured(2).toInt();
    } else if (auto m2 = junta.match(limpo); m2.hasMatch()) {
        h = m2.captured(1).toInt();
        min = m2.captured(2).toInt();
    } else if (auto m3 = soHora.match(limpo); m3.hasMatch()) {
        h = m3.captured(1).toInt();
    } else {
        return {std::nullopt, QStringLiteral("Formato inválido. Use hh:mm.")};
    }
    // The patterns admit only digits, so only the upper limits need checking: "24:00" and "7:60"
    // are rejected.
    if (h > 23 || min > 59)
        return {std::nullopt, QStringLiteral("Horário inexistente: as horas vão de 00 a 23 e os minutos de 00 a 59.")};
    return {QTime(h, min), {}};
}

EntradaDataHora::Periodo EntradaDataHora::interpretarPeriodo(QStringView inicio, QStringView fim,
                                                             QDate minimo, QDate maximo)
{
    // Each end is parsed on its own, so both ends can report an error at the same time.
    const Data a = interpretarData(inicio, minimo, maximo);
    const Data b = interpretarData(fim, minimo, maximo);
    Periodo p{a.data, b.data, a.erro, b.erro};
    // Order is checked only when both ends parsed, and equal dates pass. On reversed dates only
    // the end is dropped; the start stays valid.
    if (p.inicio && p.fim && *p.fim < *p.inicio) {
        p.fim.reset();
        p.erroFim = QStringLiteral("A data final precisa ser igual ou posterior à inicial.");
    }
    return p;
}

QVariantMap EntradaDataHora::data(const QString &texto, const QString &minimo,
                                  const QString &maximo) const
{
    // An empty or non-ISO minimo or maximo becomes an invalid QDate, which removes that bound.
    const Data r = interpretarData(texto, deIso(minimo), deIso(maximo));
    return {{QStringLiteral("valida"), r.data.has_value()},
            {QStringLiteral("data"), r.data ? r.data->toString(Qt::ISODate) : QString()},
            {QStringLiteral("erro"), r.erro}};
}

QVariantMap EntradaDataHora::hora(const QString &texto) const
{
    const Hora r = interpretarHora(texto);
    // Hour and minute are -1 when the text was not accepted.
    return {{QStringLiteral("valida"), r.hora.has_value()},
            {QStringLiteral("hora"), r.hora ? r.hora->hour() : -1},
            {QStringLiteral("minuto"), r.hora ? r.hora->minute() : -1},
            {QStringLiteral("erro"), r.erro}};
}

QVariantMap EntradaDataHora::periodo(const QString &inicio, const QString &fim,
                                     const QString &minimo, const QString &maximo) const
{
    const Periodo p = interpretarPeriodo(inicio, fim, deIso(minimo), deIso(maximo));
    // The period counts as valid only when both ends survived, including the order check.
    return {{QStringLiteral("valido"), p.inicio.has_value() && p.fim.has_value()},
            {QStringLiteral("inicio"), p.inicio ? p.inicio->toString(Qt::ISODate) : QString()},
            {QStringLiteral("fim"), p.fim ? p.fim->toString(Qt::ISODate) : QString()},
            {QStringLiteral("erroInicio"), p.erroInicio},
            {QStringLiteral("erroFim"), p.erroFim}};
}

QString EntradaDataHora::formatar(const QString &iso) const
{
    const QDate d = deIso(iso);
    // A text that is not an ISO date gives an empty string rather than an error.
    return d.isValid() ? textoData(d) : QString();
}
