// The values the database fills in, what deleting a row does to its dependants, the records
// of new accounts, the unique constraints the application relies on, and re-applying the
// migrations, on a real PostgreSQL with the migrations applied.

#include "banco_teste.h"

#include <QtTest>

#include <QRegularExpression>
#include <QSet>

// Every slot below runs in declaration order against one cluster and one set of seeded data, both
// set up once in initTestCase. Most tests read inside a transaction they roll back, or go through
// comoAtor without confirmar. The ones that commit (chamarDeNovoNaoMudaConvite, marcasDoChecklist,
// pagoEm, migracoesDeNovo) change rows that later slots read, so moving or adding slots can change
// what those later tests start from.
class TstEsquema : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void conviteNovo();
    void tokensECodigosEmQuantidade();
    void tokenAgenda();
    void chamarDeNovoNaoMudaConvite();
    void marcasDoChecklist();
    void itemNovoDoColaborador();
    void pagoEm();
    // QtTest pairs each name_data slot with the slot of the same name and runs that slot once per
    // row added with newRow, fetching the row's columns with QFETCH.
    void exclusoes_data();
    void exclusoes();
    void contaNova_data();
    void contaNova();
    void emailDaContaAlterado();
    void fichasDeContasAntigas();
    void unicos_data();
    void unicos();
    void claimsDaRequisicao_data();
    void claimsDaRequisicao();
    void publicacao();
    void migracoesDeNovo();

private:
    // Counts through valor: a failed query or a non-numeric first cell becomes 0, because
    // QString::toInt returns 0 when it cannot parse.
    int contar(const QString &sql, const QStringList &parametros = {});
    QString valor(const QString &sql, const QStringList &parametros = {});

    // Owns the temporary cluster for the whole test run; the superuser connection from admin() is
    // shared by every test, so a test that opens a transaction on it must close it before
    // returning.
    BancoTeste m_banco;
};

int TstEsquema::contar(const QString &sql, const QStringList &parametros)
{
    return valor(sql, parametros).toInt();
}

QString TstEsquema::valor(const QString &sql, const QStringList &parametros)
{
    // Runs as the superuser outside any actor's role, so row security does not hide rows from
    // these checks.
    const Resultado r = m_banco.admin().exec(sql, parametros);
    // A failure is only logged here; the caller still gets r.valor(), and its comparison against
    // the expected value is what makes the test fail.
    if (!r.ok)
        qWarning("%s: %s", qPrintable(sql), qPrintable(r.mensagem));
    return r.valor();
}

void TstEsquema::initTestCase()
{
    QString erro;
    // The cluster has to be running before the data can be loaded, and every later slot relies on
    // both.
    QVERIFY2(m_banco.iniciar(&erro), qPrintable(erro));
    const QString falha = dados::carregar(m_banco);
    // carregar reports failure as non-empty text, so an empty string means the seed data is in
    // place.
    QVERIFY2(falha.isEmpty(), qPrintable(falha));
    // The auth service's own role on a hosted project: it may write accounts and nothing of
    // the application's tables.
    const Resultado papel = m_banco.admin().exec(QStringLiteral(
        "create role servico_auth nologin; grant usage on schema auth to servico_auth; "
        "grant select, insert, update on auth.users to servico_auth"));
    // contaNova switches to this role to insert accounts the way the auth service would.
    QVERIFY2(papel.ok, qPrintable(papel.mensagem));
}

void TstEsquema::conviteNovo()
{
    // As the application sends it: event, professional and category only.
    const Resultado r = m_banco.comoAtor(
        dados::comoAdmin(),
        QStringLiteral("insert into public.convites (evento_id, profissional_id, categoria_id) "
                       "values ($1, $2, $3) returning status, token, codigo, pago, pago_em, "
                       "enviado_em, respondido_em, id"),
        {dados::evento1, dados::profissional2, dados::categoria1});
    // comoAtor is called without confirmar, so this invitation is rolled back and the seeded
    // invitations stay as they were.
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    // Columns follow the returning list: 0 status, 1 token, 2 codigo, 3 pago, 4 to 6 pago_em,
    // enviado_em and respondido_em, 7 id. Only the three values the application sends are given,
    // so every checked value comes from the database.
    QCOMPARE(r.valor(0, 0), QStringLiteral("pendente"));
    QVERIFY2(QRegularExpression("^[0-9a-f]{48}$").match(r.valor(0, 1)).hasMatch(), qPrintable(r.valor(0, 1)));
    QVERIFY2(QRegularExpression("^[23456789ABCDEFGHJKMNPQRSTUVWXYZ]{8}$").match(r.valor(0, 2)).hasMatch(),
             qPrintable(r.valor(0, 2)));
    // The boolean comes back in PostgreSQL's text form, "f" or "t".
    QCOMPARE(r.valor(0, 3), QStringLiteral("f"));
    for (int c = 4; c <= 6; ++c)
        QVERIFY(r.nulo(0, c));
    QVERIFY(!r.valor(0, 7).isEmpty());
}

