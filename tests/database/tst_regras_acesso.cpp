// Who may read and write what, checked against a real PostgreSQL with the migrations applied,
// each request made the way the server makes it (role switch and JWT claims per transaction).

#include "banco_teste.h"

#include <QtTest>

#include <array>

namespace {

// The order of these names is an index used throughout: inclusao switches on it, alteracao picks a
// column by it, and each esperado array in matriz_data lists its counts in this order. A new table
// has to be added in all four places. A Linha with fewer than nine values is filled with zeros for
// the rest, and that gives no error.
const std::array<QString, 9> tabelas = {
    "perfis", "eventos", "profissionais", "categorias", "profissional_categorias",
    "evento_vagas", "convites", "checklist_itens", "equipamentos"};

// One valid new row per table, in the order above.
QString inclusao(int tabela)
{
    using namespace dados;
    // The case number is the index in tabelas. The default branch covers index 8 (equipamentos)
    // and any index outside 0 to 8.
    switch (tabela) {
    // In the matrix, inserting into perfis is refused for every actor, the master included. So
    // this statement only ever checks that a profile row cannot be created by a request.
    case 0: return QStringLiteral("insert into public.perfis (id, email) values (gen_random_uuid(), 'x@y.z')");
    case 1: return QStringLiteral("insert into public.eventos (nome, local, inicio, termino) values "
                                  "('Novo', 'Lugar', '2030-01-01T10:00:00Z', '2030-01-01T12:00:00Z')");
    case 2: return QStringLiteral("insert into public.profissionais (nome) values ('Novo')");
    case 3: return QStringLiteral("insert into public.categorias (nome) values ('Nova')");
    // Admin and master both expect one inserted row here after the other has already run. They
    // also expect the full counts after admin has deleted every row. So the matrix relies on each
    // comoAtor request leaving the loaded data as it was.
    case 4: return QStringLiteral("insert into public.profissional_categorias values ('%1', '%2')")
                .arg(profissional1, categoria2);
    case 5: return QStringLiteral("insert into public.evento_vagas values ('%1', '%2', 3)")
                .arg(evento1, categoria2);
    case 6: return QStringLiteral("insert into public.convites (evento_id, profissional_id) values ('%1', '%2')")
                .arg(evento1, profissional2);
    // evento1 is the event colab1 coordinates. That is why colab1 is the only collaborator
    // expected to insert a checklist item.
    case 7: return QStringLiteral("insert into public.checklist_itens (evento_id, descricao, quantidade) "
                                  "values ('%1', 'Microfone', 2)")
                .arg(evento1);
    default: return QStringLiteral("insert into public.equipamentos (nome) values ('Novo')");
    }
}

// A write to every row of the table that changes nothing a collaborator may not change.
QString alteracao(int tabela)
{
    // Each update sets a column to its own value, so nothing changes, but the affected row count
    // still shows how many rows the actor may write. For checklist_itens the column is entrada_ok,
    // which colab1 may write on its own event's items (2 rows).
    static const std::array<const char *, 9> colunas = {
        "nome", "nome", "nome", "nome", "categoria_id", "quantidade", "status", "entrada_ok", "nome"};
    // Example: for table index 5 this gives "update public.evento_vagas set quantidade =
    // quantidade".
    return QStringLiteral("update public.%1 set %2 = %2").arg(tabelas[tabela], colunas[tabela]);
}

// Maps the actor names used in the test data to Ator values. Any other name, "anon" included,
// falls through to anonimo().
Ator ator(const QString &nome)
{
    if (nome == "master") return dados::comoMaster();
    if (nome == "admin") return dados::comoAdmin();
    if (nome == "colab1") return dados::comoColab1();
    if (nome == "colab2") return dados::comoColab2();
    // The server's service connection: role service_role, with the two remaining fields left
    // empty.
    if (nome == "servico") return {"servico", "service_role", {}, {}};
    return dados::anonimo();
}

// A row count is never negative, so -1 cannot be mistaken for an expected count.
constexpr int recusa = -1; // the request fails with SQLSTATE 42501

} // namespace

