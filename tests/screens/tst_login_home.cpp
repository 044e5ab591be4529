// The login screen's checks and messages in both modes, and the home screen's profile states,
// sections and navigation by width.

#include "falsos.h"

#include "backend/errors.h"
#include "screens/home_screen.h"
#include "screens/login_screen.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs LoginScreen and HomeScreen over FonteFalsa, whose recorded calls (chamadas) each test
// answers with responder or fails with falhar by hand, so the test decides when and how each
// request ends.
class TstLoginHome : public QObject
{
    Q_OBJECT

private slots:
    void login_checks_data();
    void login_checks();
    void login_busyWhileRequestRuns_data();
    void login_busyWhileRequestRuns();
    void login_accountAwaitingConfirmation();
    void login_accountWithSessionShowsNothing();
    void login_otherFailureClearsBusySilently();
    void login_screenGoneDuringRequest();
    void login_flippingKeepsFields();

    void home_roleDecidesView_data();
    void home_roleDecidesView();
    void home_profileFailure();
    void home_barOrRail_data();
    void home_barOrRail();
    void home_resizeKeepsSection();
    void home_screenGoneBeforeProfile();
};

// Each row gives the mode, the three fields, the expected message (empty means none), and the
// expected operation with its arguments (empty means no request). The minimum password length
// depends on the mode. For example, "1234567" passes when signing in but fails when creating,
// whose message asks for 8.
void TstLoginHome::login_checks_data()
{
    QTest::addColumn<bool>("criando");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("senha");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("aviso");
    QTest::addColumn<QString>("operacao");
    QTest::addColumn<QVariantList>("argumentos");

    // The e-mail is checked before the password, which is too short here as well.
    QTest::newRow("e-mail without dot") << false << u"ana@site"_s << u"123"_s << QString()
                                        << u"Digite um e-mail válido."_s << QString() << QVariantList();
    // This row is in creating mode with a valid-length password and a name, so only the missing at
    // sign can produce the message.
    QTest::newRow("e-mail without at") << true << u"ana.site.com"_s << u"12345678"_s << u"Ana"_s
                                       << u"Digite um e-mail válido."_s << QString() << QVariantList();
    // The blanks around the e-mail must be gone both for the check and in the arguments sent to
    // entrar.
    QTest::newRow("e-mail trimmed before check and sending")
        << false << u"  ana@site.com  "_s << u"123456"_s << QString() << QString() << u"entrar"_s
        << QVariantList{u"ana@site.com"_s, u"123456"_s};
    QTest::newRow("7 characters sign in") << false << u"ana@site.com"_s << u"1234567"_s << QString()
                                          << QString() << u"entrar"_s
                                          << QVariantList{u"ana@site.com"_s, u"1234567"_s};
    QTest::newRow("5 characters sign in")
        << false << u"ana@site.com"_s << u"12345"_s << QString()
        << u"A senha precisa ter pelo menos 6 caracteres."_s << QString() << QVariantList();
    QTest::newRow("7 characters creating")
        << true << u"ana@site.com"_s << u"1234567"_s << u"Ana"_s
        << u"A senha precisa ter pelo menos 8 caracteres."_s << QString() << QVariantList();
    // Six spaces pass the 6-character minimum: blanks count toward the length, and the password
    // goes out exactly as typed.
    QTest::newRow("password of spaces counts them")
        << false << u"ana@site.com"_s << u"      "_s << QString() << QString() << u"entrar"_s
        << QVariantList{u"ana@site.com"_s, u"      "_s};
    QTest::newRow("password not trimmed")
        << false << u"ana@site.com"_s << u" 1234 "_s << QString() << QString() << u"entrar"_s
        << QVariantList{u"ana@site.com"_s, u" 1234 "_s};
    // E-mail and password are valid here, so the name check is the one that speaks. A blank-only
    // name counts as empty, as the next row shows.
    QTest::newRow("empty name creating") << true << u"ana@site.com"_s << u"12345678"_s << QString()
                                         << u"Digite seu nome para criar a conta."_s << QString()
                                         << QVariantList();
    QTest::newRow("blank name creating") << true << u"ana@site.com"_s << u"12345678"_s << u"   "_s
                                         << u"Digite seu nome para criar a conta."_s << QString()
                                         << QVariantList();
    // criarConta receives its arguments in the order e-mail, password, name, with the e-mail and
    // name trimmed and the password untouched.
    QTest::newRow("creating sends trimmed name and e-mail")
        << true << u" ana@site.com"_s << u"12345678"_s << u"  Ana Lima "_s << QString()
        << u"criarConta"_s << QVariantList{u"ana@site.com"_s, u"12345678"_s, u"Ana Lima"_s};
}