void TstEsquema::tokensECodigosEmQuantidade()
{
    // 400 invitations: every token and every code distinct, and the codes drawn from the
    // whole alphabet (a generator stuck on part of it would make them guessable).
    Conexao &db = m_banco.admin();
    // Everything runs in one explicit transaction on the shared connection and is rolled back, so
    // the 400 professionals and invitations never reach the other tests.
    QVERIFY(db.exec("begin").ok);
    const Resultado inclusao = db.exec(QStringLiteral(
        "with novos as (insert into public.profissionais (nome) "
        "  select 'Lote ' || n from generate_series(1, 400) n returning id) "
        "insert into public.convites (evento_id, profissional_id) select '%1', id from novos")
                                           .arg(dados::evento2));
    QVERIFY2(inclusao.ok, qPrintable(inclusao.mensagem));
    const Resultado r = db.exec(QStringLiteral(
        "select count(*), count(distinct token), count(distinct codigo), "
        "  count(*) filter (where token !~ '^[0-9a-f]{48}$'), "
        "  count(*) filter (where codigo !~ '^[23456789ABCDEFGHJKMNPQRSTUVWXYZ]{8}$'), "
        "  (select count(distinct c) from public.convites, "
        "     regexp_split_to_table(codigo, '') c), "
        "  count(*) filter (where status <> 'pendente') "
        "from public.convites"));
    // Rolled back before any check, so a failed comparison below cannot leave the shared
    // connection inside the transaction.
    db.exec("rollback");
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    const int total = r.valor(0, 0).toInt();
    // The counts cover the whole table, seeded invitations included, so the total is at least 400
    // and not exactly 400.
    QVERIFY(total >= 400);
    QCOMPARE(r.valor(0, 1).toInt(), total);
    QCOMPARE(r.valor(0, 2).toInt(), total);
    QCOMPARE(r.valor(0, 3), QStringLiteral("0"));
    QCOMPARE(r.valor(0, 4), QStringLiteral("0"));
    // The code alphabet has 8 digits (2 to 9) and 23 letters (A to Z without I, L and O), 31
    // characters in all. Splitting every code into single characters and counting the distinct
    // ones gives 31 only when each of them shows up at least once.
    QCOMPARE(r.valor(0, 5), QStringLiteral("31"));
}

void TstEsquema::tokenAgenda()
{
    const Resultado r = m_banco.admin().exec(QStringLiteral(
        "select count(*), count(distinct token_agenda), "
        "  count(*) filter (where token_agenda ~ '^[0-9a-f]{48}$') from public.perfis"));
    // One profile per seeded account: four rows, four distinct tokens, and all four in the
    // 48-hex-digit form.
    QCOMPARE(r.valor(0, 0), QStringLiteral("4"));
    QCOMPARE(r.valor(0, 1), QStringLiteral("4"));
    QCOMPARE(r.valor(0, 2), QStringLiteral("4"));
    // Each user reads his or her own token, as the calendar link needs.
    const Resultado proprio = m_banco.comoAtor(
        dados::comoColab2(), QStringLiteral("select token_agenda from public.perfis where id = $1"),
        {dados::colab2});
    // Runs as colab2 under the authenticated role, so this also checks that row security lets a
    // user read his or her own profile row.
    QCOMPARE(proprio.linhas, 1);
    QCOMPARE(proprio.valor().size(), 48);
}

