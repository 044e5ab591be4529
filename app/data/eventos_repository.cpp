/*
 * Turns the eventos table into live and one-shot operations over the shared client. Each observer
 * pairs a stream query with a function that maps the delivered rows to models. The writes build
 * one statement each and return its task. tokenAgenda reads the token from the signed-in user's
 * profile row.
 */
#include "data/eventos_repository.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

std::unique_ptr<LiveValue<QList<Evento>>> EventosRepository::observarEventos() const
{
    return std::make_unique<LiveValue<QList<Evento>>>(
        _client->stream({u"eventos"_s, {u"id"_s}, std::nullopt, u"inicio"_s}),
        [](const QList<QJsonObject> &linhas) {
            QList<Evento> eventos;
            // Each delivered batch is converted with Evento::fromMap, one event per row and in the
            // order received; reserving first avoids regrowing the list.
            eventos.reserve(linhas.size());
            for (const QJsonObject &linha : linhas)
                eventos.append(Evento::fromMap(linha));
            return eventos;
        });
}

std::unique_ptr<LiveValue<std::optional<Evento>>> EventosRepository::observarEvento(QString id) const
{
    return std::make_unique<LiveValue<std::optional<Evento>>>(
        _client->stream({u"eventos"_s, {u"id"_s}, std::pair{u"id"_s, id}, {}}),
        [](const QList<QJsonObject> &linhas) -> std::optional<Evento> {
            // A batch with no row, as after the event is deleted, gives nullopt instead of an
            // error; only the first row is used.
            if (linhas.isEmpty())
                return std::nullopt;
            return Evento::fromMap(linhas.first());
        });
}

QCoro::Task<> EventosRepository::salvar(Evento evento) const
{
    // The presence of an id picks the statement: no id inserts, an id updates the row with that
    // id.
    if (!evento.id())
        return _client->from(u"eventos"_s).insert(evento.toMap()).execute();
    return _client->from(u"eventos"_s).update(evento.toMap()).eq(u"id"_s, *evento.id()).execute();
}

QCoro::Task<> EventosRepository::excluir(QString id) const
{
    return _client->from(u"eventos"_s).remove().eq(u"id"_s, id).execute();
}

QCoro::Task<QString> EventosRepository::tokenAgenda() const
{
    // The client pointer is copied before the first co_await, so the code after the suspension
    // reads only this local and not the repository's member.
    BackendClient *client = _client;
    const auto usuario = client->auth().currentUser();
    if (!usuario)
        throw BackendError(u"Nenhum usuário conectado."_s);
    const QJsonObject linha = co_await client->from(u"perfis"_s)
                                  .select(u"token_agenda"_s)
                                  .eq(u"id"_s, usuario->id)
                                  .single();
    const QJsonValue token = linha.value(u"token_agenda"_s);
    // A missing column and a null token are both not strings, so both end in this error.
    if (!token.isString())
        throw BackendError(u"O perfil não tem token de agenda."_s);
    co_return token.toString();
}
