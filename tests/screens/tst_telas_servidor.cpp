// The screens end to end against a real tarvela-server: creating an account and signing in
// through the login screen, the agenda of two clients following each other live, an event
// created, edited and deleted through the form and the detail screen, and a collaborator who
// sees only the event he coordinates and cannot create one.

#include "backend/backend_client.h"
#include "screens/evento_detalhe_screen.h"
#include "screens/fonte_dados.h"
#include "screens/form_evento_screen.h"
#include "screens/home_screen.h"
#include "screens/lista_eventos_screen.h"
#include "screens/login_screen.h"
#include "screens/relogio.h"
#include "support/test_server.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The server is started with this address as its master email, and the test expects the account
// created with it to reach the home screen's administrator state.
const QString emailDono = u"dono@tarvela.test"_s;
const QString emailColab = u"colab@tarvela.test"_s;
const QString senha = u"senha-forte-123"_s;

// Returns the names of the events the list currently holds, in the list's order; it is empty until
// the list has loaded.
QStringList nomes(ListaEventosScreen &lista)
{
    QStringList r;
    for (const Evento &e : lista.eventos()->eventos())
        r.append(e.nome());
    return r;
}

// Returns the first event whose name matches exactly, or nullopt when none does; the waits below
// poll it until a change arrives.
std::optional<Evento> porNome(ListaEventosScreen &lista, const QString &nome)
{
    for (const Evento &e : lista.eventos()->eventos())
        if (e.nome() == nome)
            return e;
    return std::nullopt;
}

} // namespace

// Runs every test against one TestServer started in initTestCase, and gives each client its own
// subfolder of one temporary directory so their sessions stay apart.
class TstTelasServidor : public QObject
{
    Q_OBJECT

    TestServer _servidor{TestServer::Options{.masterEmail = emailDono}};
    QTemporaryDir _pasta;

    // One installation of the application: its own client, session folder and screens' data.
    struct Cliente
    {
        std::unique_ptr<BackendClient> backend;
        std::unique_ptr<FonteDadosBackend> fonte;
    };

    // Opens a BackendClient on the test server through a coroutine and blocks on a local event
    // loop until it is ready, then builds the screens' data source over it.
    std::unique_ptr<Cliente> abrir(const QString &subpasta)
    {
        BackendOptions opcoes;
        // With the keychain off, the session is kept only in the client's own session folder, so
        // "dono", "colab" and "outro" act as separate installations.
        opcoes.useKeychain = false;
        opcoes.sessionFolder = _pasta.filePath(subpasta);
        auto cliente = std::make_unique<Cliente>();
        QEventLoop laco;
        [](TstTelasServidor *self, Cliente *c, BackendOptions opcoes, QEventLoop *laco) -> QCoro::Task<> {
            c->backend = co_await BackendClient::open(self->_servidor.url(),
                                                      QString::fromLatin1(self->_servidor.anonKey()),
                                                      opcoes);
            laco->quit();
        }(this, cliente.get(), opcoes, &laco);
        // The coroutine runs until its first suspension. If it finished without suspending, quit
        // was called before exec, so exec is skipped to avoid waiting on a loop that nothing will
        // stop.
        if (!cliente->backend)
            laco.exec();
        cliente->fonte = std::make_unique<FonteDadosBackend>(*cliente->backend);
        return cliente;
    }

    // Signs in (or creates the account) through the login screen, as a user would.
    bool entrarPelaTela(Cliente &cliente, const QString &email, const QString &nome, bool criar)
    {
        LoginScreen login(*cliente.fonte);
        QSignalSpy avisos(&login, &LoginScreen::aviso);
        if (criar) {
            login.alternarModo();
            login.setNome(nome);
        }
        // The padding around the address lets sign-in succeed only if the screen trims it first.
        login.setEmail(u"  "_s + email + u" "_s);
        login.setSenha(senha);
        login.entrar();
        // Waits up to 20 s for both a session and an idle screen. Success further requires that no
        // warning was emitted along the way.
        if (!QTest::qWaitFor([&] { return cliente.backend->auth().currentSession().has_value() && !login.ocupado(); }, 20000)) {
            qWarning() << "sem sessão; avisos:" << avisos;
            return false;
        }
        return avisos.isEmpty();
    }

