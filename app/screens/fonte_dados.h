#pragma once

#include "models/equipe.h"
#include "models/evento.h"
#include "services/local_service.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QCoroTask>

#include <memory>
#include <optional>

class BackendClient;
class LiveQuery;

// A live list of events as a screen holds it: every emission the complete current list, or a
// failure's text. Destroying it ends the subscription.
class EventosAoVivo : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void lista(const QList<Evento> &eventos);
    void falha(const QString &mensagem);
};

// What the screens ask of the backend: the authentication they use, the repository calls and
// the place search. The application's instance goes through the shared backend client; tests
// put a scripted one in its place, so that every answer, failure and delay is theirs to choose.
class FonteDados : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Authentication failures raise AuthError with the service's own text.
    virtual QCoro::Task<> entrar(QString email, QString senha) = 0;
    // True when the new account opened a session at once (no e-mail confirmation).
    virtual QCoro::Task<bool> criarConta(QString email, QString senha, QString nome) = 0;
    virtual void sair() = 0;

    virtual QCoro::Task<Perfil> meuPerfil() = 0;
    virtual QCoro::Task<QList<Perfil>> listarPerfis() = 0;
    virtual std::unique_ptr<EventosAoVivo> observarEventos() = 0;
    virtual QCoro::Task<> salvarEvento(Evento evento) = 0;
    virtual QCoro::Task<> excluirEvento(QString id) = 0;
    virtual QCoro::Task<QString> tokenAgenda() = 0;

    virtual QCoro::Task<std::optional<QList<SugestaoLocal>>> sugerirLocais(QString busca,
                                                                           QString sessao) = 0;
    virtual QCoro::Task<LocalEscolhido> detalharLocal(QString placeId, QString sessao) = 0;

    // The instance the screens created by QML use; set once by the entry (after the shared
    // client is open) with definirPadrao. A screen created before that stops the program with a
    // message saying so.
    static FonteDados &padrao();
    static void definirPadrao(FonteDados *fonte);
};

// The screens' data over the shared backend client and its repositories.
class FonteDadosBackend final : public FonteDados
{
    Q_OBJECT

public:
    explicit FonteDadosBackend(BackendClient &client, QObject *parent = nullptr);

    QCoro::Task<> entrar(QString email, QString senha) override;
    QCoro::Task<bool> criarConta(QString email, QString senha, QString nome) override;
    void sair() override;

    QCoro::Task<Perfil> meuPerfil() override;
    QCoro::Task<QList<Perfil>> listarPerfis() override;
    std::unique_ptr<EventosAoVivo> observarEventos() override;
    QCoro::Task<> salvarEvento(Evento evento) override;
    QCoro::Task<> excluirEvento(QString id) override;
    QCoro::Task<QString> tokenAgenda() override;

    QCoro::Task<std::optional<QList<SugestaoLocal>>> sugerirLocais(QString busca,
                                                                   QString sessao) override;
    QCoro::Task<LocalEscolhido> detalharLocal(QString placeId, QString sessao) override;

private:
    BackendClient *_client;
};
