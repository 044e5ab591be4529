/*
 * Builds a Pagamento from a row read through Colunas, which carries embedded professional,
 * category and event objects. Its optional fields reach QML as null or as the value.
 */
#include "models/pagamento.h"

#include "models/colunas.h"
#include "models/opcional_qml.h"

Pagamento::Pagamento(QString id, QString profissionalNome, std::optional<QString> categoriaNome,
                     QString eventoId, QString eventoNome, QDateTime inicio,
                     std::optional<double> valorFreela, bool pago, std::optional<QDateTime> pagoEm)
    : _id(std::move(id)), _profissionalNome(std::move(profissionalNome)),
      _categoriaNome(std::move(categoriaNome)), _eventoId(std::move(eventoId)),
      _eventoNome(std::move(eventoNome)), _inicio(std::move(inicio)), _valorFreela(valorFreela),
      _pago(pago), _pagoEm(std::move(pagoEm))
{
}

Pagamento Pagamento::fromMap(const QJsonObject &linha)
{
    const Colunas c(QStringLiteral("Pagamento"), linha);

    // The professional may have been deleted after confirming; the payment stays listed.
    std::optional<QString> profissionalNome;
    // Both cases end as the placeholder text passed to value_or: no embedded professional at all,
    // or one without a name.
    if (const auto profissional = c.embutidaOpcional(QStringLiteral("profissionais")))
        profissionalNome = profissional->textoOpcional(QStringLiteral("nome"));

    std::optional<QString> categoriaNome;
    if (const auto categoria = c.embutidaOpcional(QStringLiteral("categorias")))
        categoriaNome = categoria->textoOpcional(QStringLiteral("nome"));

    // The event is read with embutida, not embutidaOpcional, and its id, name and start use
    // non-optional accessors.
    const Colunas evento = c.embutida(QStringLiteral("eventos"));
    const auto pagoEm = c.instanteOpcional(QStringLiteral("pago_em"));

    return Pagamento(c.texto(QStringLiteral("id")),
                     profissionalNome.value_or(QStringLiteral("Profissional removido")),
                     categoriaNome, evento.texto(QStringLiteral("id")),
                     evento.texto(QStringLiteral("nome")),
                     evento.instante(QStringLiteral("inicio")).momento(),
                     c.realOpcional(QStringLiteral("valor_freela")),
                     c.booleano(QStringLiteral("pago"), false),
                     pagoEm ? std::optional<QDateTime>(pagoEm->momento()) : std::nullopt);
}

// These back the QVariant-typed properties, so an absent category, value or payment time is null
// in QML rather than undefined.
QVariant Pagamento::categoriaNomeQml() const { return opcionalParaQml(_categoriaNome); }
QVariant Pagamento::valorFreelaQml() const { return opcionalParaQml(_valorFreela); }
QVariant Pagamento::pagoEmQml() const { return opcionalParaQml(_pagoEm); }
