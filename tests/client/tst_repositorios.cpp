// The repositories against a real tarvela-server: what each operation does to the rows, the
// live streams (order, deletes, maps, a backend restart), the stored session, and filter
// values that carry the filter grammar's own characters.
#include "backend/backend_client.h"
#include "backend/realtime_connection.h"
#include "data/equipe_repository.h"
#include "data/eventos_repository.h"
#include "esperar.h"
#include "support/test_server.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Runs the repositories against a real server process, started once for the whole class and signed
// up with the master account, whose profile must be admin. Each test creates its own rows with
// distinct names and subscribes to LiveValue streams. It waits with ate until a stream's value
// satisfies a predicate, then checks the rows directly through from() queries. Clients opened by
// abrir keep their sessions in named subfolders of one temporary directory, so a test can drop a
// client and reopen one on the same stored session. The server listens on a fixed port so that a
// restart keeps the URL the streams reconnect to.
const QString emailDono = u"dono@tarvela.test"_s;
const QString senha = u"senha-forte-123"_s;

// Gets a free port by listening on port 0 and returns it once the listener is destroyed. The port
// is only likely to stay free, which is why initTestCase retries.
quint16 portaLivre()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Builds a UTC time at h:00 on day d of one fixed month, so ordering by start follows d and then
// h. For example, dia(3, 12) is two hours after dia(3).
QDateTime dia(int d, int h = 10)
{
    return QDateTime(QDate(2031, 3, d), QTime(h, 0), Qt::UTC);
}

// Keeps processing events for up to ms milliseconds until the stream holds a value that satisfies
// pred. It returns false on timeout, so callers wrap it in QVERIFY.
template<typename T, typename Pred>
bool ate(const LiveValue<T> &fluxo, Pred pred, int ms = 15000)
{
    return QTest::qWaitFor([&] { return fluxo.hasValue() && pred(fluxo.value()); }, ms);
}

// Keeps, in list order, only the event names with the given prefix, so rows left by other tests do
// not disturb counts or order.
QStringList nomes(const QList<Evento> &eventos, const QString &prefixo)
{
    QStringList r;
    for (const Evento &e : eventos)
        if (e.nome().startsWith(prefixo))
            r.append(e.nome());
    return r;
}

} // namespace

class TstRepositorios : public QObject
{
    Q_OBJECT

    // A fixed port (not the harness's fresh one) so that a restart keeps the address the
    // streams reconnect to.
    quint16 _porta = 0;
    // _servidorDono owns the server process for the whole class. _admin is the master's client,
    // opened once in initTestCase and used by most tests.
    std::unique_ptr<TestServer> _servidorDono;
    QTemporaryDir _pasta;
    std::unique_ptr<BackendClient> _admin;

    // Each subfolder holds its own stored session, so the admin, the collaborator and the second
    // client never overwrite each other's session file.
    std::unique_ptr<BackendClient> abrir(const QString &subpasta)
    {
        BackendOptions opcoes;
        opcoes.useKeychain = false;
        opcoes.sessionFolder = _pasta.filePath(subpasta);
        return esperar(BackendClient::open(_servidorDono->url(), QString::fromLatin1(_servidorDono->anonKey()), opcoes));
    }

    // Saves through the repository without an id, then looks the row up by name with single(), so
    // each name must be unique across tests or the lookup fails. The event lasts one hour and the
    // count passed is 2.
    QString novoEvento(const QString &nome, const QDateTime &inicio)
    {
        esperar(EventosRepository(*_admin).salvar(Evento(std::nullopt, nome, u"Salão"_s, inicio, inicio.addSecs(3600), 2)));
        return esperar(_admin->from(u"eventos"_s).select(u"id"_s).eq(u"nome"_s, nome).single())
            .value(u"id"_s)
            .toString();
    }

    QString novoProfissional(const QString &nome)
    {
        return esperar(EquipeRepository(*_admin).salvarProfissional(Profissional(std::nullopt, nome)));
    }

