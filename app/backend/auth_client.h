#pragma once

#include "backend/errors.h"
#include "backend/http_transport.h"
#include "backend/session.h"

#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QCoroTask>

#include <chrono>
#include <optional>

class SessionStore;

enum class AuthEvent { SignedIn, SignedOut, TokenRefreshed };

// Result of a sign-up: with e-mail confirmation on, the account exists but no session opens
// until the address is confirmed.
struct SignUpResult
{
    std::optional<Session> session;
    std::optional<Usuario> user;

    bool sessaoAberta() const { return session.has_value(); }
};

// E-mail and password accounts against the authentication service, and the one session of
// this machine: kept in the SessionStore, put back in place at start-up, and renewed before
// its access token expires.
class AuthClient : public QObject
{
    Q_OBJECT

public:
    AuthClient(HttpTransport *http, QUrl base, QString apiKey, SessionStore *store,
               std::chrono::milliseconds intervaloRenovacao, QObject *parent = nullptr);

    // Start-up: the stored session, renewed first when it is about to expire. A session that
    // the service refuses to renew is dropped; one that cannot be renewed for lack of network
    // stays (it is renewed at the next chance).
    QCoro::Task<> restaurar();

    QCoro::Task<Session> signInWithPassword(QString email, QString password);
    // `data` becomes the account's user metadata (the application sends "nome").
    QCoro::Task<SignUpResult> signUp(QString email, QString password, QJsonObject data);
    // Ends the local session at once; the service is told afterwards, and its answer (or its
    // silence) changes nothing here.
    void signOut();

    std::optional<Session> currentSession() const { return _sessao; }
    std::optional<Usuario> currentUser() const;

    // The bearer token for the next request: the session's access token (renewed first when
    // it expires within the safety margin), or the publishable key without a session.
    QCoro::Task<QString> accessToken();
    // After a 401 sent with `tokenUsado`: renews the session once (unless another renewal
    // already replaced that token). True when a different token is now in place.
    QCoro::Task<bool> renovarAposRecusa(QString tokenUsado);
    // Waits until every change of the session has reached the store.
    QCoro::Task<> aguardarGravacao();

signals:
    void authStateChanged(AuthEvent evento);
    void renovacaoTerminada();

private:
    QCoro::Task<> renovar();
    QCoro::Task<> renovarUmaVez();
    void definirSessao(std::optional<Session> sessao, std::optional<AuthEvent> evento);
    void aoTique();
    HttpTransport::Cabecalhos cabecalhos(const QString &bearer) const;
    QUrl endereco(const QString &caminho, const QString &consulta = {}) const;
    static AuthError erroDe(const HttpResposta &resposta);

    HttpTransport *_http;
    QUrl _base;
    QString _apiKey;
    SessionStore *_store;
    std::optional<Session> _sessao;
    bool _renovando = false;
    QTimer _tique;
};
