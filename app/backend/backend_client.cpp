/*
 * Ties authentication, table requests, server functions and live row streams to one backend URL
 * and one network manager. open() checks the URL and reduces it to scheme, host and port, builds
 * the client, and waits until the stored session is restored. Table calls run from QueryBuilder
 * through execute(), which renders the query, sends it with enviarAutenticado() and checks the
 * answer against the requested cardinality. invoke() uses the same path. enviarAutenticado() asks
 * AuthClient for the bearer token before each attempt.
 */
#include "backend/backend_client.h"

#include "backend/realtime_connection.h"
#include "backend/session_store.h"

#include <QDir>
#include <QJsonDocument>
#include <QPointer>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// Status 0 means no HTTP answer came, so the transport's failure text is used. Otherwise message,
// code, details and hint come from the JSON error body. A body that is a bare JSON string becomes
// the message, and with neither, a generic text carries the status. A numeric code such as 42501
// becomes the text "42501". Missing details or hint become null, not undefined.
RequestError erroDeRequisicao(const HttpResposta &resposta)
{
    if (resposta.status == 0)
        return RequestError({}, u"Não foi possível conectar ao servidor: %1"_s
                                    .arg(resposta.falhaRede),
                            QJsonValue::Null, QJsonValue::Null, 0);
    const QJsonValue corpo = resposta.corpoDecodificado();
    const QJsonObject objeto = corpo.toObject();
    QString mensagem = objeto.value(u"message"_s).toString();
    if (mensagem.isEmpty())
        mensagem = corpo.isString() && !corpo.toString().trimmed().isEmpty()
                       ? corpo.toString().trimmed()
                       : u"O servidor recusou o pedido (HTTP %1)."_s
                             .arg(resposta.status);
    const QJsonValue codigo = objeto.value(u"code"_s);
    return RequestError(codigo.isString() ? codigo.toString()
                                          : (codigo.isDouble() ? QString::number(codigo.toInt())
                                                               : QString()),
                        mensagem, objeto.value(u"details"_s).isUndefined()
                                      ? QJsonValue(QJsonValue::Null)
                                      : objeto.value(u"details"_s),
                        objeto.value(u"hint"_s).isUndefined()
                            ? QJsonValue(QJsonValue::Null)
                            : objeto.value(u"hint"_s),
                        resposta.status);
}

// Each helper takes the client pointer and the query by value, so the query lives in the coroutine
// frame and not in the caller.
QCoro::Task<QJsonArray> comoLista(BackendClient *client, RestQuery query)
{
    const QJsonValue valor = co_await client->execute(std::move(query), Cardinality::Many);
    co_return valor.toArray();
}

QCoro::Task<QJsonObject> comoUm(BackendClient *client, RestQuery query)
{
    const QJsonValue valor = co_await client->execute(std::move(query), Cardinality::One);
    co_return valor.toObject();
}

// AtMostOne makes execute() yield null when no row came; that null becomes nullopt here.
QCoro::Task<std::optional<QJsonObject>> comoNoMaximoUm(BackendClient *client, RestQuery query)
{
    const QJsonValue valor = co_await client->execute(std::move(query), Cardinality::AtMostOne);
    if (valor.isObject())
        co_return valor.toObject();
    co_return std::nullopt;
}

// Many makes execute() return the body unchecked; the body is then dropped.
QCoro::Task<> semResposta(BackendClient *client, RestQuery query)
{
    co_await client->execute(std::move(query), Cardinality::Many);
}

} // namespace

// rows() is not itself a coroutine. The helper copies _query into its own frame, so the
// QueryBuilder may be gone before the task is awaited.
QCoro::Task<QJsonArray> QueryBuilder::rows() const
{
    return comoLista(_client, _query);
}

QCoro::Task<QJsonObject> QueryBuilder::single() const
{
    return comoUm(_client, _query);
}

QCoro::Task<std::optional<QJsonObject>> QueryBuilder::maybeSingle() const
{
    return comoNoMaximoUm(_client, _query);
}