void TstEsquema::chamarDeNovoNaoMudaConvite()
{
    // Calling the same professionals again (upsert ignoring duplicates) leaves the existing
    // invitation as it was.
    Conexao &db = m_banco.admin();
    // Committed on the admin connection. A non-default status is needed here, so that a
    // conflicting insert that reset the row would show up in the comparison below.
    QVERIFY(db.exec(QStringLiteral("update public.convites set status = 'confirmado' where id = '%1'")
                        .arg(dados::convite1))
                .ok);
    // Token and code are joined into one string, so one comparison afterwards covers both.
    const QString antes = valor(QStringLiteral("select token || codigo from public.convites where id = $1"),
                                {dados::convite1});
    const Resultado r = m_banco.comoAtor(
        dados::comoAdmin(),
        QStringLiteral("insert into public.convites (evento_id, profissional_id, categoria_id) "
                       "values ($1, $2, null), ($1, $3, null) "
                       "on conflict (evento_id, profissional_id) do nothing"),
        {dados::evento1, dados::profissional1, dados::profissional2}, true);
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    QCOMPARE(r.linhas, 1);
    // The conflicting row sent a null category; convite1 keeping categoria1 and its status shows
    // that do nothing touched none of its columns.
    QCOMPARE(valor(QStringLiteral("select status || ' ' || categoria_id from public.convites where id = $1"),
                   {dados::convite1}),
             "confirmado " + dados::categoria1);
    QCOMPARE(valor(QStringLiteral("select token || codigo from public.convites where id = $1"),
                   {dados::convite1}),
             antes);
    // Puts the committed changes back: removes the inserted invitation and returns convite1 to
    // pendente, the state the later tests start from.
    QVERIFY(db.exec(QStringLiteral("delete from public.convites where profissional_id = '%1'; "
                                   "update public.convites set status = 'pendente' where id = '%2'")
                        .arg(dados::profissional2, dados::convite1))
                .ok);
}

void TstEsquema::marcasDoChecklist()
{
    // Each tick is its own request (its own transaction), so now() differs between them.
    const Ator colab = dados::comoColab1();
    // Each call commits its own update as colab1, the coordinator of evento1, which is the event
    // item2 belongs to. A separate transaction gives each tick its own now().
    auto marcar = [&](const QString &colunas) {
        const Resultado r = m_banco.comoAtor(
            colab, QStringLiteral("update public.checklist_itens set %1 where id = $1").arg(colunas),
            {dados::item2}, true);
        QVERIFY2(r.ok && r.linhas == 1, qPrintable(r.mensagem));
    };
    // Reads the row as the superuser: column 0 entrada_em, 1 saida_em, 2 criado_em.
    auto estado = [&]() {
        return m_banco.admin()
            .exec(QStringLiteral("select entrada_em, saida_em, criado_em from public.checklist_itens "
                                 "where id = $1"),
                  {dados::item2});
    };
    // Kept so the end of the test can check that no tick or untick changed the creation time.
    const QString criado = estado().valor(0, 2);
    QVERIFY(estado().nulo(0, 0));

    marcar("entrada_ok = true");
    const Resultado entrou = estado();
    QVERIFY(!entrou.nulo(0, 0));
    QVERIFY(entrou.nulo(0, 1));

    marcar("saida_ok = true");
    const Resultado saiu = estado();
    QCOMPARE(saiu.valor(0, 0), entrou.valor(0, 0)); // ticking saída leaves entrada's time
    QVERIFY(!saiu.nulo(0, 1));
    // The timestamps are compared as text; the later tick ran in a later transaction and must
    // carry the later time.
    QVERIFY(saiu.valor(0, 1) > saiu.valor(0, 0));

    // Ticking again what is ticked keeps the first time; a time sent by a client is ignored.
    marcar("entrada_ok = true");
    QCOMPARE(estado().valor(0, 0), entrou.valor(0, 0));
    // The superuser sends times directly. The update has to succeed, yet the stored entrada_em
    // stays the database's own value, and criado_em is checked against the original further down.
    const Resultado forjado = m_banco.comoAtor(
        dados::comoAdmin(),
        QStringLiteral("update public.checklist_itens set entrada_em = '2000-01-01Z', "
                       "criado_em = '2000-01-01Z' where id = $1"),
        {dados::item2}, true);
    QVERIFY2(forjado.ok, qPrintable(forjado.mensagem));
    QCOMPARE(estado().valor(0, 0), entrou.valor(0, 0));

    marcar("entrada_ok = false");
    const Resultado desmarcado = estado();
    QVERIFY(desmarcado.nulo(0, 0));
    // Unticking entrada clears only entrada_em; saida_em and the creation time stay as they were.
    QCOMPARE(desmarcado.valor(0, 1), saiu.valor(0, 1));
    QCOMPARE(desmarcado.valor(0, 2), criado);

    marcar("saida_ok = false");
    // Ends with both marks unticked and both times null, so item2 is left unticked for the later
    // tests.
    QVERIFY(estado().nulo(0, 1));
}