// Fills the screen in the row's mode, presses the action once, then checks the message, the single
// recorded call and the busy flag.
void TstLoginHome::login_checks()
{
    QFETCH(bool, criando);
    QFETCH(QString, email);
    QFETCH(QString, senha);
    QFETCH(QString, nome);
    QFETCH(QString, aviso);
    QFETCH(QString, operacao);
    QFETCH(QVariantList, argumentos);

    FonteFalsa fonte;
    LoginScreen tela(fonte);
    QSignalSpy avisos(&tela, &LoginScreen::aviso);
    // The mode is switched before the fields are set. Switching keeps field values (see
    // login_flippingKeepsFields), so the order only matters for which checks apply.
    if (criando)
        tela.alternarModo();
    tela.setEmail(email);
    tela.setSenha(senha);
    tela.setNome(nome);
    tela.entrar();

    if (aviso.isEmpty())
        QCOMPARE(avisos.size(), 0);
    else
        QCOMPARE(avisos.value(0).value(0).toString(), aviso);
    if (operacao.isEmpty()) {
        QVERIFY(fonte.chamadas.isEmpty());
        QVERIFY(!tela.ocupado());
    } else {
        QCOMPARE(fonte.chamadas.size(), 1);
        QCOMPARE(fonte.chamadas[0]->operacao, operacao);
        QCOMPARE(fonte.chamadas[0]->argumentos, argumentos);
        QVERIFY(tela.ocupado());
    }
}

void TstLoginHome::login_busyWhileRequestRuns_data()
{
    QTest::addColumn<bool>("falha");
    QTest::newRow("refused") << true;
    QTest::newRow("accepted") << false;
}

// Runs one sign-in to its end, either refused with an AuthError or accepted. In both cases it
// checks that nothing can be started while the request runs.
void TstLoginHome::login_busyWhileRequestRuns()
{
    QFETCH(bool, falha);
    FonteFalsa fonte;
    LoginScreen tela(fonte);
    QSignalSpy avisos(&tela, &LoginScreen::aviso);
    tela.setEmail(u"ana@site.com"_s);
    tela.setSenha(u"segredo1"_s);
    tela.entrar();
    QVERIFY(tela.ocupado());

    // Both buttons are disabled: neither a second request nor a mode change happens.
    tela.entrar();
    tela.alternarModo();
    // Still exactly one recorded call, and the mode is still sign-in despite the alternarModo
    // above.
    QCOMPARE(fonte.chamadas.size(), 1);
    QVERIFY(!tela.criando());

    // The AuthError's message is what the screen must show, verbatim.
    if (falha)
        fonte.chamadas[0]->falhar(AuthError(u"Invalid login credentials"_s, u"invalid_credentials"_s, 400));
    else
        fonte.chamadas[0]->responder();
    // Busy is cleared on both outcomes. Only the refusal produces a message.
    QVERIFY(!tela.ocupado());
    if (falha) {
        QCOMPARE(avisos.size(), 1);
        QCOMPARE(avisos[0][0].toString(), u"Invalid login credentials"_s);
    } else {
        QCOMPARE(avisos.size(), 0);
    }
}

// Creating an account answered with false produces the confirmation message, which embeds the
// trimmed e-mail.
void TstLoginHome::login_accountAwaitingConfirmation()
{
    FonteFalsa fonte;
    LoginScreen tela(fonte);
    QSignalSpy avisos(&tela, &LoginScreen::aviso);
    tela.alternarModo();
    tela.setNome(u"Ana"_s);
    tela.setEmail(u" ana@site.com "_s);
    tela.setSenha(u"segredo12"_s);
    tela.entrar();
    // ultima returns the most recent recorded call with that operation name.
    fonte.ultima(u"criarConta"_s)->responder(false);

    QCOMPARE(avisos.size(), 1);
    QCOMPARE(avisos[0][0].toString(),
             u"Conta criada! Confirme pelo link enviado para ana@site.com e depois toque em Entrar."_s);
    // Still creating, with its fields, ready for the switch to sign-in.
    QVERIFY(tela.criando());
    QVERIFY(!tela.ocupado());
    QCOMPARE(tela.nome(), u"Ana"_s);
    QCOMPARE(tela.senha(), u"segredo12"_s);
}

