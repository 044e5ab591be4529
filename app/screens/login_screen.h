#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

class FonteDados;

// Signing in and creating an account. It never navigates: a sign-in that opens a session makes
// the authentication gate replace it with the home screen.
class LoginScreen : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(LoginScreenLogica)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString senha READ senha WRITE setSenha NOTIFY senhaChanged)
    Q_PROPERTY(QString nome READ nome WRITE setNome NOTIFY nomeChanged)
    Q_PROPERTY(bool criando READ criando NOTIFY criandoChanged)
    Q_PROPERTY(bool ocupado READ ocupado NOTIFY ocupadoChanged)
    Q_PROPERTY(QString textoAcao READ textoAcao NOTIFY criandoChanged)
    Q_PROPERTY(QString textoAlternar READ textoAlternar NOTIFY criandoChanged)

public:
    explicit LoginScreen(QObject *parent = nullptr);
    explicit LoginScreen(FonteDados &fonte, QObject *parent = nullptr);

    QString email() const { return _email; }
    QString senha() const { return _senha; }
    QString nome() const { return _nome; }
    bool criando() const { return _criando; }
    bool ocupado() const { return _ocupado; }
    QString textoAcao() const;
    QString textoAlternar() const;

    void setEmail(const QString &valor);
    void setSenha(const QString &valor);
    void setNome(const QString &valor);

    // The action of the filled button, in the current mode.
    Q_INVOKABLE void entrar();
    // The text button: flips the mode, keeping what the fields hold.
    Q_INVOKABLE void alternarModo();

    QCoro::Task<> _entrar(bool criando);

signals:
    // A snack-bar message.
    void aviso(const QString &mensagem);
    void emailChanged();
    void senhaChanged();
    void nomeChanged();
    void criandoChanged();
    void ocupadoChanged();

private:
    void definirOcupado(bool valor);

    FonteDados *_fonte;
    QString _email;
    QString _senha;
    QString _nome;
    bool _criando = false;
    bool _ocupado = false;
};