void TstEsquema::itemNovoDoColaborador()
{
    // A collaborator's new item starts unticked and stamped now, whatever the request sends
    // for the backend's columns; only a ticked mark gets a time.
    const Resultado r = m_banco.comoAtor(
        dados::comoColab1(),
        QStringLiteral("insert into public.checklist_itens (evento_id, descricao, quantidade, criado_em, "
                       "entrada_em, saida_ok, saida_em) values ($1, 'Luzes', 4, '2000-01-01Z', "
                       "'2000-01-01Z', true, '2000-01-01Z') "
                       "returning entrada_ok, entrada_em, saida_ok, saida_em, criado_em > now() - interval '1 minute'"),
        {dados::evento1});
    // Not committed, so the two new items never reach other tests.
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    // The row went through as colab1. entrada_ok was not sent and is false, and its sent time is
    // dropped to null.
    QCOMPARE(r.valor(0, 0), QStringLiteral("f"));
    QVERIFY(r.nulo(0, 1));
    // saida_ok = true was sent and is kept, but its time is replaced by the database's own instead
    // of the 2000 value. Column 4 shows criado_em was reset to about now, too.
    QCOMPARE(r.valor(0, 2), QStringLiteral("t"));
    QVERIFY(!r.nulo(0, 3));
    QVERIFY(!r.valor(0, 3).startsWith("2000"));
    QCOMPARE(r.valor(0, 4), QStringLiteral("t"));

    // As the application sends it: marks false and the creation time filled in.
    const Resultado simples = m_banco.comoAtor(
        dados::comoColab1(),
        QStringLiteral("insert into public.checklist_itens (evento_id, descricao, quantidade, equipamento_id) "
                       "values ($1, 'Caixa de som', 1, null) returning entrada_ok, saida_ok, criado_em"),
        {dados::evento1});
    QVERIFY2(simples.ok, qPrintable(simples.mensagem));
    QCOMPARE(simples.valor(0, 0), QStringLiteral("f"));
    QCOMPARE(simples.valor(0, 1), QStringLiteral("f"));
    QVERIFY(!simples.nulo(0, 2));
}

void TstEsquema::pagoEm()
{
    const Ator admin = dados::comoAdmin();
    // Each update commits as the administrator on convite2, so every step sees the trigger's
    // result of the step before.
    auto atualizar = [&](const QString &colunas) {
        const Resultado r = m_banco.comoAtor(
            admin, QStringLiteral("update public.convites set %1 where id = $1").arg(colunas),
            {dados::convite2}, true);
        QVERIFY2(r.ok && r.linhas == 1, qPrintable(r.mensagem));
    };
    auto pagoEm = [&]() {
        return m_banco.admin().exec(QStringLiteral("select pago_em from public.convites where id = $1"),
                                    {dados::convite2});
    };
    // Changing the amount while unpaid leaves pago_em empty; only the paid flag sets it.
    atualizar("valor_freela = 150.5");
    QVERIFY(pagoEm().nulo());
    atualizar("pago = true");
    const QString pago = pagoEm().valor();
    QVERIFY(!pagoEm().nulo());
    atualizar("valor_freela = null"); // clearing the amount keeps the paid mark and its time
    QCOMPARE(pagoEm().valor(), pago);
    // Setting pago to true when it is already true keeps the first payment time, the same string
    // as before.
    atualizar("pago = true");
    QCOMPARE(pagoEm().valor(), pago);
    // Unpaying clears the time. After this test convite2 is committed as unpaid with no amount.
    atualizar("pago = false");
    QVERIFY(pagoEm().nulo());
    QCOMPARE(valor(QStringLiteral("select valor_freela is null from public.convites where id = $1"),
                   {dados::convite2}),
             QStringLiteral("t"));
}