    // Reads the single invitation for the event and professional pair. Zero or several rows give
    // an empty object, so value() on it returns undefined and the comparisons fail.
    QJsonObject convite(const QString &eventoId, const QString &profissionalId)
    {
        const QJsonArray linhas = esperar(_admin->from(u"convites"_s)
                                              .select(u"id,status,categoria_id,enviado_em,respondido_em,pago,valor_freela"_s)
                                              .eq(u"evento_id"_s, eventoId)
                                              .eq(u"profissional_id"_s, profissionalId)
                                              .rows());
        return linhas.size() == 1 ? linhas.first().toObject() : QJsonObject();
    }

private slots:
    void initTestCase()
    {
        // The application's own setting, read on first use, names the same master.
        qputenv("TARVELA_MASTER_EMAIL", emailDono.toUtf8());
        // The free port may be taken by someone else before the server binds it: try again.
        for (int tentativa = 0; tentativa < 3; ++tentativa) {
            // Up to three attempts, each with a new port and a new server. If all of them fail,
            // the QVERIFY below reports the last error.
            _porta = portaLivre();
            _servidorDono = std::make_unique<TestServer>(TestServer::Options{
                .masterEmail = emailDono, .extraArguments = {u"--port"_s, QString::number(_porta)}});
            if (_servidorDono->start())
                break;
        }
        QVERIFY2(_servidorDono->isRunning(), qPrintable(_servidorDono->errorString()));
        // The URL must carry the chosen port, not one picked by the harness.
        QCOMPARE(QUrl(_servidorDono->url()).port(), int(_porta));
        _admin = abrir(u"admin"_s);
        // Sign-up must open a session at once, and the profile must be admin, because later tests
        // write as this account.
        const SignUpResult r =
            esperar(_admin->auth().signUp(emailDono, senha, QJsonObject{{u"nome"_s, u"Dono"_s}}));
        QVERIFY(r.sessaoAberta());
        QVERIFY(esperar(EquipeRepository(*_admin).meuPerfil()).ehAdmin());
    }

    // New events are listed in start order. Saving with an id and a later start moves that event
    // to the end. On delete, the single-event stream turns to nullopt and the list drops to two.
    void eventosEmOrdemEExcluidoViraNulo()
    {
        EventosRepository repo(*_admin);
        auto lista = repo.observarEventos();
        QVERIFY(QTest::qWaitFor([&] { return lista->hasValue(); }, 15000));

        const QString a = novoEvento(u"ev-A"_s, dia(1));
        novoEvento(u"ev-B"_s, dia(2));
        novoEvento(u"ev-C"_s, dia(2));
        QVERIFY(ate(*lista, [](const QList<Evento> &l) { return nomes(l, u"ev-"_s).size() == 3; }));
        // ev-A starts on day 1, before B and C on day 2, so it heads the list.
        QCOMPARE(nomes(lista->value(), u"ev-"_s).first(), u"ev-A"_s);

        auto unico = repo.observarEvento(a);
        QVERIFY(ate(*unico, [](const std::optional<Evento> &e) { return e.has_value(); }));

        // Saving with an id updates in place and moves the start past the others.
        esperar(repo.salvar(Evento(a, u"ev-A2"_s, u"Salão"_s, dia(3), dia(3, 12), 4)));
        QVERIFY(ate(*lista, [](const QList<Evento> &l) {
            const QStringList n = nomes(l, u"ev-"_s);
            return n.size() == 3 && n.last() == u"ev-A2"_s;
        }));
        // B and C share the same start, so only the set of names is compared, not their order.
        const QStringList listados = nomes(lista->value(), u"ev-"_s);
        QCOMPARE(QSet<QString>(listados.begin(), listados.end()),
                 (QSet<QString>{u"ev-A2"_s, u"ev-B"_s, u"ev-C"_s}));
        QVERIFY(ate(*unico, [](const std::optional<Evento> &e) { return e && e->qtdProfissionais() == 4; }));

        esperar(repo.excluir(a));
        QVERIFY(ate(*unico, [](const std::optional<Evento> &e) { return !e.has_value(); }));
        QVERIFY(ate(*lista, [](const QList<Evento> &l) { return nomes(l, u"ev-"_s).size() == 2; }));

        // tokenAgenda must return a non-empty value for the admin.
        QVERIFY(!esperar(repo.tokenAgenda()).isEmpty());
    }