// Each request is made through m_banco.comoAtor, and the outcome is checked as a row count, a
// refusal with SQLSTATE 42501 (insufficient privilege), or a specific error text.
// masterSempreAdministrador changes privado.configuracao directly and puts the master's row back
// before it returns. This matters because the slots that follow it still need a master.
class TstRegrasAcesso : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void matriz_data();
    void matriz();
    void mudancaDePapel_data();
    void mudancaDePapel();
    void masterSempreAdministrador();
    void colaboradorNoChecklist_data();
    void colaboradorNoChecklist();

private:
    // One database for the whole run. It is started and loaded once in initTestCase, and every
    // slot shares it.
    BancoTeste m_banco;
};

// If initTestCase fails, QtTest runs none of the other test functions. A database that cannot be
// started or loaded therefore stops the suite instead of producing many misleading failures.
void TstRegrasAcesso::initTestCase()
{
    QString erro;
    QVERIFY2(m_banco.iniciar(&erro), qPrintable(erro));
    // carregar returns an error text, which is empty when the data loaded.
    const QString falha = dados::carregar(m_banco);
    QVERIFY2(falha.isEmpty(), qPrintable(falha));
}

void TstRegrasAcesso::matriz_data()
{
    QTest::addColumn<QString>("ator");
    QTest::addColumn<QString>("operacao");
    QTest::addColumn<int>("tabela");
    QTest::addColumn<int>("esperado");

    // Rows seen (ler) or touched (incluir, alterar, excluir) per table, in the order of
    // `tabelas`; recusa when the request must fail. The data: 4 profiles, 2 events (colab1
    // coordinates the first), 6 professionals, 2 categories, 1 link, 2 slots,
    // 2 invitations, 3 checklist items (2 on colab1's event), 1 equipment entry.
    struct Linha
    {
        const char *ator;
        const char *operacao;
        std::array<int, 9> esperado;
    };
    // A short alias, so each row of the table below fits on one line.
    const int r = recusa;
    // Reading the colab1 line: it sees 1 profile (its own), 1 event (the one it coordinates), the
    // 2 checklist items of that event and the 1 equipment entry. colab2 sees only its own profile
    // and the equipment. For anon, updates and deletes reach 0 rows without an error on every
    // table except perfis, where the statement itself is refused.
    const Linha linhas[] = {
        {"anon", "ler", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"anon", "incluir", {r, r, r, r, r, r, r, r, r}},
        {"anon", "alterar", {r, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"anon", "excluir", {r, 0, 0, 0, 0, 0, 0, 0, 0}},

        {"colab1", "ler", {1, 1, 0, 0, 0, 0, 0, 2, 1}},
        {"colab1", "incluir", {r, r, r, r, r, r, r, 1, r}},
        {"colab1", "alterar", {0, 0, 0, 0, 0, 0, 0, 2, 0}},
        {"colab1", "excluir", {r, 0, 0, 0, 0, 0, 0, 0, 0}},

        {"colab2", "ler", {1, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"colab2", "incluir", {r, r, r, r, r, r, r, r, r}},
        {"colab2", "alterar", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"colab2", "excluir", {r, 0, 0, 0, 0, 0, 0, 0, 0}},

        {"admin", "ler", {4, 2, 6, 2, 1, 2, 2, 3, 1}},
        {"admin", "incluir", {r, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"admin", "alterar", {4, 2, 6, 2, 1, 2, 2, 3, 1}},
        {"admin", "excluir", {r, 2, 6, 2, 1, 2, 2, 3, 1}},

        {"master", "ler", {4, 2, 6, 2, 1, 2, 2, 3, 1}},
        {"master", "incluir", {r, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"master", "alterar", {4, 2, 6, 2, 1, 2, 2, 3, 1}},
        {"master", "excluir", {r, 2, 6, 2, 1, 2, 2, 3, 1}},
    };
    // Each Linha becomes nine data rows, one per table: 20 lines × 9 = 180 rows. They are named
    // like "colab1 alterar checklist_itens".
    for (const Linha &linha : linhas) {
        for (int t = 0; t < int(tabelas.size()); ++t) {
            QTest::addRow("%s %s %s", linha.ator, linha.operacao, qPrintable(tabelas[t]))
                << QString(linha.ator) << QString(linha.operacao) << t << linha.esperado[t];
        }
    }
}

void TstRegrasAcesso::matriz()
{
    QFETCH(QString, ator);
    QFETCH(QString, operacao);
    QFETCH(int, tabela);
    QFETCH(int, esperado);

    QString sql;
    // Any operacao other than ler, incluir or alterar becomes a delete of every row in the table.
    if (operacao == "ler")
        sql = QStringLiteral("select * from public.%1").arg(tabelas[tabela]);
    else if (operacao == "incluir")
        sql = inclusao(tabela);
    else if (operacao == "alterar")
        sql = alteracao(tabela);
    else
        sql = QStringLiteral("delete from public.%1").arg(tabelas[tabela]);

    // The leading :: is needed because the QString fetched as ator hides the helper function of
    // the same name.
    const Resultado r = m_banco.comoAtor(::ator(ator), sql);
    if (esperado == recusa) {
        QVERIFY2(!r.ok, "a requisição deveria ter sido recusada");
        // The check requires SQLSTATE 42501 specifically, so a constraint error or a syntax error
        // cannot pass as a refusal.
        QCOMPARE(r.sqlstate, QStringLiteral("42501"));
    } else {
        QVERIFY2(r.ok, qPrintable(r.mensagem));
        // For ler this is the number of rows returned. For the other operations it is the number
        // of rows the statement reached.
        QCOMPARE(r.linhas, esperado);
    }
}

void TstRegrasAcesso::mudancaDePapel_data()
{
    QTest::addColumn<QString>("ator");
    QTest::addColumn<QString>("alvo");
    QTest::addColumn<QString>("papel");
    // The remaining values are compared with the error message, or with the name of the violated
    // constraint.
    QTest::addColumn<QString>("resultado"); // "muda", "nada" (no row reached) or the error text

    const QString somenteMaster = QStringLiteral("Somente o usuário master pode mudar a função de um usuário.");
    const QString doMaster = QStringLiteral("A função do usuário master não pode ser mudada.");
    QTest::newRow("master promove colaborador") << "master" << dados::colab1 << "admin" << "muda";
    QTest::newRow("master rebaixa administrador") << "master" << dados::administrador << "colaborador" << "muda";
    // Even the master cannot change the master's own role; this expects the doMaster message.
    QTest::newRow("master no próprio perfil") << "master" << dados::master << "admin" << doMaster;
    QTest::newRow("administrador promove") << "admin" << dados::colab1 << "admin" << somenteMaster;
    QTest::newRow("administrador rebaixa a si") << "admin" << dados::administrador << "colaborador" << somenteMaster;
    QTest::newRow("administrador no master") << "admin" << dados::master << "admin" << somenteMaster;
    // No error: the collaborator's update reaches no profile row at all, which matches the 0 in
    // the matrix for colab1 altering perfis.
    QTest::newRow("colaborador promove a si") << "colab1" << dados::colab1 << "admin" << "nada";
    // An unknown role value is rejected by the check constraint. It is matched through
    // r.restricao, not through the message text.
    QTest::newRow("papel desconhecido") << "master" << dados::colab1 << "dono" << "perfis_papel_check";
    // The server's own services and the operator are not users' requests.
    QTest::newRow("serviço do servidor") << "servico" << dados::colab1 << "admin" << "muda";
}

void TstRegrasAcesso::mudancaDePapel()
{
    QFETCH(QString, ator);
    QFETCH(QString, alvo);
    QFETCH(QString, papel);
    QFETCH(QString, resultado);

    // $1 and $2 are bound from the list in order. "returning papel" lets the row that changed be
    // checked for the new value.
    const Resultado r = m_banco.comoAtor(
        ::ator(ator),
        QStringLiteral("update public.perfis set papel = $1 where id = $2 returning papel"),
        {papel, alvo});
    if (resultado == "muda") {
        QVERIFY2(r.ok, qPrintable(r.mensagem));
        QCOMPARE(r.linhas, 1);
        QCOMPARE(r.valor(), papel);
    } else if (resultado == "nada") {
        QVERIFY2(r.ok, qPrintable(r.mensagem));
        QCOMPARE(r.linhas, 0);
    } else {
        QVERIFY(!r.ok);
        // The check accepts either field, so the trigger messages and the check-constraint name
        // can share the one resultado column.
        QVERIFY2(r.mensagem == resultado || r.restricao == resultado, qPrintable(r.mensagem));
    }
    // Renaming stays open to every administrator, the master's row included.
    if (ator == "admin" || ator == "master") {
        const Resultado nome = m_banco.comoAtor(
            ::ator(ator), QStringLiteral("update public.perfis set nome = 'Outro' where id = $1"), {alvo});
        QVERIFY2(nome.ok, qPrintable(nome.mensagem));
        QCOMPARE(nome.linhas, 1);
    }
}

void TstRegrasAcesso::masterSempreAdministrador()
{
    using namespace dados;
    // "tf": an administrator who is not the master.
    auto ehAdmin = [this](const Ator &a) {
        const Resultado r = m_banco.comoAtor(a, QStringLiteral("select public.eh_admin(), public.eh_master()"));
        return r.valor(0, 0) + r.valor(0, 1);
    };
    // The master's own role is "colaborador"; the configured e-mail alone decides.
    QCOMPARE(ehAdmin(comoMaster()), QStringLiteral("tt"));
    QCOMPARE(ehAdmin(comoAdmin()), QStringLiteral("tf"));
    QCOMPARE(ehAdmin(comoColab1()), QStringLiteral("ff"));

    // No request can take the master's e-mail, profile or setting away.
    const Resultado email = m_banco.comoAtor(
        comoAdmin(), QStringLiteral("update public.perfis set email = 'master@tarvela.test' where id = $1"),
        {colab1});
    // Giving another profile the master's e-mail is refused, so no one can become master by taking
    // the address.
    QCOMPARE(email.sqlstate, QStringLiteral("42501"));
    const Resultado exclusao = m_banco.comoAtor(
        comoAdmin(), QStringLiteral("delete from public.perfis where id = $1"), {master});
    QCOMPARE(exclusao.sqlstate, QStringLiteral("42501"));
    // The master, an administrator and an anonymous request alike can neither write nor read the
    // setting. Each one tries to store its own e-mail.
    for (const Ator &a : {comoAdmin(), comoMaster(), anonimo()}) {
        const Resultado config = m_banco.comoAtor(
            a, QStringLiteral("update privado.configuracao set valor = $1"), {a.email});
        QCOMPARE(config.sqlstate, QStringLiteral("42501"));
        const Resultado leitura = m_banco.comoAtor(a, QStringLiteral("select * from privado.configuracao"));
        QCOMPARE(leitura.sqlstate, QStringLiteral("42501"));
    }

    // The setting is compared without regard to letter case, and only as a whole address.
    QVERIFY(m_banco.admin().exec("update privado.configuracao set valor = 'MASTER@TARVELA.TEST'").ok);
    QCOMPARE(ehAdmin(comoMaster()), QStringLiteral("tt"));
    // A prefix of the configured address is not enough: both functions turn false.
    QVERIFY(m_banco.admin().exec("update privado.configuracao set valor = 'master@tarvela'").ok);
    QCOMPARE(ehAdmin(comoMaster()), QStringLiteral("ff"));
    // A deployment without master: nobody is the master, and nobody may change roles.
    QVERIFY(m_banco.admin().exec("delete from privado.configuracao").ok);
    QCOMPARE(ehAdmin(comoMaster()), QStringLiteral("ff"));
    QCOMPARE(ehAdmin(comoAdmin()), QStringLiteral("tf"));
    const Resultado semMaster = m_banco.comoAtor(
        comoAdmin(), QStringLiteral("update public.perfis set papel = 'admin' where id = $1"), {colab1});
    QCOMPARE(semMaster.sqlstate, QStringLiteral("42501"));
    // Puts back the row the other checks rely on. QtTest runs the slots in declaration order, so
    // colaboradorNoChecklist runs after this with the master in place.
    QVERIFY(m_banco.admin()
                .exec(QStringLiteral("insert into privado.configuracao values ('master_email', $1)"),
                      {emailMaster})
                .ok);
    QCOMPARE(ehAdmin(comoMaster()), QStringLiteral("tt"));
}

void TstRegrasAcesso::colaboradorNoChecklist_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("esperado"); // rows touched, or recusa

    using namespace dados;
    // item1 and item2 are on colab1's event, and item3 is on evento2 (the "item de outro evento"
    // row expects 0). Marking the entry and exit flags is the only change a collaborator gets to
    // make.
    QTest::newRow("marca entrada") << QStringLiteral("update public.checklist_itens set entrada_ok = true where id = '%1'").arg(item1) << 1;
    QTest::newRow("marca as duas") << QStringLiteral("update public.checklist_itens set entrada_ok = true, saida_ok = true where id = '%1'").arg(item2) << 1;
    // Changing any other column of an item colab1 can reach is refused with 42501. This is unlike
    // item3 below, which is simply not reached and gives 0 rows.
    QTest::newRow("muda descrição") << QStringLiteral("update public.checklist_itens set descricao = 'Outro' where id = '%1'").arg(item1) << recusa;
    QTest::newRow("muda quantidade") << QStringLiteral("update public.checklist_itens set quantidade = 9 where id = '%1'").arg(item1) << recusa;
    QTest::newRow("move para outro evento") << QStringLiteral("update public.checklist_itens set evento_id = '%1' where id = '%2'").arg(evento2, item1) << recusa;
    QTest::newRow("item de outro evento") << QStringLiteral("update public.checklist_itens set entrada_ok = true where id = '%1'").arg(item3) << 0;
    // Inserting is allowed only on colab1's own event. An item that points to a catalog equipment
    // entry is accepted there.
    QTest::newRow("inclui em outro evento") << QStringLiteral("insert into public.checklist_itens (evento_id, descricao) values ('%1', 'X')").arg(evento2) << recusa;
    QTest::newRow("inclui do catálogo") << QStringLiteral("insert into public.checklist_itens (evento_id, descricao, equipamento_id) values ('%1', 'Mesa', '%2')").arg(evento1, equipamento1) << 1;
    // Delete is not refused, but it reaches no row, so collaborators cannot remove items.
    QTest::newRow("remove item") << QStringLiteral("delete from public.checklist_itens where id = '%1'").arg(item1) << 0;
}

void TstRegrasAcesso::colaboradorNoChecklist()
{
    QFETCH(QString, sql);
    QFETCH(int, esperado);
    // Every row of this test runs as colab1.
    const Resultado r = m_banco.comoAtor(dados::comoColab1(), sql);
    if (esperado == recusa) {
        QVERIFY(!r.ok);
        QCOMPARE(r.sqlstate, QStringLiteral("42501"));
    } else {
        QVERIFY2(r.ok, qPrintable(r.mensagem));
        QCOMPARE(r.linhas, esperado);
    }
}

QTEST_GUILESS_MAIN(TstRegrasAcesso)
#include "tst_regras_acesso.moc"
