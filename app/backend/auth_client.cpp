#include "backend/auth_client.h"

#include "backend/session_store.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QDateTime>
#include <QJsonDocument>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// A token that expires within this margin is renewed before it is used.
constexpr qint64 margemExpiracaoS = 90;
// At a tick, a session expiring within this time is renewed (the last few ticks of its life).
constexpr qint64 limiarTiqueS = 120;
// Transport failures and 5xx answers of a renewal are retried with a growing pause, for at
// most this long in total.
constexpr auto limiteTentativas = std::chrono::seconds(30);

QByteArray json(const QJsonObject &objeto)
{
    return QJsonDocument(objeto).toJson(QJsonDocument::Compact);
}

QString primeiroTexto(const QJsonObject &corpo, std::initializer_list<const char *> chaves)
{
    for (const char *chave : chaves) {
        const QJsonValue valor = corpo.value(QLatin1String(chave));
        if (valor.isString() && !valor.toString().isEmpty())
            return valor.toString();
    }
    return {};
}

} // namespace

AuthClient::AuthClient(HttpTransport *http, QUrl base, QString apiKey, SessionStore *store,
                       std::chrono::milliseconds intervaloRenovacao, QObject *parent)
    : QObject(parent), _http(http), _base(std::move(base)), _apiKey(std::move(apiKey)),
      _store(store)
{
    _tique.setInterval(intervaloRenovacao);
    connect(&_tique, &QTimer::timeout, this, &AuthClient::aoTique);
    _tique.start();
}

std::optional<Usuario> AuthClient::currentUser() const
{
    if (!_sessao)
        return std::nullopt;
    return _sessao->user;
}

QUrl AuthClient::endereco(const QString &caminho, const QString &consulta) const
{
    QUrl url = _base;
    url.setPath(u"/auth/v1/"_s + caminho);
    if (!consulta.isEmpty())
        url.setQuery(consulta);
    return url;
}

HttpTransport::Cabecalhos AuthClient::cabecalhos(const QString &bearer) const
{
    return {
        {"apikey", _apiKey.toUtf8()},
        {"Authorization", "Bearer " + bearer.toUtf8()},
        {"Content-Type", "application/json;charset=UTF-8"},
        {"X-Supabase-Api-Version", "2024-01-01"},
        {"X-Client-Info", "tarvela-cpp/1.0"},
    };
}

AuthError AuthClient::erroDe(const HttpResposta &resposta)
{
    if (resposta.status == 0)
        return AuthError(u"Não foi possível conectar ao servidor: %1"_s
                             .arg(resposta.falhaRede),
                         {}, 0);
    const QJsonObject corpo = resposta.corpoDecodificado().toObject();
    QString mensagem = primeiroTexto(corpo, {"msg", "message", "error_description", "error"});
    if (mensagem.isEmpty())
        mensagem = u"O servidor de autenticação recusou o pedido (HTTP %1)."_s
                       .arg(resposta.status);
    QString codigo;
    if (corpo.value(u"code"_s).isString())
        codigo = corpo.value(u"code"_s).toString();
    else
        codigo = corpo.value(u"error_code"_s).toString();
    return AuthError(mensagem, codigo, resposta.status);
}

void AuthClient::definirSessao(std::optional<Session> sessao, std::optional<AuthEvent> evento)
{
    _sessao = std::move(sessao);
    std::optional<QByteArray> valor;
    if (_sessao)
        valor = QJsonDocument(_sessao->toJson()).toJson(QJsonDocument::Compact);
    // The in-memory session is what counts from now on; the store catches up in the background.
    _store->gravar(std::move(valor));
    if (evento)
        emit authStateChanged(*evento);
}

QCoro::Task<> AuthClient::aguardarGravacao()
{
    std::optional<QByteArray> valor;
    if (_sessao)
        valor = QJsonDocument(_sessao->toJson()).toJson(QJsonDocument::Compact);
    co_await _store->gravar(std::move(valor));
}

QCoro::Task<> AuthClient::restaurar()
{
    QPointer self(this);
    const std::optional<QByteArray> guardado = co_await _store->carregar();
    if (!self || !guardado)
        co_return;
    const auto sessao = Session::fromJson(QJsonDocument::fromJson(*guardado).object());
    if (!sessao) {
        definirSessao(std::nullopt, std::nullopt);
        co_return;
    }
    _sessao = sessao;
    // A token about to expire is renewed in the background: with the service slow or out of
    // reach the renewal may retry for many seconds, and start-up must not wait for it. Every
    // request asks accessToken(), which joins the renewal in flight.
    if (_sessao->segundosRestantes() <= margemExpiracaoS)
        renovar();
}

QCoro::Task<Session> AuthClient::signInWithPassword(QString email, QString password)
{
    QPointer self(this);
    const QJsonObject corpo{{u"email"_s, email},
                            {u"password"_s, password},
                            {u"gotrue_meta_security"_s, QJsonObject()}};
    const HttpResposta resposta = co_await _http->enviar(
        "POST", endereco(u"token"_s, u"grant_type=password"_s),
        cabecalhos(_apiKey), json(corpo));
    if (!resposta.ok())
        throw erroDe(resposta);
    const auto sessao = Session::fromJson(resposta.corpoDecodificado().toObject());
    if (!sessao)
        throw AuthError(u"Resposta inválida do servidor de autenticação."_s, {},
                        resposta.status);
    if (self)
        definirSessao(sessao, AuthEvent::SignedIn);
    co_return *sessao;
}

