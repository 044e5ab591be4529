/*
 * Answers two place-search requests by calling the configured places web service: suggestions for
 * typed text, and the details of one chosen place. sugerir posts the text to the autocomplete
 * endpoint, and detalhar checks the place id and then fetches only its id, name, address and
 * location. Both go through esperar, which awaits the reply and returns its status and body. Both
 * answer with an object holding configurado true and either the mapped data or an erro message,
 * and both pass along an optional session token.
 */
#include "functions/busca_lugares.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoroNetworkReply>

#include <memory>

namespace {

// A transfer stalled this long is aborted; esperar then sees status 0 and the caller reports that
// the service could not be reached.
constexpr int kTempoLimiteMs = 10000;

QString textoDe(const QJsonValue &v)
{
    // The provider wraps localized texts as {"text": "...", "languageCode": "..."}.
    if (v.isObject())
        return v.toObject().value(QLatin1String("text")).toString();
    return v.toString();
}

// Errors still carry configurado true; the text goes under erro.
QJsonObject erro(const QString &mensagem)
{
    return QJsonObject{{QStringLiteral("configurado"), true}, {QStringLiteral("erro"), mensagem}};
}

} // namespace

BuscaLugares::BuscaLugares(QNetworkAccessManager &rede, Config config)
    : m_rede(rede), m_config(std::move(config))
{
}