    // definirVagas replaces the event's whole set. The second call adds a, drops c, and keeps no
    // row for b because a count of 0 removes it. An empty map removes every row.
    void definirVagas()
    {
        EquipeRepository repo(*_admin);
        const QString evento = novoEvento(u"vagas"_s, dia(5));
        const QString a = esperar(repo.criarCategoria(u"Garçom"_s)).id();
        const QString b = esperar(repo.criarCategoria(u"Copeiro"_s)).id();
        const QString c = esperar(repo.criarCategoria(u"Segurança"_s)).id();
        auto vagas = repo.observarVagas(evento);
        esperar(repo.definirVagas(evento, {{b, 1}, {c, 3}}));
        QVERIFY(ate(*vagas, [](const QList<Vaga> &v) { return v.size() == 2; }));

        esperar(repo.definirVagas(evento, {{a, 2}, {b, 0}}));
        QVERIFY(ate(*vagas, [&](const QList<Vaga> &v) {
            return v.size() == 1 && v.first().categoriaId() == a && v.first().quantidade() == 2;
        }));
        // The table is checked as well as the stream, confirming that the 0 count left no row.
        const QJsonArray linhas = esperar(_admin->from(u"evento_vagas"_s).select().eq(u"evento_id"_s, evento).rows());
        QCOMPARE(linhas.size(), 1);
        QCOMPARE(linhas.first()[u"quantidade"_s].toInt(), 2);

        esperar(repo.definirVagas(evento, {}));
        QVERIFY(ate(*vagas, [](const QList<Vaga> &v) { return v.isEmpty(); }));
    }

