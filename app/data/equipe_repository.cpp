/*
 * Team data access over the backend client. Each request method builds a chain with
 * client->from(table), awaits it, and converts rows with the models' fromMap and toMap. The
 * observe methods wrap client->stream in a LiveValue whose converter rebuilds the whole model list
 * from the current rows each time. enviarPorEmail calls the "convidar" function and folds its
 * answer into a ResultadoEnvio. Methods that combine several requests await each one before
 * sending the next, and methods that are not coroutines return the client's task directly.
 */
#include "data/equipe_repository.h"

#include "models/instante.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The converter receives every current row at once and rebuilds the list; T must offer a static
// fromMap taking a QJsonObject.
template<typename T>
std::unique_ptr<LiveValue<QList<T>>> listaAoVivo(BackendClient *client, LiveStreamSpec spec)
{
    return std::make_unique<LiveValue<QList<T>>>(
        client->stream(std::move(spec)), [](const QList<QJsonObject> &linhas) {
            QList<T> registros;
            registros.reserve(linhas.size());
            for (const QJsonObject &linha : linhas)
                registros.append(T::fromMap(linha));
            return registros;
        });
}

// A row that is not an object converts from an empty object, because toObject() gives an empty
// one.
template<typename T>
QList<T> converter(const QJsonArray &linhas)
{
    QList<T> registros;
    registros.reserve(linhas.size());
    for (const QJsonValue &linha : linhas)
        registros.append(T::fromMap(linha.toObject()));
    return registros;
}

// The current moment as an ISO text in UTC, used for the invitation timestamps below.
QString agoraUtc()
{
    return Instante(QDateTime::currentDateTime()).paraIsoUtc();
}

// The "erro" of the dispatch answers as text.
QString textoDoErro(const QJsonValue &erro)
{
    if (erro.isString())
        return erro.toString();
    if (erro.isNull() || erro.isUndefined())
        return u"Erro não informado pelo servidor."_s;
    if (erro.isDouble())
        return QString::number(erro.toDouble());
    if (erro.isBool())
        return erro.toBool() ? u"true"_s : u"false"_s;
    return QString::fromUtf8(erro.isArray()
                                 ? QJsonDocument(erro.toArray()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(erro.toObject()).toJson(QJsonDocument::Compact));
}

// A task that completes without a request, for methods that have nothing to send.
QCoro::Task<> nada()
{
    co_return;
}

} // namespace

// ---- Profiles ----

QCoro::Task<Perfil> EquipeRepository::meuPerfil() const
{
    BackendClient *client = _client;
    const auto usuario = client->auth().currentUser();
    // Fails before any request when nobody is signed in.
    if (!usuario)
        throw BackendError(u"Nenhum usuário conectado."_s);
    const QJsonObject linha =
        co_await client->from(u"perfis"_s).select().eq(u"id"_s, usuario->id).single();
    co_return Perfil::fromMap(linha);
}

QCoro::Task<QList<Perfil>> EquipeRepository::listarPerfis() const
{
    BackendClient *client = _client;
    const QJsonArray linhas = co_await client->from(u"perfis"_s).select().order(u"email"_s).rows();
    co_return converter<Perfil>(linhas);
}

std::unique_ptr<LiveValue<QList<Perfil>>> EquipeRepository::observarPerfis() const
{
    return listaAoVivo<Perfil>(_client, {u"perfis"_s, {u"id"_s}, std::nullopt, u"email"_s});
}

QCoro::Task<> EquipeRepository::atualizarPerfil(QString id, std::optional<QString> nome,
                                                std::optional<QString> papel) const
{
    // Only the fields given are sent, and the name is trimmed; with both absent the update carries
    // an empty object.
    QJsonObject valores;
    if (nome)
        valores.insert(u"nome"_s, nome->trimmed());
    if (papel)
        valores.insert(u"papel"_s, *papel);
    return _client->from(u"perfis"_s).update(valores).eq(u"id"_s, id).execute();
}

QCoro::Task<std::optional<Profissional>> EquipeRepository::fichaDoUsuario(QString perfilId) const
{
    BackendClient *client = _client;
    const auto linha = co_await client->from(u"profissionais"_s)
                           .select()
                           .eq(u"perfil_id"_s, perfilId)
                           .maybeSingle();
    // No matching row gives nullopt: the profile has no professional record.
    if (!linha)
        co_return std::nullopt;
    co_return Profissional::fromMap(*linha);
}

