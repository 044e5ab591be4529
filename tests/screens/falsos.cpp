/*
 * Implements the scripted doubles used by the screen tests. Each FonteFalsa operation records a
 * Chamada and suspends the calling coroutine on it until the test calls responder or falhar.
 * RelogioFalso parks waiting coroutines until avancar moves its time past their end. Resumption
 * happens inside the test's own call, so the screen's code after the await runs before that call
 * returns. Operations listed in automaticas are answered during registration, so their await does
 * not suspend at all.
 */
#include "falsos.h"

#include <QCoroTask>
#include <QTimer>

#include <algorithm>

void Chamada::responder(QVariant resposta)
{
    // An empty answer leaves valor invalid, which sugerirLocais turns into nullopt.
    terminar(std::move(resposta), nullptr);
}

void Chamada::terminar(QVariant resposta, std::exception_ptr falha)
{
    // A call can be settled only once. A second responder or falhar trips this assertion in debug
    // builds.
    Q_ASSERT(!respondida);
    valor = std::move(resposta);
    erro = std::move(falha);
    respondida = true;
    // The list is swapped out before resuming, so resumed coroutines cannot change the list being
    // iterated.
    const auto continuacoes = std::exchange(_continuacoes, {});
    for (auto h : continuacoes)
        h.resume();
}

Chamada *FonteFalsa::registrar(const QString &operacao, QVariantList argumentos)
{
    // The fake is the parent, so recorded calls live as long as it does.
    auto *chamada = new Chamada(operacao, std::move(argumentos), this);
    chamadas.append(chamada);
    // The automatic answer runs after the call is recorded and before the operation awaits it, so
    // the await finds it already answered.
    if (const auto automatica = automaticas.value(operacao))
        automatica(chamada);
    return chamada;
}

QList<Chamada *> FonteFalsa::de(const QString &operacao) const
{
    QList<Chamada *> lista;
    for (Chamada *c : chamadas)
        if (c->operacao == operacao)
            lista.append(c);
    return lista;
}

Chamada *FonteFalsa::ultima(const QString &operacao) const
{
    const auto lista = de(operacao);
    // Returns nullptr when the operation was never called.
    return lista.isEmpty() ? nullptr : lista.last();
}

QCoro::Task<> FonteFalsa::entrar(QString email, QString senha)
{
    Chamada *c = registrar(QStringLiteral("entrar"), {email, senha});
    co_await *c;
}

QCoro::Task<bool> FonteFalsa::criarConta(QString email, QString senha, QString nome)
{
    Chamada *c = registrar(QStringLiteral("criarConta"), {email, senha, nome});
    co_await *c;
    // valor is read only after the await. A failed call never gets here, because await_resume
    // rethrows its exception.
    co_return c->valor.toBool();
}

QCoro::Task<Perfil> FonteFalsa::meuPerfil()
{
    Chamada *c = registrar(QStringLiteral("meuPerfil"), {});
    co_await *c;
    // An invalid answer gives a default-constructed Perfil.
    co_return c->valor.value<Perfil>();
}

QCoro::Task<QList<Perfil>> FonteFalsa::listarPerfis()
{
    Chamada *c = registrar(QStringLiteral("listarPerfis"), {});
    co_await *c;
    co_return c->valor.value<QList<Perfil>>();
}

std::unique_ptr<EventosAoVivo> FonteFalsa::observarEventos()
{
    auto vivo = std::make_unique<EventosAoVivo>();
    // Only a QPointer is kept, and it clears itself when the caller destroys the list.
    listasAoVivo.append(vivo.get());
    if (eventosIniciais)
        QTimer::singleShot(0, vivo.get(), [alvo = vivo.get(), eventos = *eventosIniciais] {
            emit alvo->lista(eventos);
        });
    return vivo;
}

QCoro::Task<> FonteFalsa::salvarEvento(Evento evento)
{
    Chamada *c = registrar(QStringLiteral("salvarEvento"), {QVariant::fromValue(evento)});
    co_await *c;
}

QCoro::Task<> FonteFalsa::excluirEvento(QString id)
{
    Chamada *c = registrar(QStringLiteral("excluirEvento"), {id});
    co_await *c;
}

QCoro::Task<QString> FonteFalsa::tokenAgenda()
{
    Chamada *c = registrar(QStringLiteral("tokenAgenda"), {});
    co_await *c;
    co_return c->valor.toString();
}

QCoro::Task<std::optional<QList<SugestaoLocal>>> FonteFalsa::sugerirLocais(QString busca,
                                                                           QString sessao)
{
    Chamada *c = registrar(QStringLiteral("sugerirLocais"), {busca, sessao});
    co_await *c;
    // An invalid answer stands for no result, which is different from an empty list.
    if (!c->valor.isValid())
        co_return std::nullopt;
    co_return c->valor.value<QList<SugestaoLocal>>();
}

QCoro::Task<LocalEscolhido> FonteFalsa::detalharLocal(QString placeId, QString sessao)
{
    Chamada *c = registrar(QStringLiteral("detalharLocal"), {placeId, sessao});
    co_await *c;
    co_return c->valor.value<LocalEscolhido>();
}

QCoro::Task<> RelogioFalso::esperar(std::chrono::milliseconds duracao)
{
    // The end is computed from now as of this call. A zero duration finishes at once, because
    // await_ready already sees now at the end.
    co_await EsperaPausa{this, _agora.addMSecs(duracao.count())};
}

void RelogioFalso::avancar(std::chrono::milliseconds duracao)
{
    _agora = _agora.addMSecs(duracao.count());
    // The earliest pause is found again on each pass, because a resumed coroutine may add new
    // pauses. Those still run if they end by the new now.
    for (;;) {
        auto vencida = std::min_element(_pausas.begin(), _pausas.end(),
                                        [](const Pausa &a, const Pausa &b) { return a.fim < b.fim; });
        if (vencida == _pausas.end() || vencida->fim > _agora)
            return;
        const auto h = vencida->continuacao;
        // The pause is erased before resuming, so pauses added by the resumed coroutine cannot
        // invalidate the iterator.
        _pausas.erase(vencida);
        h.resume();
    }
}
