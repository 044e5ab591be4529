// "convidar": an administrator sends the invitations' e-mails. Each invitation gets its own
// message with the event, date, place, function and the two answer links; the ones that
// went out are marked enviado (only those that were still pendente, so the first sending time
// stays). The reads and the marks run under the caller's identity, so row-level security
// applies on top of the explicit administrator check.
#include "functions/funcoes.h"

#include "core/config.h"
#include "core/database.h"
#include "functions/email_convite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QHash>
#include <QUrl>
#include <QUuid>

namespace {

// The limit counts distinct ids, checked after duplicates are removed.
constexpr int kMaximoPorChamada = 500;

// Returns a boolean, which reaches the code as the text "t" when true.
const QByteArray kAdmin = QByteArrayLiteral("select public.eh_admin()");
const QByteArray kConvites = QByteArrayLiteral(
    "select c.id::text, c.status, c.token, p.nome, p.email, e.nome,"
    " floor(extract(epoch from e.inicio))::bigint, floor(extract(epoch from e.termino))::bigint,"
    " e.local, e.local_endereco, cat.nome"
    " from public.convites c"
    " join public.eventos e on e.id = c.evento_id"
    " join public.profissionais p on p.id = c.profissional_id"
    " left join public.categorias cat on cat.id = c.categoria_id"
    " where c.id = any($1::uuid[])");
// The condition on pendente keeps enviado_em from an earlier sending. Invitations already enviado
// are e-mailed again but not re-marked.
const QByteArray kMarcarEnviados = QByteArrayLiteral(
    "update public.convites set status = 'enviado', enviado_em = now()"
    " where id = any($1::uuid[]) and status = 'pendente'");

// Invitation fields needed to compose one message, keyed elsewhere by the invitation's id text.
struct Linha {
    QString status, token, profissional, email, evento, local, endereco, categoria;
    QDateTime inicio, termino;
};

QString texto(const std::optional<QByteArray> &v)
{
    return v ? QString::fromUtf8(*v) : QString();
}

// erro is JSON null when ok is true and holds the message otherwise.
QJsonObject item(const QString &id, bool ok, const QString &erro = {})
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("ok"), ok},
                       {QStringLiteral("erro"), ok ? QJsonValue() : QJsonValue(erro)}};
}

// Sender of the messages: the setting, else the SMTP user when it is an address; the outbox
// has a local stand-in, since nothing leaves the machine from there.
std::optional<email_convite::Endereco> remetente(const ServerConfig &c, bool smtp)
{
    // A configured sender always wins. If it cannot be parsed the result is empty and convidar
    // answers 500, without trying the SMTP user.
    if (!c.smtpSender.trimmed().isEmpty())
        return email_convite::lerEndereco(c.smtpSender);
    if (smtp) {
        // The SMTP user is used only as an address, with a fixed display name.
        auto e = email_convite::lerEndereco(c.smtpUser);
        if (e)
            e->nome = QStringLiteral("Tarvela");
        return e;
    }
    // Used when mail does not go through SMTP.
    return email_convite::Endereco{QStringLiteral("Tarvela"), QStringLiteral("convites@localhost")};
}

} // namespace

