/*
 * Starts a throwaway PostgreSQL cluster in a temporary directory, loads the schema into it, runs
 * SQL as chosen actors and seeds fixed rows for database tests. BancoTeste::iniciar runs initdb
 * and pg_ctl (through runuser when running as root). It then opens the admin Conexao over a Unix
 * socket in that directory and applies the auth subset followed by the migrations; the destructor
 * closes that connection and stops the server. Conexao wraps one libpq connection and turns each
 * result into a Resultado of text cells with parallel null flags, or an error with SQLSTATE,
 * message and constraint name. comoAtor runs one statement inside a transaction under a role and
 * JWT claims, and dados::carregar inserts the fixture rows through the admin connection.
 */
#include "banco_teste.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// When the TARVELA_PG_BIN environment variable is set and non-empty, it replaces the default
// directory of the PostgreSQL programs.
QString pastaBinarios()
{
    const QByteArray env = qgetenv("TARVELA_PG_BIN");
    return env.isEmpty() ? QStringLiteral("/usr/lib/postgresql/15/bin") : QString::fromLocal8Bit(env);
}

// initdb and postgres refuse to run as root: as root they run as the postgres system user.
bool ehRoot()
{
    return geteuid() == 0;
}

} // namespace

// A row or column out of range yields an empty string rather than failing.
QString Resultado::valor(int linha, int coluna) const
{
    if (linha < 0 || linha >= valores.size() || coluna < 0 || coluna >= valores[linha].size())
        return {};
    return valores[linha][coluna];
}

bool Resultado::nulo(int linha, int coluna) const
{
    // Out-of-range cells read as null, matching the empty string that valor returns for them.
    if (linha < 0 || linha >= nulos.size() || coluna < 0 || coluna >= nulos[linha].size())
        return true;
    return nulos[linha][coluna];
}

Conexao::Conexao(const QString &conninfo)
    : m_conn(PQconnectdb(conninfo.toUtf8().constData()))
{
    // Notices below warning level are silenced for the session, and only when the connection
    // opened.
    if (aberta())
        PQexec(m_conn, "set client_min_messages = warning");
}

Conexao::~Conexao()
{
    PQfinish(m_conn);
}

bool Conexao::aberta() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

QString Conexao::erro() const
{
    return QString::fromUtf8(PQerrorMessage(m_conn));
}

Resultado Conexao::exec(const QString &sql, const QStringList &parametros)
{
    Resultado r;
    const QByteArray texto = sql.toUtf8();
    PGresult *res = nullptr;
    // Without parameters PQexec is used, which accepts several statements in one string; with
    // parameters PQexecParams sends exactly one statement, with every value as UTF-8 text and
    // types inferred by the server.
    if (parametros.isEmpty()) {
        res = PQexec(m_conn, texto.constData());
    } else {
        // bytes owns the UTF-8 copies; the pointers in valores are taken only after every copy
        // exists, and they stay valid until PQexecParams returns.
        QList<QByteArray> bytes;
        std::vector<const char *> valores;
        for (const QString &p : parametros)
            bytes.append(p.toUtf8());
        for (const QByteArray &b : bytes)
            valores.push_back(b.constData());
        res = PQexecParams(m_conn, texto.constData(), int(valores.size()), nullptr, valores.data(),
                           nullptr, nullptr, 0);
    }
    // A null result from libpq reads as PGRES_FATAL_ERROR here, and its error fields come back
    // empty.
    const ExecStatusType estado = PQresultStatus(res);
    r.ok = estado == PGRES_COMMAND_OK || estado == PGRES_TUPLES_OK;
    if (!r.ok) {
        r.sqlstate = QString::fromUtf8(PQresultErrorField(res, PG_DIAG_SQLSTATE));
        r.mensagem = QString::fromUtf8(PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY));
        r.restricao = QString::fromUtf8(PQresultErrorField(res, PG_DIAG_CONSTRAINT_NAME));
        // An error without a primary message falls back to the connection's message.
        if (r.mensagem.isEmpty())
            r.mensagem = QString::fromUtf8(PQerrorMessage(m_conn));
    } else if (estado == PGRES_TUPLES_OK) {
        r.linhas = PQntuples(res);
        for (int i = 0; i < r.linhas; ++i) {
            QStringList linha;
            // PQgetvalue gives an empty string for NULL, so these flags are what tell NULL apart
            // from ''.
            QVector<bool> nulos;
            for (int c = 0; c < PQnfields(res); ++c) {
                linha.append(QString::fromUtf8(PQgetvalue(res, i, c)));
                nulos.append(PQgetisnull(res, i, c));
            }
            r.valores.append(linha);
            r.nulos.append(nulos);
        }
    } else {
        // For commands, PQcmdTuples is the affected-row count as text; statements that report none
        // give an empty string, which becomes 0.
        r.linhas = QByteArray(PQcmdTuples(res)).toInt();
    }
    PQclear(res);
    return r;
}