QCoro::Task<SignUpResult> AuthClient::signUp(QString email, QString password, QJsonObject data)
{
    QPointer self(this);
    const QJsonObject corpo{{u"email"_s, email},
                            {u"password"_s, password},
                            {u"data"_s, data},
                            {u"gotrue_meta_security"_s, QJsonObject()},
                            {u"code_challenge"_s, QJsonValue::Null},
                            {u"code_challenge_method"_s, QJsonValue::Null}};
    const HttpResposta resposta =
        co_await _http->enviar("POST", endereco(u"signup"_s), cabecalhos(_apiKey),
                               json(corpo));
    if (!resposta.ok())
        throw erroDe(resposta);
    const QJsonObject objeto = resposta.corpoDecodificado().toObject();
    SignUpResult resultado;
    resultado.session = Session::fromJson(objeto);
    if (resultado.session) {
        resultado.user = resultado.session->user;
        if (self)
            definirSessao(resultado.session, AuthEvent::SignedIn);
    } else {
        // Confirmation pending: the body is the bare user.
        resultado.user = Usuario::fromJson(objeto);
        if (!resultado.user)
            throw AuthError(u"Resposta inválida do servidor de autenticação."_s, {},
                            resposta.status);
    }
    co_return resultado;
}

void AuthClient::signOut()
{
    const std::optional<Session> anterior = _sessao;
    if (!anterior)
        return;
    definirSessao(std::nullopt, AuthEvent::SignedOut);
    // Revoking this session on the service is a courtesy: unreachable or refused, the local
    // session is already gone.
    auto revogar = [](HttpTransport *http, QUrl url, HttpTransport::Cabecalhos cab) -> QCoro::Task<> {
        co_await http->enviar("POST", url, cab);
    };
    revogar(_http, endereco(u"logout"_s, u"scope=local"_s),
            cabecalhos(anterior->accessToken));
}

QCoro::Task<QString> AuthClient::accessToken()
{
    QPointer self(this);
    if (!_sessao)
        co_return _apiKey;
    if (_sessao->segundosRestantes() <= margemExpiracaoS) {
        co_await renovar();
        if (!self)
            co_return QString();
    }
    // Copied first: g++ 12 moves out of a member named in a conditional co_return.
    QString token = _sessao ? _sessao->accessToken : _apiKey;
    co_return token;
}

QCoro::Task<bool> AuthClient::renovarAposRecusa(QString tokenUsado)
{
    QPointer self(this);
    if (!_sessao)
        co_return false;
    if (_sessao->accessToken == tokenUsado) {
        co_await renovar();
        if (!self)
            co_return false;
    }
    co_return _sessao && _sessao->accessToken != tokenUsado;
}

void AuthClient::aoTique()
{
    if (_sessao && !_renovando && _sessao->segundosRestantes() <= limiarTiqueS)
        renovar();
}

QCoro::Task<> AuthClient::renovar()
{
    // Concurrent callers share the renewal in flight: a refresh token is good for one use.
    if (_renovando) {
        co_await qCoro(this, &AuthClient::renovacaoTerminada);
        co_return;
    }
    QPointer self(this);
    _renovando = true;
    co_await renovarUmaVez();
    if (!self)
        co_return;
    _renovando = false;
    emit renovacaoTerminada();
}

QCoro::Task<> AuthClient::renovarUmaVez()
{
    QPointer self(this);
    if (!_sessao)
        co_return;
    const QString refreshToken = _sessao->refreshToken;
    const QJsonObject corpo{{u"refresh_token"_s, refreshToken}};
    const auto inicio = std::chrono::steady_clock::now();
    std::chrono::milliseconds pausa(200);
    while (true) {
        const HttpResposta resposta = co_await _http->enviar(
            "POST", endereco(u"token"_s, u"grant_type=refresh_token"_s),
            cabecalhos(_apiKey), json(corpo));
        if (!self)
            co_return;
        // Signed out or signed in anew meanwhile: this answer is about a session that is gone.
        if (!_sessao || _sessao->refreshToken != refreshToken)
            co_return;
        if (resposta.ok()) {
            if (auto nova = Session::fromJson(resposta.corpoDecodificado().toObject())) {
                definirSessao(nova, AuthEvent::TokenRefreshed);
                co_return;
            }
        } else if (resposta.status >= 400 && resposta.status < 500) {
            // The service refused this refresh token: the session is over.
            definirSessao(std::nullopt, AuthEvent::SignedOut);
            co_return;
        }
        if (std::chrono::steady_clock::now() - inicio + pausa > limiteTentativas)
            co_return;
        co_await QCoro::sleepFor(pausa);
        if (!self)
            co_return;
        pausa *= 2;
    }
}