void TstEsquema::exclusoes_data()
{
    QTest::addColumn<QString>("exclusao");
    // Each row is one delete plus queries run after it in the same transaction.
    QTest::addColumn<QStringList>("verificacoes"); // each query must give "t"

    using namespace dados;
    // Deleting an event removes its invitations, slots and checklist items. evento2's rows and
    // colab1's profile must stay, so the cascade does not reach beyond the event.
    QTest::newRow("evento leva convites, vagas e checklist")
        << QStringLiteral("delete from public.eventos where id = '%1'").arg(evento1)
        << QStringList{
               QStringLiteral("select not exists (select 1 from public.convites where evento_id = '%1')").arg(evento1),
               QStringLiteral("select not exists (select 1 from public.evento_vagas where evento_id = '%1')").arg(evento1),
               QStringLiteral("select not exists (select 1 from public.checklist_itens where evento_id = '%1')").arg(evento1),
               QStringLiteral("select exists (select 1 from public.convites where evento_id = '%1')").arg(evento2),
               QStringLiteral("select exists (select 1 from public.checklist_itens where evento_id = '%1')").arg(evento2),
               QStringLiteral("select exists (select 1 from public.perfis where id = '%1')").arg(colab1)};
    QTest::newRow("profissional leva convites e categorias")
        << QStringLiteral("delete from public.profissionais where id = '%1'").arg(profissional1)
        << QStringList{
               QStringLiteral("select not exists (select 1 from public.convites where profissional_id = '%1')").arg(profissional1),
               QStringLiteral("select not exists (select 1 from public.profissional_categorias where profissional_id = '%1')").arg(profissional1),
               QStringLiteral("select exists (select 1 from public.categorias where id = '%1')").arg(categoria1),
               QStringLiteral("select count(*) = 2 from public.eventos")};
    // Deleting a user's professional record must leave the profile, the auth account and the
    // event's coordinator link in place.
    QTest::newRow("ficha de usuário excluída, conta fica")
        << QStringLiteral("delete from public.profissionais where perfil_id = '%1'").arg(colab1)
        << QStringList{
               QStringLiteral("select exists (select 1 from public.perfis where id = '%1')").arg(colab1),
               QStringLiteral("select exists (select 1 from auth.users where id = '%1')").arg(colab1),
               QStringLiteral("select coordenador_id = '%1' from public.eventos where id = '%2'").arg(colab1, evento1)};
    // The category's links in evento_vagas and profissional_categorias are deleted. Its invitation
    // stays, with a null category, and the total stays at the two seeded invitations.
    QTest::newRow("categoria não leva convites")
        << QStringLiteral("delete from public.categorias where id = '%1'").arg(categoria1)
        << QStringList{
               QStringLiteral("select categoria_id is null from public.convites where id = '%1'").arg(convite1),
               QStringLiteral("select count(*) = 2 from public.convites"),
               QStringLiteral("select not exists (select 1 from public.evento_vagas where categoria_id = '%1')").arg(categoria1),
               QStringLiteral("select not exists (select 1 from public.profissional_categorias where categoria_id = '%1')").arg(categoria1),
               QStringLiteral("select exists (select 1 from public.profissionais where id = '%1')").arg(profissional1)};
    // The item loses its equipment link but keeps its description text, and the seeded count of
    // three items stays.
    QTest::newRow("equipamento não leva itens")
        << QStringLiteral("delete from public.equipamentos where id = '%1'").arg(equipamento1)
        << QStringList{
               QStringLiteral("select equipamento_id is null and descricao = 'Mesa de som (PAT-0012)' "
                              "from public.checklist_itens where id = '%1'").arg(item1),
               QStringLiteral("select count(*) = 3 from public.checklist_itens")};
    // Deleting the account removes the profile and clears the event's coordinator. The
    // professional record survives with a null perfil_id, found by its e-mail.
    QTest::newRow("conta excluída deixa eventos e ficha")
        << QStringLiteral("delete from auth.users where id = '%1'").arg(colab1)
        << QStringList{
               QStringLiteral("select not exists (select 1 from public.perfis where id = '%1')").arg(colab1),
               QStringLiteral("select coordenador_id is null from public.eventos where id = '%1'").arg(evento1),
               QStringLiteral("select count(*) = 1 from public.profissionais where email = 'colab1@tarvela.test' "
                              "and perfil_id is null")};
}