    void convitesDoChamadoAoPagamento()
    {
        EquipeRepository repo(*_admin);
        const QString cedo = novoEvento(u"pag-cedo"_s, dia(7));
        const QString tarde = novoEvento(u"pag-tarde"_s, dia(9));
        const QString catA = esperar(repo.criarCategoria(u"Bartender"_s)).id();
        const QString catB = esperar(repo.criarCategoria(u"Recepção"_s)).id();
        const QString p1 = novoProfissional(u"Ana"_s);
        const QString p2 = novoProfissional(u"Bruno"_s);
        auto convites = repo.observarConvites(tarde);

        esperar(repo.adicionarConvites(tarde, {p1}, catA));
        const QString c1 = convite(tarde, p1).value(u"id"_s).toString();
        // Confirming c1 must set its respondido_em.
        esperar(repo.alterarStatusConvite(c1, StatusConvite::confirmado));
        QVERIFY(convite(tarde, p1).value(u"respondido_em"_s).isString());

        // Calling again leaves the existing invitation as it was.
        esperar(repo.adicionarConvites(tarde, {p1, p2}, catB));
        QCOMPARE(convite(tarde, p1).value(u"status"_s).toString(), u"confirmado"_s);
        QCOMPARE(convite(tarde, p1).value(u"categoria_id"_s).toString(), catA);
        QCOMPARE(convite(tarde, p2).value(u"status"_s).toString(), u"pendente"_s);
        QCOMPARE(convite(tarde, p2).value(u"categoria_id"_s).toString(), catB);
        // The stream must show both invitations, with the first one's token and the last one's
        // codigo filled in by the server.
        QVERIFY(ate(*convites, [](const QList<Convite> &l) {
            return l.size() == 2 && !l.first().token().isEmpty() && !l.last().codigo().isEmpty();
        }));

        // Sending changes only a pending invitation, and only once.
        const QString c2 = convite(tarde, p2).value(u"id"_s).toString();
        // c1 is confirmed, so marking it sent leaves its status as it was; c2 is pending and
        // becomes enviado with an enviado_em.
        esperar(repo.marcarEnviado(c1));
        QCOMPARE(convite(tarde, p1).value(u"status"_s).toString(), u"confirmado"_s);
        esperar(repo.marcarEnviado(c2));
        const QJsonValue enviadoEm = convite(tarde, p2).value(u"enviado_em"_s);
        QVERIFY(enviadoEm.isString());
        // The 20 ms pause means a second marking, if it were applied, would give a different
        // enviado_em; the value must stay the same.
        QTest::qWait(20);
        esperar(repo.marcarEnviado(c2));
        QCOMPARE(convite(tarde, p2).value(u"enviado_em"_s), enviadoEm);
        QVERIFY(ate(*convites, [](const QList<Convite> &l) {
            return std::any_of(l.begin(), l.end(), [](const Convite &c) { return c.status() == StatusConvite::enviado; });
        }));

        // Back to pending clears the answer time.
        esperar(repo.alterarStatusConvite(c2, StatusConvite::recusado));
        QVERIFY(convite(tarde, p2).value(u"respondido_em"_s).isString());
        esperar(repo.alterarStatusConvite(c2, StatusConvite::pendente));
        QVERIFY(convite(tarde, p2).value(u"respondido_em"_s).isNull());

        // Payments: confirmed only, latest event first.
        esperar(repo.adicionarConvites(cedo, {p2}, std::nullopt));
        esperar(repo.alterarStatusConvite(convite(cedo, p2).value(u"id"_s).toString(), StatusConvite::confirmado));
        // Only confirmed invitations appear, and pag-tarde on day 9 comes before pag-cedo on day
        // 7. Rows from other tests are filtered out by the pag- prefix.
        QList<Pagamento> pagamentos = esperar(repo.listarPagamentos());
        QStringList ordem;
        for (const Pagamento &p : pagamentos)
            if (p.eventoNome().startsWith(u"pag-"_s))
                ordem.append(p.eventoNome() + u"/"_s + p.profissionalNome());
        QCOMPARE(ordem, (QStringList{u"pag-tarde/Ana"_s, u"pag-cedo/Bruno"_s}));

        // As this test uses atualizarPagamento: a value sets valor_freela. nullopt with the fourth
        // argument true leaves the value and sets pago. nullopt with the third argument true
        // clears the value and leaves pago as it was.
        esperar(repo.atualizarPagamento(c1, 150.5));
        QCOMPARE(convite(tarde, p1).value(u"valor_freela"_s).toDouble(), 150.5);
        esperar(repo.atualizarPagamento(c1, std::nullopt, false, true));
        QCOMPARE(convite(tarde, p1).value(u"valor_freela"_s).toDouble(), 150.5);
        QCOMPARE(convite(tarde, p1).value(u"pago"_s), QJsonValue(true));
        esperar(repo.atualizarPagamento(c1, std::nullopt, true));
        QVERIFY(convite(tarde, p1).value(u"valor_freela"_s).isNull());
        QCOMPARE(convite(tarde, p1).value(u"pago"_s), QJsonValue(true));

        // A removed professional takes the invitation, and so the payment, along.
        esperar(repo.excluirProfissional(p1));
        pagamentos = esperar(repo.listarPagamentos());
        // After excluirProfissional, no payment has c1's id, and the stream drops to the one
        // invitation left.
        QVERIFY(std::none_of(pagamentos.begin(), pagamentos.end(), [&](const Pagamento &p) { return p.id() == c1; }));
        QVERIFY(ate(*convites, [](const QList<Convite> &l) { return l.size() == 1; }));

        esperar(repo.removerConvite(c2));
        QVERIFY(ate(*convites, [](const QList<Convite> &l) { return l.isEmpty(); }));
    }