// ---- Professionals and categories ----

std::unique_ptr<LiveValue<QList<Profissional>>> EquipeRepository::observarProfissionais() const
{
    return listaAoVivo<Profissional>(_client,
                                     {u"profissionais"_s, {u"id"_s}, std::nullopt, u"nome"_s});
}

QCoro::Task<QString> EquipeRepository::salvarProfissional(Profissional profissional) const
{
    BackendClient *client = _client;
    // A professional without an id is inserted, and select("id") makes the answer carry the id the
    // server assigned. One with an id is updated in place and keeps it.
    if (!profissional.id()) {
        const QJsonObject linha = co_await client->from(u"profissionais"_s)
                                      .insert(profissional.toMap())
                                      .select(u"id"_s)
                                      .single();
        const QJsonValue id = linha.value(u"id"_s);
        // The method promises an id, so an answer without a string id is an error rather than an
        // empty result.
        if (!id.isString())
            throw BackendError(u"O servidor não devolveu o id do profissional."_s);
        co_return id.toString();
    }
    co_await client->from(u"profissionais"_s)
        .update(profissional.toMap())
        .eq(u"id"_s, *profissional.id())
        .execute();
    co_return *profissional.id();
}

QCoro::Task<> EquipeRepository::excluirProfissional(QString id) const
{
    return _client->from(u"profissionais"_s).remove().eq(u"id"_s, id).execute();
}

std::unique_ptr<LiveValue<QList<Categoria>>> EquipeRepository::observarCategorias() const
{
    return listaAoVivo<Categoria>(_client, {u"categorias"_s, {u"id"_s}, std::nullopt, u"nome"_s});
}

QCoro::Task<Categoria> EquipeRepository::criarCategoria(QString nome) const
{
    BackendClient *client = _client;
    // Upserting on nome turns a repeated trimmed name into a merge with the existing row, and
    // select() returns that row either way, so the caller always gets a category with its id.
    const QJsonObject linhaNova{{u"nome"_s, nome.trimmed()}};
    const QJsonObject linha = co_await client->from(u"categorias"_s)
                                  .upsert(linhaNova, u"nome"_s)
                                  .select()
                                  .single();
    co_return Categoria::fromMap(linha);
}

QCoro::Task<QSet<QString>> EquipeRepository::categoriasDoProfissional(QString profissionalId) const
{
    BackendClient *client = _client;
    const QJsonArray linhas = co_await client->from(u"profissional_categorias"_s)
                                  .select(u"categoria_id"_s)
                                  .eq(u"profissional_id"_s, profissionalId)
                                  .rows();
    QSet<QString> categorias;
    for (const QJsonValue &linha : linhas) {
        const QJsonValue id = linha.toObject().value(u"categoria_id"_s);
        // One link without a string categoria_id fails the whole call.
        if (!id.isString())
            throw BackendError(u"Vínculo de categoria sem categoria_id."_s);
        categorias.insert(id.toString());
    }
    co_return categorias;
}

QCoro::Task<> EquipeRepository::definirCategoriasDoProfissional(QString profissionalId,
                                                                QSet<QString> categorias) const
{
    BackendClient *client = _client;
    // Replace-all: every link of the professional is deleted, then the new set is inserted.
    // Between the two requests the professional has no categories.
    co_await client->from(u"profissional_categorias"_s)
        .remove()
        .eq(u"profissional_id"_s, profissionalId)
        .execute();
    // An empty set leaves the professional with no categories and sends no insert.
    if (categorias.isEmpty())
        co_return;
    QJsonArray linhas;
    for (const QString &categoria : std::as_const(categorias))
        linhas.append(QJsonObject{{u"profissional_id"_s, profissionalId},
                                  {u"categoria_id"_s, categoria}});
    co_await client->from(u"profissional_categorias"_s).insert(linhas).execute();
}

