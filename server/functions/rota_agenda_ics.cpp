// "agenda-ics": the calendar feed of one user, found by the user's calendar token. The events
// are read under that user's identity, so the feed holds exactly what the user may see in the
// application (every event for an administrator, the coordinated ones for a collaborator).
#include "functions/funcoes.h"

#include "core/database.h"
#include "functions/ics.h"

#include <QCryptographicHash>

namespace {

// Finds the profile whose calendar token matches the request. It runs under the service role,
// because the feed request carries no session.
const QByteArray kDono = QByteArrayLiteral("select id::text from public.perfis where token_agenda = $1");
// Start and end come back as whole epoch seconds so instante can parse them as integers. Ordering
// by inicio and then id keeps the row order stable, and with it the ETag.
const QByteArray kEventos = QByteArrayLiteral(
    "select id::text, nome, local, local_endereco, floor(extract(epoch from inicio))::bigint,"
    " floor(extract(epoch from termino))::bigint, qtd_profissionais, observacoes, local_lat, local_lng"
    " from public.eventos order by inicio, id");

HttpResponse naoEncontrada()
{
    HttpResponse r;
    r.status = 404;
    r.body = QStringLiteral("Agenda não encontrada. Confira o link da agenda no aplicativo.\n").toUtf8();
    r.withHeader("Content-Type", "text/plain; charset=utf-8").withHeader("Cache-Control", "no-store");
    return r;
}

// Plain-text 503 that asks clients to poll again after 300 seconds.
HttpResponse indisponivel()
{
    HttpResponse r;
    r.status = 503;
    r.body = QStringLiteral("Agenda temporariamente indisponível. Tente novamente em alguns minutos.\n").toUtf8();
    r.withHeader("Content-Type", "text/plain; charset=utf-8").withHeader("Retry-After", "300");
    return r;
}

// A null column becomes the epoch start, 1970-01-01 UTC.
QDateTime instante(const std::optional<QByteArray> &segundos)
{
    return QDateTime::fromSecsSinceEpoch(segundos.value_or("0").toLongLong(), Qt::UTC);
}

// If-None-Match holds a list of (possibly weak) validators, or "*".
bool etagConfere(const QByteArray &cabecalho, const QByteArray &etag)
{
    // Each comma-separated entry is trimmed and loses any W/ prefix, so weak and strong validators
    // match alike. For example, W/"ab12", "*" matches any ETag.
    for (QByteArray p : cabecalho.split(',')) {
        p = p.trimmed();
        if (p.startsWith("W/"))
            p = p.mid(2);
        if (p == etag || p == "*")
            return true;
    }
    return false;
}

QString texto(const std::optional<QByteArray> &v)
{
    return v ? QString::fromUtf8(*v) : QString();
}

} // namespace

// Resolves the token to its owner under the service role, then reads the events under the owner's
// identity. It hashes every row into the ETag and builds the calendar only for a GET that does not
// already match.
QCoro::Task<HttpResponse> Funcoes::agendaIcs(HttpRequest req)
{
    if (req.method != "GET" && req.method != "HEAD")
        co_return HttpResponse::empty(405).withHeader("Allow", "GET, HEAD");
    const QString token = req.queryValue(QStringLiteral("token"));
    // Empty or oversized tokens get a 404 without touching the database.
    if (token.isEmpty() || token.size() > 200)
        co_return naoEncontrada();

    QByteArray dono;
    {
        DbLease tx = co_await comoServico();
        if (!tx)
            co_return indisponivel();
        const PgParams params{token.toUtf8()};
        const PgResult r = co_await tx->exec(kDono, params);
        if (!r.ok())
            co_return indisponivel();
        if (!r.scalar())
            co_return naoEncontrada();
        dono = *r.scalar();
    }

    // These claims stand in for a signed session of the owner, so the event query sees what that
    // user's row-level security allows.
    const QJsonObject claims{{QStringLiteral("sub"), QString::fromLatin1(dono)},
                             {QStringLiteral("role"), QStringLiteral("authenticated")},
                             {QStringLiteral("aud"), QStringLiteral("authenticated")}};
    DbLease tx = co_await comoUsuario(claims);
    if (!tx)
        co_return indisponivel();
    const PgResult r = co_await tx->exec(kEventos);
    if (!r.ok())
        co_return indisponivel();

    // The ETag follows the rows alone, so a poll with nothing new gets 304 without a body.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QList<ics::EventoFeed> eventos;
    for (const auto &linha : r.rows) {
        for (const auto &campo : linha)
            hash.addData(campo ? "v" + QByteArray::number(campo->size()) + ':' + *campo : QByteArray("n"));
        ics::EventoFeed e;
        e.id = texto(linha[0]);
        e.nome = texto(linha[1]);
        e.local = texto(linha[2]);
        e.localEndereco = texto(linha[3]);
        e.inicio = instante(linha[4]);
        e.termino = instante(linha[5]);
        e.qtdProfissionais = linha[6].value_or("0").toInt();
        e.observacoes = texto(linha[7]);
        // Coordinates are set only when both latitude and longitude are present.
        if (linha[8] && linha[9]) {
            e.lat = linha[8]->toDouble();
            e.lng = linha[9]->toDouble();
        }
        eventos.append(std::move(e));
    }
    // The first 32 hex digits of the SHA-256, quoted, form a strong validator.
    const QByteArray etag = '"' + hash.result().toHex().left(32) + '"';

    HttpResponse resp;
    resp.withHeader("Content-Type", "text/calendar; charset=utf-8")
        .withHeader("Content-Disposition", "inline; filename=\"tarvela.ics\"")
        .withHeader("Cache-Control", "private, max-age=900")
        .withHeader("ETag", etag);
    // The match is checked before the HEAD case, so both answer 304 with the same headers and no
    // body.
    if (etagConfere(req.header("If-None-Match"), etag)) {
        resp.status = 304;
        co_return resp;
    }
    if (req.method == "HEAD")
        co_return resp;
    // The calendar text is built only for a full GET and is stamped with the current UTC time.
    resp.body = ics::calendario(eventos, QStringLiteral("Eventos Tarvela"), QDateTime::currentDateTimeUtc());
    co_return resp;
}