// Creating an account answered with true ends silently and clears busy.
void TstLoginHome::login_accountWithSessionShowsNothing()
{
    FonteFalsa fonte;
    LoginScreen tela(fonte);
    QSignalSpy avisos(&tela, &LoginScreen::aviso);
    tela.alternarModo();
    tela.setNome(u"Ana"_s);
    tela.setEmail(u"ana@site.com"_s);
    tela.setSenha(u"segredo12"_s);
    tela.entrar();
    fonte.ultima(u"criarConta"_s)->responder(true);
    QCOMPARE(avisos.size(), 0);
    QVERIFY(!tela.ocupado());
}

// A failure that is not an AuthError (here std::runtime_error) clears busy but shows no message.
void TstLoginHome::login_otherFailureClearsBusySilently()
{
    FonteFalsa fonte;
    LoginScreen tela(fonte);
    QSignalSpy avisos(&tela, &LoginScreen::aviso);
    tela.setEmail(u"ana@site.com"_s);
    tela.setSenha(u"segredo1"_s);
    tela.entrar();
    fonte.chamadas[0]->falhar(std::runtime_error("falha inesperada"));
    QVERIFY(!tela.ocupado());
    QCOMPARE(avisos.size(), 0);
}

// The failure arrives after the screen is deleted. The test passes when this neither crashes nor
// produces a message.
void TstLoginHome::login_screenGoneDuringRequest()
{
    FonteFalsa fonte;
    auto *tela = new LoginScreen(fonte);
    int avisos = 0;
    // The counter lives on the stack and is checked after the delete.
    connect(tela, &LoginScreen::aviso, this, [&] { ++avisos; });
    tela->setEmail(u"ana@site.com"_s);
    tela->setSenha(u"segredo1"_s);
    tela->entrar();
    // The gate removes the screen before the answer is read.
    delete tela;
    fonte.chamadas[0]->falhar(AuthError(u"Invalid login credentials"_s, {}, 400));
    QCOMPARE(avisos, 0);
}

// Checks the texts of both modes, and that e-mail, password and name survive two mode switches in
// a row.
void TstLoginHome::login_flippingKeepsFields()
{
    FonteFalsa fonte;
    LoginScreen tela(fonte);
    QCOMPARE(tela.textoAcao(), u"Entrar"_s);
    QCOMPARE(tela.textoAlternar(), u"Não tenho conta: criar conta"_s);
    tela.setEmail(u"ana@site.com"_s);
    tela.setSenha(u"abc"_s);
    tela.alternarModo();
    QVERIFY(tela.criando());
    QCOMPARE(tela.textoAcao(), u"Criar conta"_s);
    QCOMPARE(tela.textoAlternar(), u"Já tenho conta: entrar"_s);
    tela.setNome(u"Ana"_s);
    tela.alternarModo();
    QCOMPARE(tela.email(), u"ana@site.com"_s);
    QCOMPARE(tela.senha(), u"abc"_s);
    QCOMPARE(tela.nome(), u"Ana"_s);
}

// The role decides the view, except for the master e-mail. That address is compared ignoring case,
// but not trimmed.
void TstLoginHome::home_roleDecidesView_data()
{
    QTest::addColumn<QString>("papel");
    QTest::addColumn<QString>("email");
    QTest::addColumn<HomeScreen::Estado>("estado");
    // The master e-mail of this test's environment is mestre@tarvela.test.
    QTest::newRow("collaborator") << u"colaborador"_s << u"ana@site.com"_s
                                  << HomeScreen::Estado::Colaborador;
    QTest::newRow("administrator") << u"admin"_s << u"ana@site.com"_s
                                   << HomeScreen::Estado::Administrador;
    // Different letter case still matches the master address, so this profile gets the
    // administrator view despite its collaborator role.
    QTest::newRow("master with collaborator role")
        << u"colaborador"_s << u"Mestre@Tarvela.test"_s << HomeScreen::Estado::Administrador;
    // A leading blank stops the match, so the collaborator role stands.
    QTest::newRow("master's address with a blank")
        << u"colaborador"_s << u" mestre@tarvela.test"_s << HomeScreen::Estado::Colaborador;
}