std::unique_ptr<LiveValue<EquipeRepository::CategoriasPorProfissional>>
EquipeRepository::observarCategoriasDosProfissionais() const
{
    return std::make_unique<LiveValue<CategoriasPorProfissional>>(
        _client->stream({u"profissional_categorias"_s,
                         {u"profissional_id"_s, u"categoria_id"_s},
                         std::nullopt,
                         {}}),
        [](const QList<QJsonObject> &linhas) {
            // Groups the links into professional id mapped to a set of category ids. A link
            // missing either id throws inside the converter.
            CategoriasPorProfissional mapa;
            for (const QJsonObject &linha : linhas) {
                const QJsonValue profissional = linha.value(u"profissional_id"_s);
                const QJsonValue categoria = linha.value(u"categoria_id"_s);
                if (!profissional.isString() || !categoria.isString())
                    throw BackendError(u"Vínculo de categoria incompleto."_s);
                mapa[profissional.toString()].insert(categoria.toString());
            }
            return mapa;
        });
}

// ---- Slots, invitations, coordinator and payments ----

std::unique_ptr<LiveValue<QList<Vaga>>> EquipeRepository::observarVagas(QString eventoId) const
{
    return listaAoVivo<Vaga>(_client, {u"evento_vagas"_s,
                                       {u"evento_id"_s, u"categoria_id"_s},
                                       std::pair{u"evento_id"_s, eventoId},
                                       {}});
}

QCoro::Task<> EquipeRepository::definirVagas(QString eventoId, Contagens contagens) const
{
    BackendClient *client = _client;
    // Counts of zero or less drop the category. With {A:2, B:0}, A is upserted with 2, while B's
    // row and any row for a category not listed are deleted.
    Contagens positivas;
    QSet<QString> mantidas;
    for (const auto &[categoria, quantidade] : std::as_const(contagens)) {
        if (quantidade > 0) {
            positivas.append({categoria, quantidade});
            mantidas.insert(categoria);
        }
    }
    const QJsonArray atuais = co_await client->from(u"evento_vagas"_s)
                                  .select(u"categoria_id"_s)
                                  .eq(u"evento_id"_s, eventoId)
                                  .rows();
    for (const QJsonValue &linha : atuais) {
        const QString categoria = linha.toObject().value(u"categoria_id"_s).toString();
        if (mantidas.contains(categoria))
            continue;
        // One delete per dropped category, each awaited before the next.
        co_await client->from(u"evento_vagas"_s)
            .remove()
            .eq(u"evento_id"_s, eventoId)
            .eq(u"categoria_id"_s, categoria)
            .execute();
    }
    if (positivas.isEmpty())
        co_return;
    QJsonArray linhas;
    for (const auto &[categoria, quantidade] : std::as_const(positivas))
        linhas.append(QJsonObject{{u"evento_id"_s, eventoId},
                                  {u"categoria_id"_s, categoria},
                                  {u"quantidade"_s, quantidade}});
    // Upserting on the pair replaces the quantity of rows that already exist and inserts the rest.
    co_await client->from(u"evento_vagas"_s)
        .upsert(linhas, u"evento_id,categoria_id"_s)
        .execute();
}

std::unique_ptr<LiveValue<QList<Convite>>> EquipeRepository::observarConvites(QString eventoId) const
{
    return listaAoVivo<Convite>(
        _client, {u"convites"_s, {u"id"_s}, std::pair{u"evento_id"_s, eventoId}, {}});
}

QCoro::Task<> EquipeRepository::adicionarConvites(QString eventoId, QSet<QString> profissionais,
                                                  std::optional<QString> categoriaId) const
{
    // With no professionals nothing is sent.
    if (profissionais.isEmpty())
        return nada();
    QJsonArray linhas;
    for (const QString &profissional : std::as_const(profissionais))
        linhas.append(QJsonObject{
            {u"evento_id"_s, eventoId},
            {u"profissional_id"_s, profissional},
            {u"categoria_id"_s, categoriaId ? QJsonValue(*categoriaId) : QJsonValue()},
        });
    // Existing invitations keep their state and category: duplicates are ignored, not merged.
    return _client->from(u"convites"_s)
        .upsert(linhas, u"evento_id,profissional_id"_s, true)
        .execute();
}

QCoro::Task<> EquipeRepository::marcarEnviado(QString conviteId) const
{
    // The status filter makes this change only pending invitations. One already sent or answered
    // matches no row and stays as it is.
    return _client->from(u"convites"_s)
        .update(QJsonObject{{u"status"_s, nomeStatusConvite(StatusConvite::enviado)},
                            {u"enviado_em"_s, agoraUtc()}})
        .eq(u"id"_s, conviteId)
        .eq(u"status"_s, nomeStatusConvite(StatusConvite::pendente))
        .execute();
}

