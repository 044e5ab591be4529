/*
 * Requests and reads the place search. sugerir and detalhar send the search text or place id, with
 * the session, to "buscar-local" through the backend client. They then read the JSON answer with
 * lerSugestoes or lerDetalhes. These readers accept only the expected shape and throw BackendError
 * through respostaInvalida for anything else. Optional fields turn absent or null into empty text
 * or no number.
 */
#include "services/local_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void respostaInvalida()
{
    throw BackendError(u"Resposta inesperada da busca de locais."_s);
}

QString textoObrigatorio(const QJsonObject &objeto, const QString &chave)
{
    // A missing key, null or any non-string value counts as a broken answer.
    const QJsonValue valor = objeto.value(chave);
    if (!valor.isString())
        respostaInvalida();
    return valor.toString();
}

// Absent or null gives the empty text; any other kind is a broken answer.
QString textoOpcional(const QJsonObject &objeto, const QString &chave)
{
    const QJsonValue valor = objeto.value(chave);
    if (valor.isNull() || valor.isUndefined())
        return {};
    if (!valor.isString())
        respostaInvalida();
    return valor.toString();
}

std::optional<double> numeroOpcional(const QJsonObject &objeto, const QString &chave)
{
    const QJsonValue valor = objeto.value(chave);
    if (valor.isNull() || valor.isUndefined())
        return std::nullopt;
    if (!valor.isDouble())
        respostaInvalida();
    return valor.toDouble();
}

// Turns an error value of any JSON kind into text; arrays and objects become compact JSON, so
// {"a":1} stays as written.
QString comoTexto(const QJsonValue &valor)
{
    if (valor.isString())
        return valor.toString();
    if (valor.isDouble())
        return QString::number(valor.toDouble());
    if (valor.isBool())
        return valor.toBool() ? u"true"_s : u"false"_s;
    return QString::fromUtf8(valor.isArray()
                                 ? QJsonDocument(valor.toArray()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(valor.toObject()).toJson(QJsonDocument::Compact));
}

} // namespace

QString LocalService::novaSessao()
{
    const auto agora = std::chrono::system_clock::now().time_since_epoch();
    return QString::number(std::chrono::duration_cast<std::chrono::microseconds>(agora).count());
}

std::optional<QList<SugestaoLocal>> LocalService::lerSugestoes(const QJsonValue &resposta)
{
    if (!resposta.isObject())
        respostaInvalida();
    const QJsonObject objeto = resposta.toObject();
    // Anything but the boolean true means the search is not configured, including a missing key,
    // "true" as text, or 1.
    if (objeto.value(u"configurado"_s) != QJsonValue(true))
        return std::nullopt;
    const QJsonValue erro = objeto.value(u"erro"_s);
    // An error reported by the function becomes a BackendError whose message starts with
    // "Exception: ".
    if (!erro.isNull() && !erro.isUndefined())
        throw BackendError(u"Exception: "_s + comoTexto(erro));
    const QJsonValue sugestoes = objeto.value(u"sugestoes"_s);
    // A missing list reads as an empty one, but null or any other kind is refused.
    if (!sugestoes.isUndefined() && !sugestoes.isArray())
        respostaInvalida();
    QList<SugestaoLocal> lista;
    for (const QJsonValue &item : sugestoes.toArray()) {
        // One bad item fails the whole answer; no partial list is returned.
        if (!item.isObject())
            respostaInvalida();
        const QJsonObject sugestao = item.toObject();
        lista.append({textoObrigatorio(sugestao, u"id"_s), textoOpcional(sugestao, u"nome"_s),
                      textoOpcional(sugestao, u"descricao"_s)});
    }
    return lista;
}

LocalEscolhido LocalService::lerDetalhes(const QJsonValue &resposta)
{
    if (!resposta.isObject())
        respostaInvalida();
    // The details sit under "local", which must be an object.
    const QJsonValue local = resposta.toObject().value(u"local"_s);
    if (!local.isObject())
        respostaInvalida();
    const QJsonObject objeto = local.toObject();
    // lat and lng may each be absent, but a present value that is not a number fails.
    return {textoObrigatorio(objeto, u"id"_s), textoOpcional(objeto, u"nome"_s),
            textoOpcional(objeto, u"endereco"_s), numeroOpcional(objeto, u"lat"_s),
            numeroOpcional(objeto, u"lng"_s)};
}

// The parameters are taken by value, so the coroutine frame keeps its own copies across the await.
QCoro::Task<std::optional<QList<SugestaoLocal>>> LocalService::sugerir(QString busca,
                                                                       QString sessao) const
{
    BackendClient *client = _client;
    const QJsonObject corpo{{u"busca"_s, busca}, {u"sessao"_s, sessao}};
    const QJsonValue resposta = co_await client->invoke(u"buscar-local"_s, corpo);
    co_return lerSugestoes(resposta);
}

QCoro::Task<LocalEscolhido> LocalService::detalhar(QString placeId, QString sessao) const
{
    BackendClient *client = _client;
    const QJsonObject corpo{{u"placeId"_s, placeId}, {u"sessao"_s, sessao}};
    const QJsonValue resposta = co_await client->invoke(u"buscar-local"_s, corpo);
    co_return lerDetalhes(resposta);
}
