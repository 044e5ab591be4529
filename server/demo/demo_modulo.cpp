// --demo: fills the backend with a believable small events company (Aurora Eventos) before the
// server starts answering: accounts for the master, an administrator and two collaborators,
// 30 professionals, categories, equipment, past and coming events with slots, invitations in
// every state, checklist items and payments. Every row has a fixed identity and is inserted
// only when missing; the parts of an event or professional are added only together with it,
// so a second run adds nothing and never undoes what users changed since.
//
// The accounts share one password, generated for the data folder on the first run and kept in
// DATA/demo-senha (owner-only), so every run can print the same sign-ins.
#include "auth/password_hash.h"
#include "core/config.h"
#include "core/database.h"
#include "core/server_context.h"
#include "demo/dados_demo.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTimeZone>

#include <QCoroTask>

#include <cstdio>

namespace {

// Opens the one transaction that rodar commits only after every statement has succeeded, so an
// early return never commits a partial filling.
const QByteArray kBegin = QByteArrayLiteral("begin");
// A confirmed account, as a sign-up makes it.
const QByteArray kConta = QByteArrayLiteral(
    "insert into auth.users (instance_id, id, aud, role, email, encrypted_password, email_confirmed_at,"
    " raw_app_meta_data, raw_user_meta_data, created_at, updated_at, is_anonymous)"
    " values ('00000000-0000-0000-0000-000000000000', $1::uuid, 'authenticated', 'authenticated', lower($2), $3, now(),"
    " '{\"provider\":\"email\",\"providers\":[\"email\"]}',"
    " jsonb_build_object('nome', $4::text, 'email', lower($2), 'email_verified', true, 'phone_verified', false, 'sub', $1::text),"
    " now(), now(), false)"
    " on conflict do nothing");
// The insert returns no id, and when it changed nothing the existing account keeps whatever id it
// has, so the id is read back by e-mail, lowercased like the insert's lower($2).
const QByteArray kIdConta = QByteArrayLiteral("select id::text from auth.users where lower(email) = lower($1)");
// An update, not an insert: nothing in this file writes perfis, so it relies on a row already
// existing for the user id, and with none it changes zero rows and still succeeds.
const QByteArray kPapel = QByteArrayLiteral("update public.perfis set papel = $2 where id = $1");
// Categories are keyed by their unique name, not a name-based UUID, so the database picks the id
// and kIdCategoria reads it back by name.
const QByteArray kCategoria = QByteArrayLiteral("insert into public.categorias (nome) values ($1) on conflict (nome) do nothing");
const QByteArray kIdCategoria = QByteArrayLiteral("select id::text from public.categorias where nome = $1");
const QByteArray kEquipamento = QByteArrayLiteral(
    "insert into public.equipamentos (id, nome, categoria, codigo) values ($1, $2, $3, $4) on conflict do nothing");
// The nullif calls turn the empty e-mail and plate of a Profissional into SQL nulls.
const QByteArray kProfissional = QByteArrayLiteral(
    "insert into public.profissionais (id, nome, cpf, data_nascimento, telefone, email, ativo, placa_veiculo)"
    " values ($1, $2, $3, $4, $5, nullif($6, ''), $7, nullif($8, '')) on conflict do nothing");
const QByteArray kProfissionalCategoria = QByteArrayLiteral(
    "insert into public.profissional_categorias (profissional_id, categoria_id) values ($1, $2) on conflict do nothing");
// $8 is the coordinator's perfis id from the account map, or an empty string when the event has
// none; nullif before the cast keeps that empty string from failing as a uuid.
const QByteArray kEvento = QByteArrayLiteral(
    "insert into public.eventos (id, nome, local, inicio, termino, qtd_profissionais, observacoes, coordenador_id,"
    " local_endereco, local_lat, local_lng)"
    " values ($1, $2, $3, $4, $5, $6, nullif($7, ''), nullif($8, '')::uuid, $9, $10, $11) on conflict do nothing");
const QByteArray kVaga = QByteArrayLiteral(
    "insert into public.evento_vagas (evento_id, categoria_id, quantidade) values ($1, $2, $3) on conflict do nothing");
// $6, $8 and $9 arrive as null parameters when no amount, send time or answer time applies; the
// casts give the text parameters their column types.
const QByteArray kConvite = QByteArrayLiteral(
    "insert into public.convites (id, evento_id, profissional_id, categoria_id, status, valor_freela, pago,"
    " enviado_em, respondido_em)"
    " values ($1, $2, $3, $4, $5, $6::numeric, $7, $8::timestamptz, $9::timestamptz) on conflict do nothing");
const QByteArray kItem = QByteArrayLiteral(
    "insert into public.checklist_itens (id, evento_id, descricao, quantidade, equipamento_id, entrada_ok, entrada_em,"
    " saida_ok, saida_em, criado_em)"
    " values ($1, $2, $3, $4, $5::uuid, $6, $7::timestamptz, $8, $9::timestamptz, $10) on conflict do nothing");

// The plain hyphenated form, without braces, for uuid parameters.
QByteArray u(const QUuid &id) { return id.toString(QUuid::WithoutBraces).toLatin1(); }
QByteArray t(const QString &s) { return s.toUtf8(); }
// Converted to UTC first, so the ISO text ends in Z and the stored instant does not depend on the
// server's zone.
QByteArray iso(const QDateTime &d) { return d.toUTC().toString(Qt::ISODateWithMs).toLatin1(); }
// An empty array becomes a null parameter, for values where empty must mean SQL null rather than
// ''.
PgParam opcional(const QByteArray &v) { return v.isEmpty() ? PgParam() : PgParam(v); }

// The password of the demonstration accounts: kept for the data folder, made on first use.
QString senhaDemo(const QString &dataDir, QString *erro)
{
    // A stored password is reused so every run prints the same sign-ins; an unreadable file, or
    // one under 8 characters after trimming, is replaced by a newly generated password.
    const QString caminho = QDir(dataDir).filePath(QStringLiteral("demo-senha"));
    QFile existente(caminho);
    if (existente.open(QIODevice::ReadOnly)) {
        const QString s = QString::fromUtf8(existente.readAll()).trimmed();
        if (s.size() >= 8)
            return s;
    }
    // The alphabet omits l, o, I, O, 0 and 1, leaving 56 characters; sizeof minus one keeps
    // bounded from ever picking the terminating nul. Each of the 14 characters comes from the
    // system generator.
    static const char alfabeto[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString senha;
    for (int i = 0; i < 14; ++i)
        senha += QLatin1Char(alfabeto[QRandomGenerator::system()->bounded(int(sizeof(alfabeto) - 1))]);
    // QSaveFile writes a temporary file and renames it on commit; with the direct-write fallback
    // off, a folder that cannot take the rename makes this fail instead of writing in place, and
    // owner-only permissions are set before the password goes in.
    QSaveFile arquivo(caminho);
    arquivo.setDirectWriteFallback(false);
    if (!arquivo.open(QIODevice::WriteOnly) || !arquivo.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        || arquivo.write(senha.toUtf8() + '\n') < 0 || !arquivo.commit()) {
        *erro = QStringLiteral("não foi possível gravar %1").arg(caminho);
        // An empty result tells instalar the password could not be kept; erro says why.
        return {};
    }
    return senha;
}

// Holds one filling run: the context, the shared password, the master's e-mail, the leased owner
// connection, and the message of the failure that stopped the run, which instalar prints.
struct Semeadura {
    ServerContext &ctx;
    QString senha;
    QString emailMaster;
    // The transaction lives on this one connection, so the lease is held from begin to commit.
    DbLease db;
    QString erro;

    // Runs one statement, keeping the error's message when it fails. Callers build the
    // parameters before co_await: g++ 12 miscompiles QStringLiteral inside a co_await expression.
    QCoro::Task<PgResult> exec(QByteArray sql, PgParams params)
    {
        PgResult r = co_await db->exec(std::move(sql), std::move(params));
        if (!r.ok())
            erro = r.error->message;
        co_return r;
    }

    // The same, for statements whose result is not needed.
    QCoro::Task<bool> feito(QByteArray sql, PgParams params)
    {
        const PgResult r = co_await exec(std::move(sql), std::move(params));
        co_return r.ok();
    }

    QCoro::Task<bool> rodar()
    {
        db = co_await ctx.ownerDb.acquire();
        if (!db) {
            erro = db.error().message;
            co_return false;
        }
        if (!co_await feito(kBegin, {}))
            co_return false;

        // Accounts. The role is set only on an account made now: later changes stay.
        QHash<QString, QString> contas;  // chave -> perfis.id
        QList<demo::Conta> todas = demo::contas();
        // The master goes first under the key "master", with the e-mail chosen in instalar, so its
        // id lands in the map like the others.
        todas.prepend({QStringLiteral("master"), QStringLiteral("Marina Couto"), emailMaster, QStringLiteral("admin")});
        for (const demo::Conta &c : todas) {
            // Hashed again for every account, including existing ones whose insert will do
            // nothing; ctx.config.bcryptCost sets how long each hash takes.
            const QByteArray hash = co_await hashPassword(t(senha), ctx.config.bcryptCost);
            if (hash.isEmpty()) {
                erro = QStringLiteral("falha ao gerar a senha");
                co_return false;
            }
            const PgParams conta{u(demo::id(QStringLiteral("conta/") + c.chave)), t(c.email), hash, t(c.nome)};
            const PgResult ins = co_await exec(kConta, conta);
            if (!ins.ok())
                co_return false;
            const PgParams email{t(c.email)};
            const PgResult id = co_await exec(kIdConta, email);
            if (!id.ok() || !id.scalar())
                co_return false;
            // This map from key to perfis id later gives each event's coordinator.
            contas.insert(c.chave, QString::fromLatin1(*id.scalar()));
            const PgParams papel{*id.scalar(), t(c.papel)};
            // affected is above zero only when the row was inserted by this run.
            if (ins.affected > 0) {
                const bool ok = co_await feito(kPapel, papel);
                if (!ok)
                    co_return false;
            }
        }

        // Category name to database id, used by professional links, slots and invitations.
        QHash<QString, QByteArray> categorias;
        for (const QString &nome : demo::categorias()) {
            const PgParams params{t(nome)};
            if (!co_await feito(kCategoria, params))
                co_return false;
            // The same parameters serve the lookup, since both statements take only the name.
            const PgResult id = co_await exec(kIdCategoria, params);
            if (!id.ok() || !id.scalar())
                co_return false;
            categorias.insert(nome, *id.scalar());
        }

        for (const demo::Equipamento &e : demo::equipamentos()) {
            const PgParams params{u(demo::id(QStringLiteral("equipamento/") + e.codigo)), t(e.nome), t(e.categoria), t(e.codigo)};
            if (!co_await feito(kEquipamento, params))
                co_return false;
        }

        const QList<demo::Profissional> profissionais = demo::profissionais();
        for (qsizetype i = 0; i < profissionais.size(); ++i) {
            const demo::Profissional &p = profissionais[i];
            // The id depends only on the name; cpf and telefone are seeded by the position i, so a
            // professional's CPF and number follow its place in the list.
            const QByteArray id = u(demo::id(QStringLiteral("profissional/") + p.nome));
            const PgParams params{id, t(p.nome), t(demo::cpf(int(i))), t(p.nascimento.toString(Qt::ISODate)),
                                  t(demo::telefone(int(i))), t(p.email), p.ativo ? "true" : "false", t(p.placa)};
            const PgResult ins = co_await exec(kProfissional, params);
            if (!ins.ok())
                co_return false;
            // An existing professional keeps its current category links; links removed since are
            // not added back.
            if (ins.affected == 0)
                continue;
            for (const QString &c : p.categorias) {
                const PgParams link{id, categorias.value(c)};
                if (!co_await feito(kProfissionalCategoria, link))
                    co_return false;
            }
        }

        // Dates count from the day of the first filling, in the company's time zone.
        const QTimeZone zona(ctx.config.timeZone.toUtf8());
        const QDate hoje = QDateTime::currentDateTimeUtc().toTimeZone(zona).date();
        const QDateTime agora = QDateTime::currentDateTimeUtc();
        for (const demo::Evento &e : demo::eventos()) {
            const QByteArray id = u(demo::id(QStringLiteral("evento/") + e.chave));
            // Example: dias = -10 and horaInicio = 20 give 20:00 local time ten days before today;
            // duracaoHoras = 6 then puts termino at 02:00 the next day.
            const QDateTime inicio(hoje.addDays(e.dias), QTime(e.horaInicio, 0), zona);
            const QDateTime termino = inicio.addSecs(qint64(e.duracaoHoras) * 3600);
            // qtd_profissionais is the sum of the slot counts, e.g. slots of 4 and 2 give 6.
            int total = 0;
            for (const auto &v : e.vagas)
                total += v.second;
            const PgParams evento{id, t(e.nome), t(e.local), iso(inicio), iso(termino), QByteArray::number(total),
                                  t(e.observacoes), t(contas.value(e.coordenador)), t(e.endereco),
                                  QByteArray::number(e.lat, 'f', 6), QByteArray::number(e.lng, 'f', 6)};
            const PgResult ins = co_await exec(kEvento, evento);
            if (!ins.ok())
                co_return false;
            // An existing event keeps its slots, invitations and checklist as they are.
            if (ins.affected == 0)
                continue;
            for (const auto &v : e.vagas) {
                const PgParams vaga{id, categorias.value(v.first), QByteArray::number(v.second)};
                if (!co_await feito(kVaga, vaga))
                    co_return false;
            }
            // Sent a week before the event (or two days ago for the near ones), answered a day later.
            const QDateTime envio = std::min(inicio.addDays(-7), agora.addDays(-2));
            // Example: for an event 30 days ahead, inicio minus 7 days is still in the future, so
            // the earlier now-minus-2-days is used; for an event 10 days ago, 17 days ago is
            // earlier and wins.
            for (qsizetype k = 0; k < e.convites.size(); ++k) {
                const demo::Convite &c = e.convites[k];
                // Only pendente leaves enviado_em null; confirmado and recusado also get an answer
                // time one day after the send.
                const bool enviado = c.status != QLatin1String("pendente");
                const bool respondido = c.status == QLatin1String("confirmado") || c.status == QLatin1String("recusado");
                // The professional's id is rebuilt from its name exactly as when it was inserted;
                // c.profissional indexes the same profissionais list.
                const QByteArray prof = u(demo::id(QStringLiteral("profissional/") + profissionais[c.profissional].nome));
                // The id comes from the event key and the position k, so reordering an event's
                // invitations changes which entry owns which id.
                const PgParams convite{u(demo::id(QStringLiteral("convite/%1/%2").arg(e.chave).arg(k))), id, prof,
                                       categorias.value(c.categoria), t(c.status),
                                       c.valor > 0 ? PgParam(QByteArray::number(c.valor, 'f', 2)) : PgParam(),
                                       c.pago ? "true" : "false", enviado ? PgParam(iso(envio)) : PgParam(),
                                       respondido ? PgParam(iso(envio.addDays(1))) : PgParam()};
                if (!co_await feito(kConvite, convite))
                    co_return false;
            }
            for (qsizetype k = 0; k < e.checklist.size(); ++k) {
                const demo::ItemChecklist &item = e.checklist[k];
                const QByteArray equipamento = item.equipamento.isEmpty()
                    ? QByteArray() : u(demo::id(QStringLiteral("equipamento/") + item.equipamento));
                // Creation times a second apart keep the checklist in its written order.
                const QDateTime criado = std::min(inicio.addDays(-3), agora.addSecs(-3600)).addSecs(k);
                const PgParams linha{u(demo::id(QStringLiteral("checklist/%1/%2").arg(e.chave).arg(k))), id, t(item.descricao),
                                     QByteArray::number(item.quantidade), opcional(equipamento),
                                     item.entrada ? "true" : "false",
                                     item.entrada ? PgParam(iso(std::min(inicio.addSecs(-7200), agora))) : PgParam(),
                                     item.saida ? "true" : "false",
                                     item.saida ? PgParam(iso(std::min(termino.addSecs(3600), agora))) : PgParam(), iso(criado)};
                if (!co_await feito(kItem, linha))
                    co_return false;
            }
        }
        // Nothing is stored until this commit succeeds.
        const PgResult fim = co_await db.commit();
        if (!fim.ok()) {
            erro = fim.error->message;
            co_return false;
        }
        co_return true;
    }
};

void instalar(ServerContext &ctx)
{
    const ServerConfig &c = ctx.config;
    // Without the demo option the module does nothing.
    if (!c.demo)
        return;
    QString erro;
    const QString senha = senhaDemo(c.dataDir, &erro);
    if (senha.isEmpty()) {
        std::fprintf(stderr, "tarvela-server: demo: %s\n", qPrintable(erro));
        return;
    }
    // With no configured master e-mail a fallback address is used, and the listing below marks
    // that account as an administrator, not the master.
    const QString master = c.masterEmail.isEmpty() ? QStringLiteral("marina@aurora-eventos.example") : c.masterEmail;
    Semeadura s{ctx, senha, master, {}, {}};
    // The data must be in place before the server reports itself ready.
    if (!QCoro::waitFor(s.rodar())) {
        std::fprintf(stderr, "tarvela-server: demo: os dados de demonstração não foram gravados: %s\n", qPrintable(s.erro));
        return;
    }
    // Returns the connection now that the transaction is committed, before the listing is written.
    s.db.release();

    QString texto = QStringLiteral("Dados de demonstração (Aurora Eventos). Acessos, todos com a senha %1:\n").arg(senha);
    texto += QStringLiteral("  master         %1%2\n")
                 .arg(master, c.masterEmail.isEmpty() ? QStringLiteral(" (sem --master-email: administradora, não master)") : QString());
    // demo::contas() leaves out the master, so it is not listed twice.
    for (const demo::Conta &conta : demo::contas())
        texto += QStringLiteral("  %1 %2\n").arg(conta.papel == QLatin1String("admin") ? QStringLiteral("administrador ") : QStringLiteral("colaborador   "), conta.email);
    // The listing is kept owner-only because it holds the password; a failed write is ignored and
    // the listing still goes to stderr.
    QSaveFile arquivo(QDir(c.dataDir).filePath(QStringLiteral("demo-acessos.txt")));
    arquivo.setDirectWriteFallback(false);
    if (arquivo.open(QIODevice::WriteOnly) && arquivo.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        arquivo.write(texto.toUtf8());
        arquivo.commit();
    }
    std::fprintf(stderr, "%s", texto.toUtf8().constData());
}

} // namespace

TARVELA_SERVER_MODULE(demo, 90, instalar)
