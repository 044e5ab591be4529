#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class FonteDados;

// The authentication gate's decision: login screen without a session, home screen with one.
// Only the presence of a session counts, and `temSessao` changes only when that presence does:
// a token refresh, a user update or a repeated sign-in keep the home screen that is shown, with
// its loaded profile and its selected section.
class PortaoAutenticacao : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool temSessao READ temSessao NOTIFY temSessaoChanged)

public:
    explicit PortaoAutenticacao(QObject *parent = nullptr);
    explicit PortaoAutenticacao(FonteDados &fonte, QObject *parent = nullptr);

    bool temSessao() const { return _temSessao; }

signals:
    void temSessaoChanged();

private:
    void aoMudar();

    FonteDados *_fonte;
    bool _temSessao;
};
