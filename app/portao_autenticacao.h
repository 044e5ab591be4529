#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AuthClient;
class QJSEngine;
class QQmlEngine;

// The authentication gate's state: whether the backend client holds a session. It is asked
// again at every authentication event of the client; the kind of event does not matter, only
// the presence of a session, so a token refresh or a repeated sign-in changes nothing.
class PortaoAutenticacao : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool temSessao READ temSessao NOTIFY temSessaoChanged)

public:
    explicit PortaoAutenticacao(AuthClient *auth, QObject *parent = nullptr);
    // The gate of the application's shared client.
    static PortaoAutenticacao *create(QQmlEngine *, QJSEngine *);

    bool temSessao() const { return _temSessao; }

signals:
    void temSessaoChanged();

private:
    void reler();

    QPointer<AuthClient> _auth;
    bool _temSessao = false;
};