QCoro::Task<> QueryBuilder::execute() const
{
    return semResposta(_client, _query);
}

// For host "api.host" and port 8443 this gives "sessao-api.host-8443". Without a port, url.port()
// is -1 and the key is just "sessao-api.host". Any character other than a letter, digit, '-' or
// '.' becomes '_', for example the colons of an IPv6 host.
QString BackendClient::sessionKey(const QUrl &url)
{
    QString chave = u"sessao-"_s + url.host();
    if (url.port() > 0)
        chave += u"-"_s + QString::number(url.port());
    for (QChar &c : chave)
        if (!c.isLetterOrNumber() && c != u'-' && c != u'.')
            c = u'_';
    return chave;
}

QString BackendClient::defaultSessionFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(u"tarvela"_s);
}

// _rede is declared before _http, so the manager exists when the transport takes its address.
BackendClient::BackendClient(QUrl url, QString anonKey, BackendOptions options)
    : _url(std::move(url)), _anonKey(std::move(anonKey)), _http(&_rede)
{
    _store = new SessionStore(sessionKey(_url),
                              options.sessionFolder.isEmpty() ? defaultSessionFolder()
                                                              : options.sessionFolder,
                              options.useKeychain, this);
    _auth = new AuthClient(&_http, _url, _anonKey, _store, options.refreshTick, this);
    _realtime = new RealtimeConnection(
        _url, _anonKey,
        [auth = QPointer<AuthClient>(_auth), chave = _anonKey]() -> QCoro::Task<QString> {
            if (!auth)
                co_return chave;
            co_return co_await auth->accessToken();
        },
        this);
    // Joined channels carry the user's token: a renewed one replaces it, a signed-out client
    // falls back to the publishable key.
    connect(_auth, &AuthClient::authStateChanged, this, [this] {
        // The session is read anew on every event (sign-in, sign-out, refresh), so the token
        // pushed matches the in-memory session after the change.
        const auto sessao = _auth->currentSession();
        _realtime->setAuth(sessao ? sessao->accessToken : _anonKey);
    });
}

BackendClient::~BackendClient()
{
    // The parts go before the network they use: a request still in flight then ends in
    // parts that are already gone, which its coroutine checks, instead of in half-destroyed ones.
    delete _realtime;
    delete _auth;
    delete _store;
}

QCoro::Task<std::unique_ptr<BackendClient>> BackendClient::open(QString url, QString anonKey,
                                                                BackendOptions options)
{
    QUrl base(url.trimmed());
    if (!base.isValid() || base.host().isEmpty()
        || (base.scheme() != u"http"_s && base.scheme() != u"https"_s))
        throw BackendError(u"Endereço do servidor inválido: %1"_s.arg(url));
    base.setPath({});
    base.setQuery(QString());
    base.setFragment({});
    std::unique_ptr<BackendClient> client(new BackendClient(base, anonKey.trimmed(), options));
    co_await client->_auth->restaurar();
    co_return client;
}

QCoro::Task<HttpResposta> BackendClient::enviarAutenticado(QByteArray verbo, QUrl url,
                                                           HttpTransport::Cabecalhos cabecalhos,
                                                           QByteArray corpo)
{
    QPointer self(this);
    // The loop makes at most two attempts. After a 401 sent with a user token, renovarAposRecusa()
    // decides whether a second attempt is made: only when a different token is now in place. A 401
    // sent with the publishable key is returned as it is, since there is no session to renew. When
    // the client is destroyed during an await, an empty response with status 0 is returned.
    for (int tentativa = 0;; ++tentativa) {
        const QString token = co_await _auth->accessToken();
        if (!self)
            co_return HttpResposta{};
        // The caller's headers are copied for each attempt, so a retry does not carry the first
        // attempt's apikey and Authorization pairs twice.
        HttpTransport::Cabecalhos todos = cabecalhos;
        todos.append(qMakePair(QByteArray("apikey"), _anonKey.toUtf8()));
        todos.append(qMakePair(QByteArray("Authorization"), QByteArray("Bearer ") + token.toUtf8()));
        todos.append(qMakePair(QByteArray("X-Client-Info"), QByteArray("tarvela-cpp/1.0")));
        HttpResposta resposta = co_await _http.enviar(verbo, url, todos, corpo);
        if (!self)
            co_return resposta;
        // A token refused before its time (revoked, clock skew): renew once and try again.
        if (resposta.status != 401 || tentativa > 0 || token == _anonKey)
            co_return resposta;
        const bool renovado = co_await _auth->renovarAposRecusa(token);
        if (!self || !renovado)
            co_return resposta;
    }
}