// Construction alone must ask for the profile once and show Carregando. The answer then sets the
// state from the row.
void TstLoginHome::home_roleDecidesView()
{
    QFETCH(QString, papel);
    QFETCH(QString, email);
    QFETCH(HomeScreen::Estado, estado);

    FonteFalsa fonte;
    HomeScreen tela(fonte);
    QCOMPARE(tela.estado(), HomeScreen::Estado::Carregando);
    QCOMPARE(fonte.de(u"meuPerfil"_s).size(), 1);
    fonte.ultima(u"meuPerfil"_s)->responder(QVariant::fromValue(Perfil(u"p1"_s, u"Ana"_s, email, papel)));
    QCOMPARE(tela.estado(), estado);
    QCOMPARE(tela.perfil()->id(), u"p1"_s);
    // Read once per home screen.
    tela.selecionar(3);
    // Still one meuPerfil call after changing section.
    QCOMPARE(fonte.de(u"meuPerfil"_s).size(), 1);
}

// A failed profile read shows a fixed line, a newline, and then the RequestError's message (its
// second argument). Signing out still reaches the source, counted in fonte.saidas.
void TstLoginHome::home_profileFailure()
{
    FonteFalsa fonte;
    HomeScreen tela(fonte);
    fonte.ultima(u"meuPerfil"_s)->falhar(RequestError(u"PGRST116"_s, u"JSON object requested, multiple (or no) rows returned"_s, {}, {}, 406));
    QCOMPARE(tela.estado(), HomeScreen::Estado::Falha);
    QCOMPARE(tela.textoFalha(), u"Não foi possível carregar seu perfil.\nJSON object requested, multiple (or no) rows returned"_s);
    tela.sair();
    QCOMPARE(fonte.saidas, 1);
}

// The rail starts at 720 exactly. 719.5 still gets the bar, so the width is not rounded before the
// comparison.
void TstLoginHome::home_barOrRail_data()
{
    QTest::addColumn<qreal>("largura");
    QTest::addColumn<bool>("trilho");
    QTest::newRow("719") << 719.0 << false;
    QTest::newRow("719.5") << 719.5 << false;
    QTest::newRow("720") << 720.0 << true;
    QTest::newRow("721") << 721.0 << true;
}

void TstLoginHome::home_barOrRail()
{
    QFETCH(qreal, largura);
    QFETCH(bool, trilho);
    FonteFalsa fonte;
    HomeScreen tela(fonte);
    tela.setLargura(largura);
    QCOMPARE(tela.usaTrilho(), trilho);
}

// The section chosen with the bar at 700 survives the switch to the rail at 800. Only out-of-range
// indexes such as 5 and -1 are dropped.
void TstLoginHome::home_resizeKeepsSection()
{
    FonteFalsa fonte;
    HomeScreen tela(fonte);
    fonte.ultima(u"meuPerfil"_s)->responder(QVariant::fromValue(Perfil(u"p1"_s, {}, {}, u"admin"_s)));
    tela.setLargura(700);
    tela.selecionar(2);
    tela.setLargura(800);
    QVERIFY(tela.usaTrilho());
    QCOMPARE(tela.secao(), 2);
    // Out of range choices are ignored.
    tela.selecionar(5);
    tela.selecionar(-1);
    QCOMPARE(tela.secao(), 2);
}

// The profile answer arrives after the screen is deleted. The test passes when this does not
// crash.
void TstLoginHome::home_screenGoneBeforeProfile()
{
    FonteFalsa fonte;
    auto *tela = new HomeScreen(fonte);
    delete tela;
    fonte.ultima(u"meuPerfil"_s)->responder(QVariant::fromValue(Perfil(u"p1"_s, {}, {}, u"admin"_s)));
}

QTEST_GUILESS_MAIN(TstLoginHome)
#include "tst_login_home.moc"