void TstEsquema::exclusoes()
{
    QFETCH(QString, exclusao);
    QFETCH(QStringList, verificacoes);

    Conexao &db = m_banco.admin();
    // Each row runs in a transaction that is rolled back at the end, so every row starts from the
    // same seeded data.
    QVERIFY(db.exec("begin").ok);
    const Resultado r = db.exec(exclusao);
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    // Exactly one row must be deleted, which also confirms the seeded id that the row targets
    // exists.
    QCOMPARE(r.linhas, 1);
    for (const QString &consulta : verificacoes) {
        const Resultado v = db.exec(consulta);
        // Every check query is written to return a single boolean, so anything other than "t"
        // (false, null or an error) fails the row.
        if (v.valor() != QLatin1String("t")) {
            // Rolled back before QFAIL, which returns from the test and would otherwise leave the
            // shared connection inside the transaction.
            db.exec("rollback");
            QFAIL(qPrintable(consulta + " → " + (v.ok ? v.valor() : v.mensagem)));
        }
    }
    db.exec("rollback");
}

void TstEsquema::contaNova_data()
{
    QTest::addColumn<QString>("metadados");
    // "<null>" matches the coalesce in contaNova's profile query, so a missing name can be
    // compared as a string.
    QTest::addColumn<QString>("nomePerfil"); // "<null>" for none
    QTest::addColumn<QString>("nomeFicha");

    QTest::newRow("nome do cadastro, aparado") << R"({"nome": "  Ana Souza "})" << "Ana Souza" << "Ana Souza";
    // With no usable name, the profile name stays null and the professional record falls back to
    // the account's e-mail as its name.
    QTest::newRow("sem nome") << R"({})" << "<null>" << "nova@tarvela.test";
    QTest::newRow("nome em branco") << R"({"nome": "   "})" << "<null>" << "nova@tarvela.test";
    // A null QString is sent as the text "null", which the $1::jsonb cast turns into a JSON null
    // value.
    QTest::newRow("sem metadados") << QString() << "<null>" << "nova@tarvela.test";
}

void TstEsquema::contaNova()
{
    QFETCH(QString, metadados);
    QFETCH(QString, nomePerfil);
    QFETCH(QString, nomeFicha);

    Conexao &db = m_banco.admin();
    // The insert runs as servico_auth, which was granted only usage on auth and rights on
    // auth.users, none on the application's tables. The profile and record read below have to come
    // from what the insert sets off in the database.
    QVERIFY(db.exec("begin; set local role servico_auth").ok);
    const Resultado conta = db.exec(
        QStringLiteral("insert into auth.users (id, email, raw_user_meta_data) "
                       "values (gen_random_uuid(), 'nova@tarvela.test', $1::jsonb) returning id"),
        {metadados.isNull() ? QStringLiteral("null") : metadados});
    // Back to the superuser, so the checks can read the application's tables without the auth
    // role's limits.
    db.exec("reset role");
    if (!conta.ok)
        db.exec("rollback");
    QVERIFY2(conta.ok, qPrintable(conta.mensagem));
    const QString id = conta.valor();
    const Resultado perfil = db.exec(
        QStringLiteral("select coalesce(nome, '<null>'), email, papel, length(token_agenda) "
                       "from public.perfis where id = $1"),
        {id});
    const Resultado ficha = db.exec(
        QStringLiteral("select nome, email, ativo from public.profissionais where perfil_id = $1"), {id});
    // Rolled back before comparing, so none of the four data rows leaves an account behind.
    db.exec("rollback");
    QCOMPARE(perfil.linhas, 1);
    QCOMPARE(perfil.valor(0, 0), nomePerfil);
    QCOMPARE(perfil.valor(0, 1), QStringLiteral("nova@tarvela.test"));
    QCOMPARE(perfil.valor(0, 2), QStringLiteral("colaborador"));
    // A length of 48 shows the new profile got its calendar token in the same form as the seeded
    // ones.
    QCOMPARE(perfil.valor(0, 3), QStringLiteral("48"));
    QCOMPARE(ficha.linhas, 1);
    QCOMPARE(ficha.valor(0, 0), nomeFicha);
    QCOMPARE(ficha.valor(0, 1), QStringLiteral("nova@tarvela.test"));
    QCOMPARE(ficha.valor(0, 2), QStringLiteral("t"));
}