QCoro::Task<> EquipeRepository::alterarStatusConvite(QString conviteId, StatusConvite status) const
{
    // respondido_em is set for confirmado and recusado and set to null for every other status.
    const bool respondido =
        status == StatusConvite::confirmado || status == StatusConvite::recusado;
    return _client->from(u"convites"_s)
        .update(QJsonObject{{u"status"_s, nomeStatusConvite(status)},
                            {u"respondido_em"_s, respondido ? QJsonValue(agoraUtc()) : QJsonValue()}})
        .eq(u"id"_s, conviteId)
        .execute();
}

QCoro::Task<> EquipeRepository::removerConvite(QString conviteId) const
{
    return _client->from(u"convites"_s).remove().eq(u"id"_s, conviteId).execute();
}

QCoro::Task<> EquipeRepository::definirCoordenador(QString eventoId,
                                                   std::optional<QString> perfilId) const
{
    // Without a profile, coordenador_id is set to null and the event has no coordinator.
    return _client->from(u"eventos"_s)
        .update(QJsonObject{{u"coordenador_id"_s, perfilId ? QJsonValue(*perfilId) : QJsonValue()}})
        .eq(u"id"_s, eventoId)
        .execute();
}

ResultadoEnvio EquipeRepository::resultadoDaFalha(const FunctionError &falha)
{
    // The result counts nothing sent. When the failure body has an "erro", its text is the single
    // error; otherwise a generic message carries the HTTP status.
    const QJsonValue corpo = falha.body();
    if (corpo.isObject()) {
        const QJsonValue erro = corpo.toObject().value(u"erro"_s);
        if (!erro.isNull() && !erro.isUndefined())
            return {0, {textoDoErro(erro)}};
    }
    return {0,
            {u"Falha ao chamar o envio de e-mails (%1). A função \"convidar\" foi publicada no "
             "Supabase?"_s.arg(falha.status())}};
}

ResultadoEnvio EquipeRepository::resultadoDoEnvio(const QJsonValue &resposta)
{
    // Accepted shapes are {"erro": ...}, which means nothing was sent, and {"resultado": [...]}
    // with one object per invitation; anything else throws. The list
    // [{"ok":true},{"ok":false,"erro":"x"}] gives 1 sent and errors ["x"], and only an "ok" that
    // is exactly true counts as sent.
    if (!resposta.isObject())
        throw BackendError(u"Resposta inesperada do envio de e-mails."_s);
    const QJsonObject objeto = resposta.toObject();
    const QJsonValue erro = objeto.value(u"erro"_s);
    if (!erro.isNull() && !erro.isUndefined())
        return {0, {textoDoErro(erro)}};
    const QJsonValue resultado = objeto.value(u"resultado"_s);
    if (!resultado.isArray())
        throw BackendError(u"Resposta inesperada do envio de e-mails."_s);
    ResultadoEnvio envio;
    for (const QJsonValue &item : resultado.toArray()) {
        if (!item.isObject())
            throw BackendError(u"Resposta inesperada do envio de e-mails."_s);
        const QJsonObject uma = item.toObject();
        if (uma.value(u"ok"_s) == QJsonValue(true))
            ++envio.enviados;
        else
            envio.erros.append(textoDoErro(uma.value(u"erro"_s)));
    }
    return envio;
}

QCoro::Task<ResultadoEnvio> EquipeRepository::enviarPorEmail(QStringList conviteIds) const
{
    BackendClient *client = _client;
    QJsonValue resposta;
    std::optional<ResultadoEnvio> falhou;
    const QJsonObject corpo{{u"convite_ids"_s, QJsonArray::fromStringList(conviteIds)}};
    // Only FunctionError becomes a result; any other exception leaves this method.
    try {
        resposta = co_await client->invoke(u"convidar"_s, corpo);
    } catch (const FunctionError &falha) {
        falhou = resultadoDaFalha(falha);
    }
    if (falhou)
        co_return *falhou;
    co_return resultadoDoEnvio(resposta);
}