BancoTeste::~BancoTeste()
{
    // The admin session is closed before the server is stopped; a failed stop is ignored.
    m_admin.reset();
    if (m_iniciado) {
        QString erro;
        rodar(pastaBinarios() + "/pg_ctl",
              {"-D", m_pasta.filePath("dados"), "-m", "immediate", "-w", "stop"}, &erro);
    }
}

bool BancoTeste::rodar(const QString &programa, const QStringList &argumentos, QString *erro)
{
    QProcess processo;
    if (ehRoot()) {
        processo.setProgram(QStringLiteral("runuser"));
        processo.setArguments(QStringList{"-u", "postgres", "--", programa} + argumentos);
    } else {
        processo.setProgram(programa);
        processo.setArguments(argumentos);
    }
    processo.setWorkingDirectory(m_pasta.path());
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start();
    // erro must point to a string. Output is merged so the message carries both streams; a run
    // that takes more than 120000 ms (two minutes), crashes or exits non-zero counts as a failure.
    if (!processo.waitForFinished(120000) || processo.exitStatus() != QProcess::NormalExit
        || processo.exitCode() != 0) {
        *erro = programa + ": " + QString::fromLocal8Bit(processo.readAll()) + processo.errorString();
        return false;
    }
    return true;
}

bool BancoTeste::iniciar(QString *erro)
{
    if (!m_pasta.isValid()) {
        *erro = QStringLiteral("pasta temporária indisponível");
        return false;
    }
    if (ehRoot()) {
        const passwd *usuario = getpwnam("postgres");
        // As root, initdb and postgres run as the postgres user, which must own the directory to
        // create the cluster inside it.
        if (!usuario || chown(QFile::encodeName(m_pasta.path()).constData(), usuario->pw_uid,
                              usuario->pw_gid) != 0) {
            *erro = QStringLiteral("não foi possível entregar a pasta ao usuário postgres");
            return false;
        }
    }
    const QString dados = m_pasta.filePath("dados");
    // With trust authentication, connections need no password; --no-sync skips flushing the new
    // cluster to disk.
    if (!rodar(pastaBinarios() + "/initdb",
               {"-D", dados, "-U", "postgres", "-A", "trust", "-E", "UTF8", "--locale=C",
                "--no-sync", "--no-instructions"},
               erro))
        return false;
    // The server listens on no TCP address, only on a Unix socket in the temporary directory, and
    // port 5432 only names that socket file. Durability settings are turned off, and
    // wal_level=logical enables logical decoding.
    const QString opcoes = QStringLiteral("-k %1 -p 5432 -c listen_addresses='' -c fsync=off "
                                          "-c synchronous_commit=off -c full_page_writes=off -c wal_level=logical")
                               .arg(m_pasta.path());
    if (!rodar(pastaBinarios() + "/pg_ctl",
               {"-D", dados, "-l", m_pasta.filePath("log"), "-w", "-o", opcoes, "start"}, erro))
        return false;
    // This is set before connecting, so the destructor stops the server even if the connection or
    // the schema fails.
    m_iniciado = true;
    m_admin = std::make_unique<Conexao>(conninfo());
    if (!m_admin->aberta()) {
        *erro = m_admin->erro();
        return false;
    }
    return aplicarEsquema(erro);
}

QString BancoTeste::conninfo() const
{
    // A host that is a directory path makes libpq connect through the socket in that directory.
    return QStringLiteral("host=%1 port=5432 user=postgres dbname=postgres").arg(m_pasta.path());
}

Conexao &BancoTeste::admin()
{
    // Valid only after iniciar has created the connection.
    return *m_admin;
}

bool BancoTeste::aplicarArquivo(const QString &caminho, QString *erro)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        *erro = caminho + ": " + arquivo.errorString();
        return false;
    }
    // One request for the whole file: its statements run as a single transaction.
    const Resultado r = m_admin->exec(QString::fromUtf8(arquivo.readAll()));
    if (!r.ok) {
        *erro = caminho + ": " + r.mensagem;
        return false;
    }
    return true;
}

bool BancoTeste::aplicarEsquema(QString *erro)
{
    const QString raiz = QStringLiteral(TARVELA_SOURCE_DIR);
    if (!aplicarArquivo(raiz + "/server/sql/auth_subset.sql", erro))
        return false;
    const QDir migracoes(raiz + "/supabase/migrations");
    // QDir::Name sorts by file name, so migrations apply in name order, and the first file that
    // fails stops the run.
    const QStringList arquivos = migracoes.entryList({"*.sql"}, QDir::Files, QDir::Name);
    if (arquivos.isEmpty()) {
        *erro = QStringLiteral("nenhuma migração em ") + migracoes.path();
        return false;
    }
    for (const QString &nome : arquivos) {
        if (!aplicarArquivo(migracoes.filePath(nome), erro))
            return false;
    }
    return true;
}