void TstEsquema::emailDaContaAlterado()
{
    Conexao &db = m_banco.admin();
    QVERIFY(db.exec("begin").ok);
    QVERIFY(db.exec(QStringLiteral("update auth.users set email = 'caio@tarvela.test' where id = '%1'")
                        .arg(dados::colab1))
                .ok);
    // Read in the same transaction, right after the update. That shows the profile's e-mail
    // follows the account's when the update runs, not in a later step.
    const QString email = db.exec(QStringLiteral("select email from public.perfis where id = '%1'")
                                      .arg(dados::colab1))
                              .valor();
    db.exec("rollback");
    QCOMPARE(email, QStringLiteral("caio@tarvela.test"));
}

void TstEsquema::fichasDeContasAntigas()
{
    // Running the accounts file again gives a record to every profile without one, and a
    // profile to every account without one, and nothing twice.
    Conexao &db = m_banco.admin();
    QVERIFY(db.exec("begin").ok);
    // Builds the two gaps the file must close: colab2's profile loses its professional record, and
    // an account is added with the perfis_nova_conta trigger disabled, so it gets no profile. The
    // trigger is enabled again before the file runs.
    QVERIFY(db.exec(QStringLiteral("delete from public.profissionais where perfil_id = '%1'; "
                                   "alter table auth.users disable trigger perfis_nova_conta; "
                                   "insert into auth.users (id, email, raw_user_meta_data) values "
                                   "(gen_random_uuid(), 'antiga@tarvela.test', '{\"nome\": \"Conta Antiga\"}'); "
                                   "alter table auth.users enable trigger perfis_nova_conta")
                        .arg(dados::colab2))
                .ok);
    QString erro;
    const bool aplicado = m_banco.aplicarArquivo(
        QStringLiteral(TARVELA_SOURCE_DIR "/supabase/migrations/0003_contas_e_fichas.sql"), &erro);
    const Resultado r = db.exec(QStringLiteral(
        "select (select count(*) from public.perfis), "
        "  (select count(*) from public.profissionais where perfil_id is not null), "
        "  (select count(distinct perfil_id) from public.profissionais), "
        "  (select p.nome from public.profissionais p join public.perfis f on f.id = p.perfil_id "
        "     where f.email = 'antiga@tarvela.test')"));
    db.exec("rollback");
    QVERIFY2(aplicado, qPrintable(erro));
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    // Five means the four seeded accounts plus the added one. Five linked records and five
    // distinct perfil_id values show each profile got exactly one record and none got two.
    QCOMPARE(r.valor(0, 0), QStringLiteral("5"));
    QCOMPARE(r.valor(0, 1), QStringLiteral("5"));
    QCOMPARE(r.valor(0, 2), QStringLiteral("5"));
    // The new record takes its name from the account's metadata.
    QCOMPARE(r.valor(0, 3), QStringLiteral("Conta Antiga"));
}

void TstEsquema::unicos_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("restricao");

    using namespace dados;
    QTest::newRow("CPF repetido")
        << QStringLiteral("insert into public.profissionais (nome, cpf) values ('Outro', '111.111.111-11')")
        << "profissionais_cpf_key";
    QTest::newRow("categoria repetida")
        << QStringLiteral("insert into public.categorias (nome) values ('Garçom')") << "categorias_nome_key";
    QTest::newRow("convite repetido")
        << QStringLiteral("insert into public.convites (evento_id, profissional_id) values ('%1', '%2')")
               .arg(evento1, profissional1)
        << "convites_evento_id_profissional_id_key";
    QTest::newRow("segunda ficha da mesma conta")
        << QStringLiteral("insert into public.profissionais (nome, perfil_id) values ('Outra', '%1')").arg(colab1)
        << "profissionais_perfil_id_key";
}

void TstEsquema::unicos()
{
    QFETCH(QString, sql);
    QFETCH(QString, restricao);
    // Run as the administrator without confirmar; each statement must fail, so nothing is written.
    const Resultado r = m_banco.comoAtor(dados::comoAdmin(), sql);
    QVERIFY(!r.ok);
    // 23505 is PostgreSQL's SQLSTATE for a unique violation; restricao then names which constraint
    // raised it.
    QCOMPARE(r.sqlstate, QStringLiteral("23505"));
    QCOMPARE(r.restricao, restricao);
    // The application recognises a duplicate CPF by the constraint's name in the message.
    QVERIFY2(r.mensagem.contains(restricao), qPrintable(r.mensagem));
}