    void categoriasDosProfissionais()
    {
        EquipeRepository repo(*_admin);
        // criarCategoria trims the name and returns the existing category when the name is already
        // taken, so the second call yields the same id.
        const Categoria criada = esperar(repo.criarCategoria(u"  Mestre de cerimônias  "_s));
        QCOMPARE(criada.nome(), u"Mestre de cerimônias"_s);
        QCOMPARE(esperar(repo.criarCategoria(u"Mestre de cerimônias"_s)).id(), criada.id());
        const QString outra = esperar(repo.criarCategoria(u"Fotógrafo"_s)).id();

        const QString p = novoProfissional(u"Carla"_s);
        auto mapa = repo.observarCategoriasDosProfissionais();
        // Carla has no links yet, so she must be absent from the map.
        QVERIFY(ate(*mapa, [&](const auto &m) { return !m.contains(p); }));
        esperar(repo.definirCategoriasDoProfissional(p, {criada.id(), outra}));
        QVERIFY(ate(*mapa, [&](const auto &m) { return m.value(p) == QSet<QString>{criada.id(), outra}; }));
        QCOMPARE(esperar(repo.categoriasDoProfissional(p)), (QSet<QString>{criada.id(), outra}));
        esperar(repo.definirCategoriasDoProfissional(p, {outra}));
        QVERIFY(ate(*mapa, [&](const auto &m) { return m.value(p) == QSet<QString>{outra}; }));
        // The last link removed: the professional leaves the map.
        esperar(repo.definirCategoriasDoProfissional(p, {}));
        QVERIFY(ate(*mapa, [&](const auto &m) { return !m.contains(p); }));
    }

    void checklistEEquipamentos()
    {
        EquipeRepository repo(*_admin);
        const QString evento = novoEvento(u"check"_s, dia(11));
        // A blank or empty category and codigo come back absent, and the name comes back trimmed.
        esperar(repo.salvarEquipamento(Equipamento(std::nullopt, u"  Caixa de som "_s, u"  "_s, u""_s)));
        const QList<Equipamento> catalogo = esperar(repo.listarEquipamentos());
        const auto caixa = std::find_if(catalogo.begin(), catalogo.end(), [](const Equipamento &e) { return e.nome() == u"Caixa de som"_s; });
        QVERIFY(caixa != catalogo.end());
        QVERIFY(!caixa->categoria() && !caixa->codigo());

        auto itens = repo.observarChecklist(evento);
        // Item descriptions are trimmed too, and the stream lists the first-added item first.
        esperar(repo.adicionarItem(evento, u" Caixa de som "_s, caixa->id(), 2));
        esperar(repo.adicionarItem(evento, u"Cabo"_s, std::nullopt, 10));
        QVERIFY(ate(*itens, [](const QList<ItemChecklist> &l) {
            return l.size() == 2 && l.first().descricao() == u"Caixa de som"_s && l.last().descricao() == u"Cabo"_s;
        }));
        const QString primeiro = itens->value().first().id();
        // marcar with true alone sets entradaOk and leaves saidaOk false.
        esperar(repo.marcar(primeiro, true));
        QVERIFY(ate(*itens, [](const QList<ItemChecklist> &l) {
            return l.size() == 2 && l.first().entradaOk() && !l.first().saidaOk();
        }));
        // A new name in the catalogue leaves the item's own description.
        esperar(repo.salvarEquipamento(Equipamento(caixa->id(), u"Caixa JBL"_s)));
        QCOMPARE(esperar(_admin->from(u"checklist_itens"_s).select(u"descricao"_s).eq(u"id"_s, primeiro).single())
                     .value(u"descricao"_s).toString(),
                 u"Caixa de som"_s);
        esperar(repo.removerItem(primeiro));
        QVERIFY(ate(*itens, [](const QList<ItemChecklist> &l) { return l.size() == 1; }));
    }