// Validates the request and caller, reads the invitations under the caller's identity after an
// administrator check, and composes one message per sendable invitation. It sends them in one
// batch, then marks the delivered ones in a second transaction. The answer has one result per
// distinct id, in request order.
QCoro::Task<HttpResponse> Funcoes::convidar(HttpRequest req)
{
    if (req.method != "POST")
        co_return resposta::erro(405, QStringLiteral("Use POST para enviar convites.")).withHeader("Allow", "POST");
    const auto claims = usuario(req);
    if (!claims)
        co_return resposta::erro(401, QStringLiteral("Sessão inválida ou expirada. Entre novamente no aplicativo."));

    // A body that is not a JSON object reads as an empty object, so it also ends in this 400.
    const QJsonValue lista = QJsonDocument::fromJson(req.body).object().value(QLatin1String("convite_ids"));
    if (!lista.isArray())
        co_return resposta::erro(400, QStringLiteral("Envie \"convite_ids\" com a lista de convites."));
    QStringList ids;
    for (const QJsonValue &v : lista.toArray()) {
        if (!v.isString())
            co_return resposta::erro(400, QStringLiteral("Cada item de \"convite_ids\" deve ser o id de um convite."));
        // Duplicates are dropped and the first occurrence's position kept. The comparison is
        // exact, so ids that differ only in letter case both stay.
        if (!ids.contains(v.toString()))
            ids.append(v.toString());
    }
    // Returns 400 when more than 500 distinct ids remain.
    if (ids.size() > kMaximoPorChamada)
        co_return resposta::erro(400, QStringLiteral("Envie no máximo %1 convites por vez.").arg(kMaximoPorChamada));

    // Sending mode and sender are settled before any database work, so a bad sender fails with 500
    // before anything is read.
    const bool smtp = EnvioEmail::usaSmtp(email);
    const auto de = remetente(config, smtp);
    if (!de)
        co_return resposta::erro(500, QStringLiteral("O remetente dos e-mails não está configurado corretamente no servidor."));

    // Only well-formed ids reach the statement, as one array parameter.
    QStringList validos;
    for (const QString &id : ids) {
        const QUuid u = QUuid::fromString(id);
        // An id is accepted only when its canonical lowercase form equals the lowercased input.
        // "{…}" or any other non-canonical spelling is rejected here and later reported as not
        // found.
        if (!u.isNull() && u.toString(QUuid::WithoutBraces) == id.toLower())
            validos.append(u.toString(QUuid::WithoutBraces));
    }

    // Keys are the database's uuid text, which is lowercase; lookups below lowercase the request
    // id to match.
    QHash<QString, Linha> convites;
    {
        DbLease tx = co_await comoUsuario(*claims);
        if (!tx)
            co_return resposta::erro(503, QStringLiteral("Banco de dados indisponível. Tente novamente."));
        const PgResult admin = co_await tx->exec(kAdmin);
        if (!admin.ok())
            co_return resposta::erro(503, QStringLiteral("Banco de dados indisponível. Tente novamente."));
        // A null result or "f" both mean not an administrator.
        if (admin.scalar() != QByteArray("t"))
            co_return resposta::erro(403, QStringLiteral("Somente administradores podem enviar convites por e-mail."));
        // Builds a Postgres array literal such as {id1,id2}. With no valid ids it is {}, which
        // matches no row.
        const PgParams params{"{" + validos.join(QLatin1Char(',')).toLatin1() + "}"};
        const PgResult r = co_await tx->exec(kConvites, params);
        if (!r.ok())
            co_return resposta::erro(503, QStringLiteral("Banco de dados indisponível. Tente novamente."));
        for (const auto &l : r.rows) {
            Linha c;
            c.status = texto(l[1]);
            c.token = texto(l[2]);
            c.profissional = texto(l[3]);
            c.email = texto(l[4]).trimmed();
            c.evento = texto(l[5]);
            c.inicio = QDateTime::fromSecsSinceEpoch(l[6].value_or("0").toLongLong(), Qt::UTC);
            c.termino = QDateTime::fromSecsSinceEpoch(l[7].value_or("0").toLongLong(), Qt::UTC);
            c.local = texto(l[8]);
            c.endereco = texto(l[9]);
            c.categoria = texto(l[10]);
            convites.insert(texto(l[0]), c);
        }
    }

    // One result per id, in the order given; the ones that can be sent are composed here.
    QList<QJsonObject> resultado;
    QList<EnvioEmail::Item> itens;
    QList<qsizetype> posicao;  // where each item's result goes
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    const QString base = config.publicUrl + QStringLiteral("/functions/v1/responder-convite?t=");
    // The loop follows the original ids, so every id gets exactly one result, including ids the
    // query did not return.
    for (const QString &id : ids) {
        const QString chave = id.toLower();
        if (!convites.contains(chave)) {
            resultado.append(item(id, false, QStringLiteral("Convite não encontrado.")));
            continue;
        }
        const Linha &c = convites[chave];
        // Answered invitations are never e-mailed again.
        if (c.status == QLatin1String("confirmado") || c.status == QLatin1String("recusado")) {
            resultado.append(item(id, false, QStringLiteral("%1 já respondeu a este convite.").arg(c.profissional)));
            continue;
        }
        if (c.email.isEmpty()) {
            resultado.append(item(id, false, QStringLiteral("%1 não tem e-mail cadastrado.").arg(c.profissional)));
            continue;
        }
        if (!email_convite::enderecoValido(c.email)) {
            resultado.append(item(id, false, QStringLiteral("O e-mail de %1 (%2) não é válido.").arg(c.profissional, c.email)));
            continue;
        }
        email_convite::Dados d;
        d.remetente = *de;
        d.destinatario = {c.profissional, c.email};
        d.evento = c.evento;
        d.inicio = c.inicio;
        d.termino = c.termino;
        d.local = c.local;
        d.endereco = c.endereco;
        d.categoria = c.categoria;
        // The token is percent-encoded so it survives as one query value ahead of &r=.
        const QString link = base + QString::fromLatin1(QUrl::toPercentEncoding(c.token));
        d.linkSim = link + QStringLiteral("&r=sim");
        d.linkNao = link + QStringLiteral("&r=nao");
        // Each message gets a fresh UUID, and all messages share one time stamp from agora.
        const auto m = email_convite::compor(d, zona, agora, QUuid::createUuid().toString(QUuid::WithoutBraces));
        // The last element is a label made of the time stamp and the lowercase id.
        itens.append({de->email, c.email, m.bruta, agora.toString(QStringLiteral("yyyyMMdd-HHmmss-")) + chave});
        // Records which result slot this message fills, since skipped ids have no message.
        posicao.append(resultado.size());
        // The placeholder stays "not ok" until the send result replaces it.
        resultado.append(item(id, false));
    }

    QStringList enviados;
    if (!itens.isEmpty()) {
        const QList<EnvioEmail::Resultado> envio = co_await EnvioEmail::enviar(email, itens);
        // envio is read in the same order as itens, and posicao maps each entry back to its id's
        // result.
        for (qsizetype i = 0; i < envio.size(); ++i) {
            const QString id = resultado[posicao[i]].value(QLatin1String("id")).toString();
            resultado[posicao[i]] = item(id, envio[i].ok, envio[i].erro);
            if (envio[i].ok)
                enviados.append(id.toLower());
        }
    }

    // Marking uses a new lease and counts only after a successful commit. If it fails, the whole
    // answer becomes a 500 even though the messages were sent.
    if (!enviados.isEmpty()) {
        DbLease tx = co_await comoUsuario(*claims);
        bool ok = static_cast<bool>(tx);
        if (ok) {
            const PgParams params{"{" + enviados.join(QLatin1Char(',')).toLatin1() + "}"};
            const PgResult u = co_await tx->exec(kMarcarEnviados, params);
            ok = u.ok() && (co_await tx.commit()).ok();
        }
        if (!ok)
            co_return resposta::erro(500, QStringLiteral("Os e-mails foram enviados, mas os convites não puderam ser marcados como enviados."));
    }

    QJsonArray saida;
    for (const QJsonObject &o : resultado)
        saida.append(o);
    co_return HttpResponse::json(200, QJsonDocument(QJsonObject{{QStringLiteral("resultado"), saida}}));
}