QCoro::Task<QList<Pagamento>> EquipeRepository::listarPagamentos() const
{
    BackendClient *client = _client;
    // Embedded selects bring in the related professional, category and event. Only confirmed
    // invitations are payments.
    const QJsonArray linhas =
        co_await client->from(u"convites"_s)
            .select(u"id, valor_freela, pago, pago_em, profissional_id, profissionais(nome), "
                    "categorias(nome), eventos(id, nome, inicio, termino, local)"_s)
            .eq(u"status"_s, nomeStatusConvite(StatusConvite::confirmado))
            .rows();
    QList<Pagamento> pagamentos = converter<Pagamento>(linhas);
    // Newest event first by start time; the stable sort keeps the server's order among equal
    // starts.
    std::stable_sort(pagamentos.begin(), pagamentos.end(),
                     [](const Pagamento &a, const Pagamento &b) { return a.inicio() > b.inicio(); });
    co_return pagamentos;
}

QCoro::Task<> EquipeRepository::atualizarPagamento(QString conviteId, std::optional<double> valor,
                                                   bool limparValor, std::optional<bool> pago) const
{
    QJsonObject valores;
    // A value wins over limparValor, and limparValor alone sends null to clear the field. With
    // neither, valor_freela is left untouched.
    if (valor)
        valores.insert(u"valor_freela"_s, *valor);
    else if (limparValor)
        valores.insert(u"valor_freela"_s, QJsonValue::Null);
    if (pago)
        valores.insert(u"pago"_s, *pago);
    return _client->from(u"convites"_s).update(valores).eq(u"id"_s, conviteId).execute();
}

// ---- Checklist and equipment ----

std::unique_ptr<LiveValue<QList<ItemChecklist>>>
EquipeRepository::observarChecklist(QString eventoId) const
{
    // Items come in order of criado_em.
    return listaAoVivo<ItemChecklist>(
        _client,
        {u"checklist_itens"_s, {u"id"_s}, std::pair{u"evento_id"_s, eventoId}, u"criado_em"_s});
}

QCoro::Task<> EquipeRepository::adicionarItem(QString eventoId, QString descricao,
                                              std::optional<QString> equipamentoId,
                                              int quantidade) const
{
    // The description is trimmed; without equipment, equipamento_id is sent as null.
    return _client->from(u"checklist_itens"_s)
        .insert(QJsonObject{
            {u"evento_id"_s, eventoId},
            {u"descricao"_s, descricao.trimmed()},
            {u"quantidade"_s, quantidade},
            {u"equipamento_id"_s, equipamentoId ? QJsonValue(*equipamentoId) : QJsonValue()},
        })
        .execute();
}

QCoro::Task<> EquipeRepository::marcar(QString itemId, std::optional<bool> entrada,
                                       std::optional<bool> saida) const
{
    QJsonObject valores;
    // Only the flags given are sent.
    if (entrada)
        valores.insert(u"entrada_ok"_s, *entrada);
    if (saida)
        valores.insert(u"saida_ok"_s, *saida);
    return _client->from(u"checklist_itens"_s).update(valores).eq(u"id"_s, itemId).execute();
}

QCoro::Task<> EquipeRepository::removerItem(QString itemId) const
{
    return _client->from(u"checklist_itens"_s).remove().eq(u"id"_s, itemId).execute();
}

QCoro::Task<QList<Equipamento>> EquipeRepository::listarEquipamentos() const
{
    BackendClient *client = _client;
    const QJsonArray linhas =
        co_await client->from(u"equipamentos"_s).select().order(u"nome"_s).rows();
    co_return converter<Equipamento>(linhas);
}

std::unique_ptr<LiveValue<QList<Equipamento>>> EquipeRepository::observarEquipamentos() const
{
    return listaAoVivo<Equipamento>(_client,
                                    {u"equipamentos"_s, {u"id"_s}, std::nullopt, u"nome"_s});
}

QCoro::Task<> EquipeRepository::salvarEquipamento(Equipamento equipamento) const
{
    // Without an id the item is inserted, otherwise it is updated by id; neither path returns the
    // id.
    if (!equipamento.id())
        return _client->from(u"equipamentos"_s).insert(equipamento.toMap()).execute();
    return _client->from(u"equipamentos"_s)
            .update(equipamento.toMap())
            .eq(u"id"_s, *equipamento.id())
            .execute();
}

QCoro::Task<> EquipeRepository::excluirEquipamento(QString id) const
{
    return _client->from(u"equipamentos"_s).remove().eq(u"id"_s, id).execute();
}