Resultado BancoTeste::comoAtor(const Ator &ator, const QString &sql, const QStringList &parametros,
                               bool confirmar)
{
    // The role claim is always set; sub, email and aud are added only for actors with an id.
    QJsonObject claims{{"role", ator.papelBanco}};
    if (!ator.id.isEmpty()) {
        claims.insert("sub", ator.id);
        claims.insert("email", ator.email);
        claims.insert("aud", "authenticated");
    }
    // set local, and set_config with true as its third argument, last only until this transaction
    // ends, so each call starts again from the admin role.
    m_admin->exec(QStringLiteral("begin"));
    // The role comes from the test's own fixed actors, never from outside.
    m_admin->exec(QStringLiteral("set local role %1").arg(ator.papelBanco));
    m_admin->exec(QStringLiteral("select set_config('request.jwt.claims', $1, true)"),
                  {QString::fromUtf8(QJsonDocument(claims).toJson(QJsonDocument::Compact))});
    Resultado r = m_admin->exec(sql, parametros);
    // Changes are kept only when requested and when the statement succeeded; otherwise they are
    // rolled back.
    m_admin->exec(confirmar && r.ok ? QStringLiteral("commit") : QStringLiteral("rollback"));
    return r;
}

namespace dados {

// anonimo has an empty id, so comoAtor gives it only the role claim.
Ator anonimo() { return {"anon", "anon", {}, {}}; }
Ator comoMaster() { return {"master", "authenticated", master, "master@tarvela.test"}; }
Ator comoAdmin() { return {"admin", "authenticated", administrador, "admin@tarvela.test"}; }
Ator comoColab1() { return {"colab1", "authenticated", colab1, "colab1@tarvela.test"}; }
Ator comoColab2() { return {"colab2", "authenticated", colab2, "colab2@tarvela.test"}; }

// The first arg call fills %1 to %9; the second then fills the lowest remaining markers, %10 to
// %17, in order, so profissional1 lands on %10.
QString carregar(BancoTeste &banco)
{
    // Accounts as the auth service creates them; their profiles and professional records
    // come from the database's own trigger. The master keeps the role "colaborador": the
    // e-mail alone makes it an administrator.
    const QString sql = QStringLiteral(R"(
insert into privado.configuracao (chave, valor) values ('master_email', '%1')
  on conflict (chave) do update set valor = excluded.valor;
insert into auth.users (id, email, raw_user_meta_data, aud, role, created_at) values
  ('%2', 'master@tarvela.test', '{"nome": "Dona Master"}', 'authenticated', 'authenticated', now()),
  ('%3', 'admin@tarvela.test', '{"nome": "Ana Admin"}', 'authenticated', 'authenticated', now()),
  ('%4', 'colab1@tarvela.test', '{"nome": "Caio Colab"}', 'authenticated', 'authenticated', now()),
  ('%5', 'colab2@tarvela.test', '{}', 'authenticated', 'authenticated', now());
update public.perfis set papel = 'admin' where id = '%3';
insert into public.eventos (id, nome, local, inicio, termino, coordenador_id) values
  ('%6', 'Festa', 'Salão', '2030-03-14T23:00:00Z', '2030-03-15T05:00:00Z', '%4'),
  ('%7', 'Congresso', 'Centro', '2030-04-01T12:00:00Z', '2030-04-01T20:00:00Z', null);
insert into public.categorias (id, nome) values ('%8', 'Garçom'), ('%9', 'Segurança');
insert into public.profissionais (id, nome, cpf) values
  ('%10', 'Pedro Freela', '111.111.111-11'), ('%11', 'Paula Freela', null);
insert into public.profissional_categorias (profissional_id, categoria_id) values ('%10', '%8');
insert into public.evento_vagas (evento_id, categoria_id, quantidade) values ('%6', '%8', 2), ('%7', '%8', 1);
insert into public.convites (id, evento_id, profissional_id, categoria_id) values
  ('%12', '%6', '%10', '%8'), ('%13', '%7', '%10', null);
insert into public.equipamentos (id, nome, codigo) values ('%14', 'Mesa de som', 'PAT-0012');
insert into public.checklist_itens (id, evento_id, descricao, equipamento_id) values
  ('%15', '%6', 'Mesa de som (PAT-0012)', '%14'), ('%16', '%6', 'Cabos', null),
  ('%17', '%7', 'Telão', null);
)")
                            .arg(emailMaster, master, administrador, colab1, colab2, evento1,
                                 evento2, categoria1, categoria2)
                            .arg(profissional1, profissional2, convite1, convite2, equipamento1,
                                 item1, item2, item3);
    // The script has no parameters, so exec sends it as one PQexec call; failure returns the
    // primary message, success an empty string.
    const Resultado r = banco.admin().exec(sql);
    return r.ok ? QString() : r.mensagem;
}

} // namespace dados