    // Values with the filter grammar's own characters must come back as the same row.
    void valoresDeFiltro_data()
    {
        QTest::addColumn<QString>("nome");
        // Each name carries characters used by the filter syntax: comma, dot, parentheses, quotes,
        // ampersand, equals, percent, plus, hash, apostrophe and backslash.
        for (const QString &n : {u"a,b"_s, u"v1.2"_s, u"(caixa)"_s, u"\"aspas\""_s, u"x&y=z"_s,
                                 u"in.(1,2)"_s, u"50% + 1 #3"_s, u"o'brien"_s, u"barra\\"_s})
            QTest::newRow(qPrintable(n)) << n;
    }

    // The row is saved, found by eq with exactly one match, then deleted, after which maybeSingle
    // on the same value returns nullopt.
    void valoresDeFiltro()
    {
        QFETCH(QString, nome);
        EquipeRepository repo(*_admin);
        esperar(repo.salvarEquipamento(Equipamento(std::nullopt, nome)));
        const QJsonArray linhas = esperar(_admin->from(u"equipamentos"_s).select().eq(u"nome"_s, nome).rows());
        QCOMPARE(linhas.size(), 1);
        QCOMPARE(linhas.first()[u"nome"_s].toString(), nome);
        esperar(repo.excluirEquipamento(linhas.first()[u"id"_s].toString()));
        QVERIFY(esperar(_admin->from(u"equipamentos"_s).select().eq(u"nome"_s, nome).maybeSingle()) == std::nullopt);
    }

    // A session stored by one run is back in the next; one about to expire is renewed before use.
    void sessaoEntreExecucoes()
    {
        QString usuario;
        {
            auto client = abrir(u"sessao"_s);
            const SignUpResult r = esperar(client->auth().signUp(u"colab@tarvela.test"_s, senha,
                                                                 QJsonObject{{u"nome"_s, u"Colab"_s}}));
            QVERIFY(r.sessaoAberta());
            usuario = r.user->id;
            esperar(client->auth().aguardarGravacao());
        }
        // The session file path is the subfolder plus the key derived from the server URL. The
        // stored access_token is what the next client must restore.
        const QString arquivo = _pasta.filePath(u"sessao/"_s + BackendClient::sessionKey(QUrl(_servidorDono->url())) + u".json"_s);
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QJsonObject guardada = QJsonDocument::fromJson(f.readAll()).object();
        f.close();
        const QString tokenAntigo = guardada[u"access_token"_s].toString();
        {
            auto client = abrir(u"sessao"_s);
            QCOMPARE(client->auth().currentSession()->accessToken, tokenAntigo);
            QCOMPARE(esperar(EquipeRepository(*client).meuPerfil()).id(), usuario);
        }
        // As if the last run was long ago: the token expires in seconds.
        guardada[u"expires_at"_s] = double(QDateTime::currentSecsSinceEpoch() + 5);
        // Truncate rewrites the whole file, with only expires_at changed.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(guardada).toJson());
        f.close();
        {
            auto client = abrir(u"sessao"_s);
            QVERIFY(client->auth().currentSession());
            const Perfil perfil = esperar(EquipeRepository(*client).meuPerfil());
            // Renewed by the first request: a new refresh token (the access token may be the
            // same text when issued within the same second) and a fresh expiry.
            QVERIFY(client->auth().currentSession()->refreshToken != guardada[u"refresh_token"_s].toString());
            // More than 600 s left shows the expiry came from the renewal, not from the 5 s edit.
            QVERIFY(client->auth().currentSession()->segundosRestantes() > 600);
            QCOMPARE(perfil.id(), usuario);
            QVERIFY(!perfil.ehAdmin());
            // A collaborator sees no event he does not coordinate.
            auto eventos = EventosRepository(*client).observarEventos();
            QVERIFY(ate(*eventos, [](const QList<Evento> &l) { return l.isEmpty(); }));
            client->auth().signOut();
            QVERIFY(!client->auth().currentSession());
            esperar(client->auth().aguardarGravacao());
        }
        // After signOut and the write, a client on the same folder starts without a session.
        QVERIFY(!abrir(u"sessao"_s)->auth().currentSession());
    }