// Only 1 to 512 letters, digits, '-' and '_' pass, because detalhar appends the id to the URL path
// without escaping it.
bool BuscaLugares::placeIdValido(const QString &placeId)
{
    if (placeId.isEmpty() || placeId.size() > 512)
        return false;
    for (const QChar c : placeId) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

// Entries without a placeId are dropped; the name falls back to the prediction's full text when
// mainText is empty.
QJsonObject BuscaLugares::mapearSugestoes(const QJsonObject &resposta)
{
    QJsonArray sugestoes;
    for (const QJsonValue &v : resposta.value(QLatin1String("suggestions")).toArray()) {
        const QJsonObject p = v.toObject().value(QLatin1String("placePrediction")).toObject();
        const QString id = p.value(QLatin1String("placeId")).toString();
        if (id.isEmpty())
            continue;  // query predictions (no place behind them) cannot be picked
        const QJsonObject formato = p.value(QLatin1String("structuredFormat")).toObject();
        QString nome = textoDe(formato.value(QLatin1String("mainText")));
        if (nome.isEmpty())
            nome = textoDe(p.value(QLatin1String("text")));
        sugestoes.append(QJsonObject{
            {QStringLiteral("id"), id},
            {QStringLiteral("nome"), nome},
            {QStringLiteral("descricao"), textoDe(formato.value(QLatin1String("secondaryText")))},
        });
    }
    return QJsonObject{{QStringLiteral("configurado"), true}, {QStringLiteral("sugestoes"), sugestoes}};
}

// Without an id the answer is an error; lat and lng are added only when both are numbers, so
// callers must treat them as optional.
QJsonObject BuscaLugares::mapearDetalhes(const QJsonObject &resposta)
{
    const QString id = resposta.value(QLatin1String("id")).toString();
    if (id.isEmpty())
        return erro(QStringLiteral("A busca de lugares não devolveu o lugar escolhido."));
    QJsonObject local{
        {QStringLiteral("id"), id},
        {QStringLiteral("nome"), textoDe(resposta.value(QLatin1String("displayName")))},
        {QStringLiteral("endereco"), resposta.value(QLatin1String("formattedAddress")).toString()},
    };
    const QJsonObject posicao = resposta.value(QLatin1String("location")).toObject();
    const QJsonValue lat = posicao.value(QLatin1String("latitude"));
    const QJsonValue lng = posicao.value(QLatin1String("longitude"));
    if (lat.isDouble() && lng.isDouble()) {
        local.insert(QStringLiteral("lat"), lat.toDouble());
        local.insert(QStringLiteral("lng"), lng.toDouble());
    }
    return QJsonObject{{QStringLiteral("configurado"), true}, {QStringLiteral("local"), local}};
}

// Example: status 404 with error message M gives "A busca de lugares falhou (HTTP 404): M.";
// status 0 with no JSON body gives the second text with a period added.
QString BuscaLugares::mensagemDeErro(int status, const QByteArray &corpo)
{
    const QString detalhe = QJsonDocument::fromJson(corpo).object().value(QLatin1String("error")).toObject()
                                .value(QLatin1String("message")).toString();
    QString texto = status > 0 ? QStringLiteral("A busca de lugares falhou (HTTP %1)").arg(status)
                               : QStringLiteral("Não foi possível falar com o serviço de busca de lugares");
    if (!detalhe.isEmpty())
        texto += QStringLiteral(": ") + detalhe;
    return texto.endsWith(QLatin1Char('.')) ? texto : texto + QLatin1Char('.');
}

namespace {

struct Resposta {
    int status = 0;
    QByteArray corpo;
    bool redeOk = false;
};

QCoro::Task<Resposta> esperar(QNetworkReply *reply)
{
    // The reply is handed to deleteLater when esperar ends, after its body has been read.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> dono(reply, [](QNetworkReply *r) { r->deleteLater(); });
    co_await reply;
    Resposta r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.corpo = reply->readAll();
    // The status is 0 when no HTTP answer arrived, as on a network failure or timeout.
    r.redeOk = r.status > 0;
    co_return r;
}

} // namespace

QCoro::Task<QJsonObject> BuscaLugares::sugerir(QString busca, QString sessao)
{
    QUrl url = m_config.urlBase;
    // One trailing slash is cut, so base paths "" and "/" both yield "/v1/places:autocomplete"
    // without a double slash.
    url.setPath(url.path().chopped(url.path().endsWith(QLatin1Char('/')) ? 1 : 0) + QStringLiteral("/v1/places:autocomplete"));
    QNetworkRequest req(url);
    req.setTransferTimeout(kTempoLimiteMs);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    req.setRawHeader("X-Goog-Api-Key", m_config.chave.toUtf8());
    QJsonObject corpo{
        {QStringLiteral("input"), busca},
        {QStringLiteral("languageCode"), m_config.idioma},
        {QStringLiteral("regionCode"), m_config.regiao},
    };
    if (!sessao.isEmpty())
        corpo.insert(QStringLiteral("sessionToken"), sessao);
    const Resposta r = co_await esperar(m_rede.post(req, QJsonDocument(corpo).toJson(QJsonDocument::Compact)));
    // Any status outside 2xx, including 0, is turned into an error message.
    if (r.status < 200 || r.status > 299)
        co_return erro(mensagemDeErro(r.status, r.corpo));
    // A body that is not a JSON object maps to an empty suggestion list.
    co_return mapearSugestoes(QJsonDocument::fromJson(r.corpo).object());
}

QCoro::Task<QJsonObject> BuscaLugares::detalhar(QString placeId, QString sessao)
{
    if (!placeIdValido(placeId))
        co_return erro(QStringLiteral("Identificador de lugar inválido."));
    QUrl url = m_config.urlBase;
    url.setPath(url.path().chopped(url.path().endsWith(QLatin1Char('/')) ? 1 : 0) + QStringLiteral("/v1/places/") + placeId);
    // Every value percent-encoded by hand: QUrlQuery leaves "+" and some delimiters alone.
    QByteArray q = "languageCode=" + QUrl::toPercentEncoding(m_config.idioma)
                   + "&regionCode=" + QUrl::toPercentEncoding(m_config.regiao);
    if (!sessao.isEmpty())
        q += "&sessionToken=" + QUrl::toPercentEncoding(sessao);
    // StrictMode takes the already percent-encoded text as it is.
    url.setQuery(QString::fromLatin1(q), QUrl::StrictMode);
    QNetworkRequest req(url);
    req.setTransferTimeout(kTempoLimiteMs);
    req.setRawHeader("X-Goog-Api-Key", m_config.chave.toUtf8());
    // The field mask limits the reply to the four fields mapearDetalhes reads.
    req.setRawHeader("X-Goog-FieldMask", "id,displayName,formattedAddress,location");
    const Resposta r = co_await esperar(m_rede.get(req));
    if (r.status < 200 || r.status > 299)
        co_return erro(mensagemDeErro(r.status, r.corpo));
    co_return mapearDetalhes(QJsonDocument::fromJson(r.corpo).object());
}