void TstEsquema::claimsDaRequisicao_data()
{
    QTest::addColumn<QString>("configuracao");
    QTest::addColumn<QString>("esperado"); // uid | role | email

    // set_config with true as its last argument applies only to the current transaction, and the
    // rollback in claimsDaRequisicao discards it.
    QTest::newRow("claims")
        << QStringLiteral("select set_config('request.jwt.claims', '{\"sub\": \"%1\", \"role\": \"authenticated\", "
                          "\"email\": \"a@b.c\"}', true)").arg(dados::colab1)
        << dados::colab1 + "|authenticated|a@b.c";
    // When both are set, the separate request.jwt.claim.sub wins over the sub inside the JSON
    // claims, giving colab2. Role and e-mail are empty because neither setting carries them.
    QTest::newRow("claim legado antes")
        << QStringLiteral("select set_config('request.jwt.claims', '{\"sub\": \"%1\"}', true), "
                          "set_config('request.jwt.claim.sub', '%2', true)").arg(dados::colab1, dados::colab2)
        << dados::colab2 + "||";
    // Empty settings must read as no claims at all, giving three empty fields instead of an error.
    QTest::newRow("vazio é ausente")
        << QStringLiteral("select set_config('request.jwt.claims', '', true), set_config('request.jwt.claim.sub', '', true)")
        << QStringLiteral("||");
    // Claims with only a role give no user id and no e-mail, only the role.
    QTest::newRow("anônimo") << QStringLiteral("select set_config('request.jwt.claims', '{\"role\": \"anon\"}', true)")
                             << QStringLiteral("|anon|");
}

void TstEsquema::claimsDaRequisicao()
{
    QFETCH(QString, configuracao);
    QFETCH(QString, esperado);
    Conexao &db = m_banco.admin();
    QVERIFY(db.exec("begin").ok);
    QVERIFY(db.exec(configuracao).ok);
    // Each function's result is coalesced to an empty string, so a null shows up as an empty field
    // between the pipes.
    const Resultado r = db.exec(QStringLiteral(
        "select coalesce(auth.uid()::text, '') || '|' || coalesce(auth.role(), '') || '|' || "
        "coalesce(auth.email(), '')"));
    db.exec("rollback");
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    QCOMPARE(r.valor(), esperado);
}

void TstEsquema::publicacao()
{
    // Every table sends its changes to the live streams, deletes with the whole old row.
    const Resultado r = m_banco.admin().exec(QStringLiteral(
        "select string_agg(t.tablename, ',' order by t.tablename), "
        "  bool_and(c.relreplident = 'f') "
        "from pg_publication_tables t "
        "join pg_class c on c.oid = (quote_ident(t.schemaname) || '.' || quote_ident(t.tablename))::regclass "
        "where t.pubname = 'supabase_realtime'"));
    // The aggregate is ordered by table name, so this list must stay alphabetical and name exactly
    // the published tables.
    QCOMPARE(r.valor(0, 0), QStringLiteral("categorias,checklist_itens,convites,equipamentos,evento_vagas,"
                                           "eventos,perfis,profissionais,profissional_categorias"));
    QCOMPARE(r.valor(0, 1), QStringLiteral("t"));
    const Resultado rls = m_banco.admin().exec(QStringLiteral(
        "select count(*) from pg_class where relnamespace = 'public'::regnamespace "
        "and relkind = 'r' and not relrowsecurity"));
    // Counts ordinary tables in public with row-level security off; zero means every table has it
    // on.
    QCOMPARE(rls.valor(), QStringLiteral("0"));
}

void TstEsquema::migracoesDeNovo()
{
    // Applying everything again fails nowhere and changes neither data nor rules.
    const QString contagem = QStringLiteral(
        "select (select count(*) from public.perfis) || ' ' || (select count(*) from public.profissionais) "
        "|| ' ' || (select count(*) from public.convites) || ' ' || (select count(*) from pg_policies) "
        "|| ' ' || (select count(*) from pg_trigger where not tgisinternal) "
        "|| ' ' || (select count(*) from pg_publication_tables)");
    const QString antes = valor(contagem);
    QString erro;
    // Re-runs the auth subset and every migration on the already-migrated database, committed,
    // after every other slot has run.
    QVERIFY2(m_banco.aplicarEsquema(&erro), qPrintable(erro));
    QCOMPARE(valor(contagem), antes);
}

// Supplies main with a QCoreApplication, since these tests need no GUI; the included moc file
// provides the Q_OBJECT code for the class.
QTEST_GUILESS_MAIN(TstEsquema)
#include "tst_esquema.moc"