    // The backend goes down and comes back; changes made before the stream is back are all
    // in its next list, and no deleted row stays.
    void fluxoSobreviveAoReinicio()
    {
        EquipeRepository repo(*_admin);
        const QString evento = novoEvento(u"reinicio"_s, dia(20));
        esperar(repo.adicionarItem(evento, u"fica"_s, std::nullopt, 1));
        esperar(repo.adicionarItem(evento, u"sai"_s, std::nullopt, 1));
        auto itens = repo.observarChecklist(evento);
        auto equipamentos = repo.observarEquipamentos();
        QVERIFY(ate(*itens, [](const QList<ItemChecklist> &l) { return l.size() == 2; }));
        QVERIFY(ate(*equipamentos, [](const QList<Equipamento> &) { return true; }));

        QVERIFY2(_servidorDono->restart(), qPrintable(_servidorDono->errorString()));
        QCOMPARE(QUrl(_servidorDono->url()).port(), int(_porta));
        // Another client writes at once, before this one's streams have rejoined.
        auto outro = abrir(u"outro"_s);
        esperar(outro->auth().signInWithPassword(emailDono, senha));
        EquipeRepository repoOutro(*outro);
        // The second client uses its own folder and signs in itself. It finds "sai" by its
        // description, removes it, then adds "novo" and a new piece of equipment.
        const QString sai = esperar(outro->from(u"checklist_itens"_s).select(u"id"_s).eq(u"descricao"_s, u"sai"_s).single())[u"id"_s].toString();
        esperar(repoOutro.removerItem(sai));
        esperar(repoOutro.adicionarItem(evento, u"novo"_s, std::nullopt, 3));
        esperar(repoOutro.salvarEquipamento(Equipamento(std::nullopt, u"Depois do reinício"_s)));

        // Up to 30 s is allowed for reconnecting. The list must hold fica then novo and no sai, so
        // after rejoining the stream delivers the current rows, not the ones it had before.
        QVERIFY(ate(*itens, [](const QList<ItemChecklist> &l) {
            return l.size() == 2 && l.first().descricao() == u"fica"_s && l.last().descricao() == u"novo"_s;
        }, 30000));
        QVERIFY(ate(*equipamentos, [](const QList<Equipamento> &l) {
            return std::any_of(l.begin(), l.end(), [](const Equipamento &e) { return e.nome() == u"Depois do reinício"_s; });
        }, 30000));
        // And it follows changes again.
        esperar(repoOutro.marcar(itens->value().first().id(), std::nullopt, true));
        QVERIFY(ate(*itens, [](const QList<ItemChecklist> &l) { return l.first().saidaOk(); }));
    }

    // Dropping a stream leaves its channel; the socket closes once no channel is left.
    void largarFluxoSaiDoCanal()
    {
        EquipeRepository repo(*_admin);
        // Each observarCategorias adds its own channel, even for the same table. Leaving the inner
        // scope destroys both streams, and the count returns to its earlier value.
        const int antes = _admin->realtime().channelCount();
        {
            auto a = repo.observarCategorias();
            auto b = repo.observarCategorias();
            QCOMPARE(_admin->realtime().channelCount(), antes + 2);
            QVERIFY(ate(*a, [](const auto &) { return true; }));
            QVERIFY(ate(*b, [](const auto &) { return true; }));
        }
        QCOMPARE(_admin->realtime().channelCount(), antes);
    }
};

QTEST_GUILESS_MAIN(TstRepositorios)
#include "tst_repositorios.moc"
