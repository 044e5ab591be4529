/*
 * Reflects whether the auth client holds a session. The constructor reads this once, and
 * afterwards QML is notified only when the yes/no answer changes.
 */
#include "portao_autenticacao.h"

#include "backend/backend_client.h"
#include "main.h"

PortaoAutenticacao::PortaoAutenticacao(AuthClient *auth, QObject *parent)
    : QObject(parent)
    , _auth(auth)
{
    if (_auth)
        connect(_auth, &AuthClient::authStateChanged, this, &PortaoAutenticacao::reler);
    reler();
}

PortaoAutenticacao *PortaoAutenticacao::create(QQmlEngine *, QJSEngine *)
{
    // The root is loaded only after the client is open (step 4 of the entry).
    BackendClient *cliente = tarvela::backend();
    Q_ASSERT(cliente);
    return new PortaoAutenticacao(cliente ? &cliente->auth() : nullptr);
}

void PortaoAutenticacao::reler()
{
    // A missing or destroyed client, which the QPointer shows as null, counts as having no
    // session.
    const bool tem = _auth && _auth->currentSession().has_value();
    if (tem != _temSessao) {
        _temSessao = tem;
        emit temSessaoChanged();
    }
}