QCoro::Task<QJsonValue> BackendClient::execute(RestQuery query, Cardinality cardinality)
{
    const RestRequest pedido = query.render(cardinality);
    // The URL is assembled as bytes from the base without its trailing slash, the rendered path
    // and the already-encoded query. It is parsed as encoded input, so the query is not encoded a
    // second time.
    QByteArray endereco = _url.toEncoded(QUrl::StripTrailingSlash);
    endereco += pedido.path;
    if (!pedido.query.isEmpty()) {
        endereco += '?';
        endereco += pedido.query;
    }
    const HttpResposta resposta = co_await enviarAutenticado(
        pedido.verb, QUrl::fromEncoded(endereco, QUrl::StrictMode), pedido.headers, pedido.body);
    if (!resposta.ok())
        throw erroDeRequisicao(resposta);
    const QJsonValue corpo = resposta.corpoDecodificado();
    // One needs an object, and anything else raises PGRST116 with status 406. AtMostOne expects an
    // array and returns its row, or null when the array is empty. Three rows, for example, raise
    // an error whose details read "Results contain 3 rows".
    switch (cardinality) {
    case Cardinality::Many:
        co_return corpo;
    case Cardinality::One:
        if (!corpo.isObject())
            throw RequestError(u"PGRST116"_s,
                               u"JSON object requested, multiple (or no) rows returned"_s,
                               QJsonValue::Null, QJsonValue::Null, 406);
        co_return corpo;
    case Cardinality::AtMostOne: {
        const QJsonArray linhas = corpo.toArray();
        if (linhas.size() > 1)
            throw RequestError(
                u"PGRST116"_s,
                u"JSON object requested, multiple (or no) rows returned"_s,
                u"Results contain %1 rows, application/vnd.pgrst.object+json requires 1 row"_s
                    .arg(linhas.size()),
                QJsonValue::Null, 406);
        QJsonValue linha = linhas.isEmpty() ? QJsonValue(QJsonValue::Null) : linhas.first();
        co_return linha;
    }
    }
    co_return corpo;
}

// The name is percent-encoded as a single path segment, so "a/b" becomes "a%2Fb". A missing answer
// and a non-2xx answer give separate FunctionErrors: the first has a null body and the network
// reason, the second the decoded body.
QCoro::Task<QJsonValue> BackendClient::invoke(QString function, QJsonObject body)
{
    QByteArray endereco = _url.toEncoded(QUrl::StripTrailingSlash);
    endereco += QByteArray("/functions/v1/");
    endereco += QUrl::toPercentEncoding(function);
    HttpTransport::Cabecalhos cabecalhos;
    cabecalhos.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    const HttpResposta resposta = co_await enviarAutenticado(
        QByteArray("POST"), QUrl::fromEncoded(endereco, QUrl::StrictMode), cabecalhos,
        QJsonDocument(body).toJson(QJsonDocument::Compact));
    if (resposta.status == 0)
        throw FunctionError(0, QJsonValue::Null,
                            u"Não foi possível chamar a função \"%1\": %2"_s
                                .arg(function, resposta.falhaRede));
    if (!resposta.ok())
        throw FunctionError(resposta.status, resposta.corpoDecodificado(),
                            u"A função \"%1\" respondeu com o status %2."_s
                                .arg(function)
                                .arg(resposta.status));
    co_return resposta.corpoDecodificado();
}

std::unique_ptr<LiveStream> BackendClient::stream(LiveStreamSpec spec)
{
    return std::make_unique<LiveStream>(this, std::move(spec));
}