    Perfil perfilPelaHome(Cliente &cliente, HomeScreen::Estado esperado)
    {
        HomeScreen home(*cliente.fonte);
        // A wrong final state only logs a warning. The caller's checks on the returned profile
        // decide whether the test fails.
        if (!QTest::qWaitFor([&] { return home.estado() != HomeScreen::Estado::Carregando; }, 20000)
            || home.estado() != esperado)
            qWarning() << "home:" << home.estado() << home.textoFalha();
        // Without a profile, an empty Perfil is returned, so the caller's QVERIFY fails instead of
        // the test dereferencing nothing.
        return home.perfil().value_or(Perfil());
    }

    bool salvarPeloFormulario(Cliente &cliente, std::optional<Evento> evento, const QString &nome,
                              std::optional<QString> coordenador)
    {
        Relogio relogio;
        FormEventoScreen form(*cliente.fonte, relogio, std::move(evento));
        QSignalSpy fechamentos(&form, &FormEventoScreen::fechar);
        QSignalSpy avisos(&form, &FormEventoScreen::aviso);
        form.setNome(nome);
        // An edited event keeps its place; only an empty field gets one typed.
        if (form.local().isEmpty())
            form.digitarLocal(u"Praça da Sé"_s);
        form.setQtd(u"4"_s);
        // The profile list arrives before the coordinator is picked.
        if (coordenador) {
            // The coordinator options are waited on until there are more than one; only then is
            // the requested profile searched for.
            if (!QTest::qWaitFor([&] { return form.opcoesCoordenador().size() > 1; }, 20000))
                return false;
            const QVariantList opcoes = form.opcoesCoordenador();
            // Matches on the option's "valor", compared with the profile id. If nothing matches,
            // the coordinator is left as the form set it.
            for (int i = 0; i < opcoes.size(); ++i)
                if (opcoes[i].toMap().value(u"valor"_s).toString() == *coordenador)
                    form.escolherCoordenador(i);
        }
        form.salvar();
        // Stops waiting at a close or a warning, whichever comes first, and counts only a close as
        // a successful save.
        const bool fechou = QTest::qWaitFor([&] { return !fechamentos.isEmpty() || !avisos.isEmpty(); }, 20000)
                            && !fechamentos.isEmpty();
        if (!fechou)
            qWarning() << "formulário:" << avisos;
        return fechou;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_pasta.isValid());
        QVERIFY2(_servidor.start(), qPrintable(_servidor.errorString()));
    }

    void agendaDoInicioAoFim()
    {
        auto dono = abrir(u"dono"_s);
        // A fresh session folder starts with no stored session.
        QVERIFY(!dono->backend->auth().currentSession().has_value());
        QVERIFY(entrarPelaTela(*dono, emailDono, u"Dono"_s, true));
        const Perfil admin = perfilPelaHome(*dono, HomeScreen::Estado::Administrador);
        QVERIFY(admin.ehAdmin());

        auto colab = abrir(u"colab"_s);
        QVERIFY(entrarPelaTela(*colab, emailColab, u"Colab"_s, true));
        const Perfil perfilColab = perfilPelaHome(*colab, HomeScreen::Estado::Colaborador);
        QVERIFY(!perfilColab.id().isEmpty());

        // A second installation of the administrator signs in to the existing account.
        auto outro = abrir(u"outro"_s);
        // With criar false the mode is not switched and no name is set, so this is a plain sign-in
        // to the account made above.
        QVERIFY(entrarPelaTela(*outro, emailDono, QString(), false));

        ListaEventosScreen listaDono(*dono->fonte, admin);
        ListaEventosScreen listaOutro(*outro->fonte, admin);
        ListaEventosScreen listaColab(*colab->fonte, perfilColab);
        QVERIFY(listaDono.podeCriar());
        QVERIFY(!listaColab.podeCriar());
        QCOMPARE(listaColab.titulo(), u"Meus eventos"_s);
        // Vazio shows the first load finished on a server with no events yet.
        QVERIFY(QTest::qWaitFor([&] { return listaOutro.estado() == ListaEventosScreen::Estado::Vazio; }, 20000));
        QVERIFY(QTest::qWaitFor([&] { return listaColab.estado() == ListaEventosScreen::Estado::Vazio; }, 20000));

        // Created on one client, seen live on the other; the collaborator sees only his own.
        QVERIFY(salvarPeloFormulario(*dono, std::nullopt, u"Festa do colaborador"_s, perfilColab.id()));
        QVERIFY(salvarPeloFormulario(*dono, std::nullopt, u"Festa de outro"_s, std::nullopt));
        // listaOutro belongs to a client that saved nothing, so seeing two events there shows the
        // creations arrived live.
        QVERIFY(QTest::qWaitFor([&] { return nomes(listaOutro).size() == 2; }, 20000));
        // The collaborator's list filters to the event he coordinates. "Festa de outro" must never
        // appear in it.
        QVERIFY(QTest::qWaitFor([&] { return nomes(listaColab) == QStringList{u"Festa do colaborador"_s}; }, 20000));
        QCOMPARE(listaColab.estado(), ListaEventosScreen::Estado::Lista);

        // Edited through the form: the other client's row follows.
        const std::optional<Evento> festa = porNome(listaDono, u"Festa de outro"_s);
        QVERIFY(festa);
        QVERIFY(salvarPeloFormulario(*dono, festa, u"Festa renomeada"_s, std::nullopt));
        QVERIFY(QTest::qWaitFor([&] { return porNome(listaOutro, u"Festa renomeada"_s).has_value(); }, 20000));
        // The same id shows that the save edited the event rather than adding a new one.
        QCOMPARE(porNome(listaOutro, u"Festa renomeada"_s)->id(), festa->id());

        // Deleted from the detail screen after confirmation: gone from every list.
        EventoDetalheScreen detalhe(*dono->fonte, *porNome(listaDono, u"Festa renomeada"_s), admin);
        QSignalSpy fechamentos(&detalhe, &EventoDetalheScreen::fechar);
        // Deleting takes two steps, asking and then confirming; the detail screen closes once the
        // deletion is done.
        detalhe.acao(u"excluir"_s);
        detalhe.confirmarExclusao(true);
        QVERIFY(QTest::qWaitFor([&] { return !fechamentos.isEmpty(); }, 20000));
        // After the deletion, only the collaborator's event is left on the other client.
        QVERIFY(QTest::qWaitFor([&] { return nomes(listaOutro) == QStringList{u"Festa do colaborador"_s}; }, 20000));

        // The collaborator's detail names him as coordinator.
        EventoDetalheScreen doColab(*colab->fonte, *porNome(listaColab, u"Festa do colaborador"_s), perfilColab);
        // The coordinator's name is only fetched when asked for, so it is requested before waiting
        // on it.
        doColab.carregarCoordenador();
        QVERIFY(QTest::qWaitFor([&] { return doColab.nomeCoordenador() == u"Colab"_s; }, 20000));
    }

    void senhaErradaMostraAMensagemDoServidor()
    {
        auto cliente = abrir(u"errada"_s);
        LoginScreen login(*cliente->fonte);
        QSignalSpy avisos(&login, &LoginScreen::aviso);
        login.setEmail(u"ninguem@tarvela.test"_s);
        login.setSenha(u"senha-errada"_s);
        login.entrar();
        QVERIFY(QTest::qWaitFor([&] { return !avisos.isEmpty(); }, 20000));
        // The first argument of the first warning carries the message, which must not be empty.
        QVERIFY(!avisos[0][0].toString().isEmpty());
        QVERIFY(!login.ocupado());
        // A failed sign-in leaves the screen idle and creates no session.
        QVERIFY(!cliente->backend->auth().currentSession().has_value());
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstTelasServidor)
#include "tst_telas_servidor.moc"
