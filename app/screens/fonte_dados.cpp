/*
 * Holds the screens' default data source and implements FonteDadosBackend. Each of its calls
 * forwards to the shared client's auth, or to an EquipeRepository, EventosRepository or
 * LocalService built for that call around the client. observarEventos wraps the repository's live
 * query in an EventosAoVivo that owns it.
 */
#include "screens/fonte_dados.h"

#include "backend/backend_client.h"
#include "data/equipe_repository.h"
#include "data/eventos_repository.h"

#include <QJsonObject>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {
// The QPointer becomes null when the set source is destroyed, so padrao then stops the program
// with its message.
QPointer<FonteDados> g_padrao;
}

FonteDados &FonteDados::padrao()
{
    if (!g_padrao)
        qFatal("Tarvela: a screen was created before the entry set the screens' data source "
               "(FonteDados::definirPadrao).");
    return *g_padrao;
}

void FonteDados::definirPadrao(FonteDados *fonte)
{
    g_padrao = fonte;
}

FonteDadosBackend::FonteDadosBackend(BackendClient &client, QObject *parent)
    : FonteDados(parent), _client(&client)
{
}

QCoro::Task<> FonteDadosBackend::entrar(QString email, QString senha)
{
    co_await _client->auth().signInWithPassword(std::move(email), std::move(senha));
}

QCoro::Task<bool> FonteDadosBackend::criarConta(QString email, QString senha, QString nome)
{
    QJsonObject metadados;
    // The name travels to sign-up as user metadata under the key "nome".
    metadados.insert(u"nome"_s, nome);
    const SignUpResult resultado =
        co_await _client->auth().signUp(std::move(email), std::move(senha), metadados);
    // The result only reports whether a session opened; any further account details are not passed
    // back to the screen.
    co_return resultado.sessaoAberta();
}

void FonteDadosBackend::sair()
{
    _client->auth().signOut();
}

QCoro::Task<Perfil> FonteDadosBackend::meuPerfil()
{
    return EquipeRepository(*_client).meuPerfil();
}

QCoro::Task<QList<Perfil>> FonteDadosBackend::listarPerfis()
{
    return EquipeRepository(*_client).listarPerfis();
}

std::unique_ptr<EventosAoVivo> FonteDadosBackend::observarEventos()
{
    auto vivo = std::make_unique<EventosAoVivo>();
    // The repository's live value belongs to the screen's object and ends with it.
    auto *valor = EventosRepository(*_client).observarEventos().release();
    valor->setParent(vivo.get());
    EventosAoVivo *destino = vivo.get();
    // On each change the query's whole current value is emitted as lista. The wrapper is the
    // context object, so the connection ends with it.
    QObject::connect(valor, &LiveQuery::changed, destino,
                     [destino, valor] { emit destino->lista(valor->value()); });
    // Failures are forwarded straight to falha with the query's message.
    QObject::connect(valor, &LiveQuery::failed, destino, &EventosAoVivo::falha);
    return vivo;
}

QCoro::Task<> FonteDadosBackend::salvarEvento(Evento evento)
{
    return EventosRepository(*_client).salvar(std::move(evento));
}

QCoro::Task<> FonteDadosBackend::excluirEvento(QString id)
{
    return EventosRepository(*_client).excluir(std::move(id));
}

QCoro::Task<QString> FonteDadosBackend::tokenAgenda()
{
    return EventosRepository(*_client).tokenAgenda();
}

QCoro::Task<std::optional<QList<SugestaoLocal>>> FonteDadosBackend::sugerirLocais(QString busca,
                                                                                  QString sessao)
{
    return LocalService(*_client).sugerir(std::move(busca), std::move(sessao));
}

QCoro::Task<LocalEscolhido> FonteDadosBackend::detalharLocal(QString placeId, QString sessao)
{
    return LocalService(*_client).detalhar(std::move(placeId), std::move(sessao));
}
