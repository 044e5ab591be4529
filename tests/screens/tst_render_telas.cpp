// Renders every screen view for real (QML engine, Material style, the UI kit's fonts and
// scheme) in the light and the dark theme at a narrow and a wide window, with scripted data,
// some after real clicks that must open a sheet, a menu or a message. Fails when a render is
// blank, when a text falls outside the window or its box, or when QML reports any warning.

#include "falsos.h"

#include "backend/errors.h"
#include "tema.h"
#include "ui/preparar_interface.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Warnings and critical messages from Qt and QML, gathered during one render. renderizar clears
// them before building the view and fails if any remain.
QStringList g_avisos;
// The handler that was installed before, so collected messages are still printed as usual.
QtMessageHandler g_anterior = nullptr;

// Keeps warnings and critical messages, then hands every message on to the previous handler when
// there is one.
void coletarAvisos(QtMsgType tipo, const QMessageLogContext &ctx, const QString &msg)
{
    if (tipo == QtWarningMsg || tipo == QtCriticalMsg)
        g_avisos << msg;
    if (g_anterior)
        g_anterior(tipo, ctx, msg);
}

// An item counts as shown only if it and all its ancestors are visible and the product of their
// opacities exceeds 0.01. For example, 0.1 × 0.05 = 0.005 counts as hidden.
bool visivelDeFato(const QQuickItem *item)
{
    qreal opacidade = 1;
    for (const QQuickItem *i = item; i; i = i->parentItem()) {
        if (!i->isVisible())
            return false;
        opacidade *= i->opacity();
    }
    return opacidade > 0.01;
}

// Any clipping ancestor, such as a scrolling area, exempts the text from the window bounds check
// below.
bool recortadoPorAncestral(const QQuickItem *item)
{
    for (const QQuickItem *p = item->parentItem(); p; p = p->parentItem())
        if (p->clip())
            return true;
    return false;
}

// Every visible text lies inside the window (or inside a scrolling area that clips it) and
// inside its own box, unless it elides on purpose.
void verificarTextos(QQuickItem *item, const QRectF &janela, QStringList &problemas)
{
    // Children are visited first, so every text in the tree is checked. Hidden subtrees are
    // skipped later through visivelDeFato, which walks the ancestors.
    const auto filhos = item->childItems();
    for (QQuickItem *filho : filhos)
        verificarTextos(filho, janela, problemas);
    // Only items whose C++ class name starts with QQuickText are inspected. Other items are only
    // descended into.
    if (!QByteArray(item->metaObject()->className()).startsWith("QQuickText")
        || !visivelDeFato(item))
        return;
    const QString texto = item->property("text").toString();
    if (texto.isEmpty())
        return;
    // Converts the box to scene coordinates so it can be compared with the window rectangle.
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // A half-pixel margin absorbs fractional layout. For example, a text ending at x = 400.3 in a
    // 400-wide window passes.
    if (!recortadoPorAncestral(item) && !janela.adjusted(-0.5, -0.5, 0.5, 0.5).contains(r))
        problemas << u"texto fora da janela: \"%1\" em %2,%3 %4×%5"_s.arg(texto)
                         .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    // A nonzero elide means the text is allowed to overflow its box.
    const bool elide = item->property("elide").toInt() != 0;
    // A one-pixel tolerance applies. Items with zero width are skipped, since their content width
    // would always exceed it.
    if (!elide && item->width() > 0 && item->property("contentWidth").toReal() > item->width() + 1)
        problemas << u"texto maior que a sua caixa: \"%1\""_s.arg(texto);
}

// Depth-first, checking the item itself before its children in order. Returns the first match, or
// null when nothing matches.
QQuickItem *itemPorNome(QQuickItem *item, const QString &nome)
{
    if (item->objectName() == nome)
        return item;
    const auto filhos = item->childItems();
    for (QQuickItem *filho : filhos)
        if (QQuickItem *achado = itemPorNome(filho, nome))
            return achado;
    return nullptr;
}

// Samples every third pixel in both directions. It stops once 17 colours are seen, because the
// caller only needs to know whether there are more than two.
int coresDistintas(const QImage &imagem)
{
    QSet<QRgb> cores;
    for (int y = 0; y < imagem.height(); y += 3)
        for (int x = 0; x < imagem.width(); x += 3) {
            cores.insert(imagem.pixel(x, y));
            if (cores.size() > 16)
                return int(cores.size());
        }
    return int(cores.size());
}

// Builds a local time on a fixed month, so the clock, the events and the pictures stay the same
// from run to run.
QDateTime local(int dia, int hora, int minuto = 0)
{
    return QDateTime(QDate(2025, 6, dia), QTime(hora, minuto));
}

} // namespace

class TstRenderTelas : public QObject
{
    Q_OBJECT

private slots:
    // Prepares the interface once and installs the message collector for all renders.
    void initTestCase();
    void render_data();
    void render();

    // The event form, the place search and the event detail in the states users meet.
    void renderEventos_data();
    void renderEventos();

private:
    using Acao = std::function<void(QQuickView &, FonteFalsa &, RelogioFalso &)>;
    // Shows `tela` over the scripted source (its events: "lista", "vazia", "espera" or
    // "falha"), runs `acao` on it, makes the clicks of `passos`, saves the picture and checks it.
    void renderizar(const QString &tela, const QString &papel, const QString &eventos,
                    const QStringList &passos, bool escuro, int largura, const Acao &acao = {});
    // Returns the Estilo QML singleton for an engine, or null when the bridge component fails to
    // build.
    static QObject *estilo(QQmlEngine *engine);

    // Holds tela.qml, which each render overwrites.
    QTemporaryDir _pasta;
};

void TstRenderTelas::initTestCase()
{
    // Fonts (text and icons), pt_BR and the Material style, as the application starts.
    QVERIFY(prepararInterface());
    QVERIFY(_pasta.isValid());
    // Installed once for the whole run. The previous handler is kept for chaining.
    g_anterior = qInstallMessageHandler(coletarAvisos);
}

QObject *TstRenderTelas::estilo(QQmlEngine *engine)
{
    // A QML-file singleton is reached through QML itself; the bridge lives with the engine.
    QQmlComponent ponte(engine);
    // The bridge exposes the singleton as a property that C++ can read.
    ponte.setData("import QtQml\nimport Tarvela\nQtObject { property QtObject estilo: Estilo }", QUrl());
    QObject *objeto = ponte.create();
    for (const auto &e : ponte.errors())
        qWarning() << e.toString();
    if (!objeto)
        return nullptr;
    // Parented to the engine, so the bridge is freed together with the view's engine.
    objeto->setParent(engine);
    return objeto->property("estilo").value<QObject *>();
}

void TstRenderTelas::render_data()
{
    QTest::addColumn<QString>("tela");
    QTest::addColumn<QString>("papel");
    QTest::addColumn<QString>("eventos");
    // Clicks made once the screen is up, in order: the object name of the control, then
    // after ">" the object name of the popup that the click must open.
    QTest::addColumn<QStringList>("passos");
    QTest::addColumn<bool>("escuro");
    QTest::addColumn<int>("largura");

    const QString home = u"HomeScreen { anchors.fill: parent }"_s;
    const QString login = u"LoginScreen { anchors.fill: parent }"_s;
    const QString detalhe = u"StackView { anchors.fill: parent; initialItem: EventoDetalheScreen { evento: fixtureEvento; perfil: fixturePerfil } }"_s;
    // Each entry is a name, the QML placed inside the Pane, the profile role, the event list mode
    // and the click steps. The role "falha" makes the profile read fail instead of naming a role.
    const QList<std::tuple<const char *, QString, QString, QString, QStringList>> telas = {
        {"login", login, QString(), u"vazia"_s, {}},
        {"login, creating an account", login, QString(), u"vazia"_s, {u"botaoAlternar"_s}},
        {"login, message", login, QString(), u"vazia"_s, {u"botaoEntrar>avisoLogin"_s}},
        {"home admin", home, u"admin"_s, u"lista"_s, {}},
        {"home admin, no events", home, u"admin"_s, u"vazia"_s, {}},
        {"home collaborator, no events", home, u"colaborador"_s, u"vazia"_s, {}},
        {"home failure", home, u"falha"_s, u"vazia"_s, {}},
        {"agenda, loading", home, u"colaborador"_s, u"espera"_s, {}},
        {"agenda, stream error", home, u"admin"_s, u"falha"_s, {}},
        {"agenda, sync sheet", home, u"colaborador"_s, u"lista"_s,
         {u"botaoSincronizar>folhaSincronizacao"_s}},
        {"agenda, link copied", home, u"admin"_s, u"lista"_s,
         {u"botaoSincronizar>folhaSincronizacao"_s, u"botaoCopiarLink>avisoAgenda"_s}},
        {"agenda, appearance menu", home, u"admin"_s, u"lista"_s,
         {u"botaoAparencia>menuAparencia"_s}},
        {"new event form",
         u"StackView { anchors.fill: parent; initialItem: FormEventoScreen {} }"_s, u"admin"_s,
         u"vazia"_s, {}},
        {"event detail, administrator", detalhe, u"admin"_s, u"vazia"_s, {}},
        {"event detail, collaborator", detalhe, u"colaborador"_s, u"vazia"_s, {}},
    };
    // 15 screens × 2 themes × 2 widths gives 60 rows. A tag such as "login, dark, 400" also
    // becomes the picture's file name.
    for (const auto &[nome, qml, papel, eventos, passos] : telas)
        for (bool escuro : {false, true})
            for (int largura : {400, 1024})
                QTest::addRow("%s, %s, %d", nome, escuro ? "dark" : "light", largura)
                    << qml << papel << eventos << passos << escuro << largura;
}

void TstRenderTelas::render()
{
    QFETCH(QString, tela);
    QFETCH(QString, papel);
    QFETCH(QString, eventos);
    QFETCH(QStringList, passos);
    QFETCH(bool, escuro);
    QFETCH(int, largura);
    renderizar(tela, papel, eventos, passos, escuro, largura);
}

void TstRenderTelas::renderizar(const QString &tela, const QString &papel, const QString &eventos,
                                const QStringList &passos, bool escuro, int largura,
                                const Acao &acao)
{
    FonteFalsa fonte;
    // The scripted source and clock become the defaults that the QML side reaches. The guard
    // resets both to null on every return, including an early return from a failed QVERIFY.
    FonteDados::definirPadrao(&fonte);
    RelogioFalso relogio(local(14, 14, 35));
    Relogio::definirPadrao(&relogio);
    const auto restaurar = qScopeGuard([] {
        FonteDados::definirPadrao(nullptr);
        Relogio::definirPadrao(nullptr);
    });
    const Perfil perfil(u"p1"_s, u"Ana Lima"_s, u"ana@site.com"_s, papel);
    // An entry in automaticas answers every call of that name as soon as it is made. The lambdas
    // capture papel and perfil by reference, which is valid only while renderizar runs.
    fonte.automaticas.insert(u"meuPerfil"_s, [&](Chamada *c) {
        if (papel == u"falha"_s)
            c->falhar(RequestError(u"PGRST116"_s, u"JSON object requested, multiple (or no) rows returned"_s, {}, {}, 406));
        else
            c->responder(QVariant::fromValue(perfil));
    });
    fonte.automaticas.insert(u"listarPerfis"_s, [&](Chamada *c) {
        c->responder(QVariant::fromValue(QList<Perfil>{perfil, Perfil(u"p2"_s, u"Bia"_s, {}, u"colaborador"_s)}));
    });
    const Evento evento(u"e1"_s, u"Festa junina da escola"_s, u"Praça da Sé"_s, local(14, 20),
                        local(15, 1, 30), 12, u"Levar crachás e rádios"_s, u"p2"_s,
                        u"Praça da Sé, Sé, São Paulo - SP"_s, u"place-1"_s);
    fonte.automaticas.insert(u"tokenAgenda"_s, [](Chamada *c) { c->responder(u"tok123"_s); });
    // For "espera" and "falha", eventosIniciais is not set here.
    if (eventos == u"lista"_s)
        fonte.eventosIniciais = QList<Evento>{
            evento, Evento(u"e2"_s, u"Show"_s, u"Teatro Municipal"_s, local(20, 19), local(20, 23), 4)};
    else if (eventos == u"vazia"_s)
        fonte.eventosIniciais = QList<Evento>{};

    const QString arquivo = _pasta.filePath(u"tela.qml"_s);
    QFile saida(arquivo);
    // Truncate removes any longer content left by the previous render.
    QVERIFY(saida.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The page as the application's root sets it up: the kit's scheme, Qt's own Material
    // controls (menus, progress) on the same one.
    saida.write(uR"(import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tarvela

Pane {
    padding: 0
    font: Estilo.bodyMedium
    background: Rectangle { color: Estilo.surface }
    Material.theme: Estilo.escuro ? Material.Dark : Material.Light
    Material.accent: Estilo.primary
    Material.primary: Estilo.primary
    Material.background: Estilo.surface
    Material.foreground: Estilo.sobreSurface
    %1
}
)"_s.arg(tela).toUtf8());
    saida.close();

    // Cleared before the engine exists, so only this render's messages count.
    g_avisos.clear();
    QQuickView vista;
    // The module as the build lays it out (its qmldir and the library's types).
    vista.engine()->addImportPath(QStringLiteral(TARVELA_QML_DIR));
    QObject *estilo = this->estilo(vista.engine());
    QVERIFY2(estilo, qPrintable(g_avisos.join(u'\n')));
    // The look is fixed per render without storing a choice.
    estilo->setProperty("modo", int(escuro ? Aparencia::Modo::Escuro : Aparencia::Modo::Claro));
    vista.setResizeMode(QQuickView::SizeRootObjectToView);
    vista.engine()->rootContext()->setContextProperty(u"fixtureEvento"_s, QVariant::fromValue(evento));
    vista.engine()->rootContext()->setContextProperty(u"fixturePerfil"_s, QVariant::fromValue(perfil));
    // The height stays 760 in every render and is also the height used for the text bounds check.
    vista.resize(largura, 760);
    vista.setSource(QUrl::fromLocalFile(arquivo));
    QVERIFY2(vista.status() == QQuickView::Ready, qPrintable(g_avisos.join(u'\n')));
    vista.show();
    QVERIFY(QTest::qWaitForWindowExposed(&vista));
    // A short wait lets the first frames and the automatic answers settle before anything is
    // checked.
    QTest::qWait(100);
    if (acao) {
        acao(vista, fonte, relogio);
        // A failed check inside the action only returns from the lambda, so the failure is tested
        // again here before going on.
        if (QTest::currentTestFailed())
            return;
        // Dialogs and menus open with short transitions; let them end.
        QTest::qWait(400);
    }

    // For "falha", every live list that still exists receives a stream failure. Null entries are
    // skipped.
    if (eventos == u"falha"_s)
        for (const auto &vivo : std::as_const(fonte.listasAoVivo))
            if (vivo)
                emit vivo->falha(u"sem conexão com o servidor"_s);
    for (const QString &passo : std::as_const(passos)) {
        // "a>b" clicks a and expects popup b to open. For example,
        // "botaoSincronizar>folhaSincronizacao". A step without ">" is a click only.
        const QString clicar = passo.section(u'>', 0, 0);
        const QString abre = passo.section(u'>', 1);
        QQuickItem *controle = itemPorNome(vista.contentItem(), clicar);
        QVERIFY2(controle, qPrintable(clicar));
        // Clicks the centre of the control, in window coordinates.
        QTest::mouseClick(&vista, Qt::LeftButton, {},
                          controle->mapToScene(QPointF(controle->width() / 2, controle->height() / 2))
                              .toPoint());
        if (abre.isEmpty())
            continue;
        // Items made by repeaters and loaders have no QObject parent: look from the topmost
        // owner of the control.
        QObject *dono = controle;
        while (dono->parent())
            dono = dono->parent();
        QObject *popup = dono->findChild<QObject *>(abre);
        QVERIFY2(popup, qPrintable(abre));
        // Waits for opened to become true, failing after QTRY's default timeout.
        QTRY_VERIFY(popup->property("opened").toBool());
        // Let its opening transition end.
        QTest::qWait(350);
    }
    QTest::qWait(100);

    // The picture is saved before the blank and text checks, so a failing render still leaves a
    // file to inspect.
    const QImage imagem = vista.grabWindow();
    QVERIFY(!imagem.isNull());
    QVERIFY(QDir().mkpath(QStringLiteral(RENDERS_DIR)));
    QVERIFY(imagem.save(QDir(QStringLiteral(RENDERS_DIR)).filePath(QString::fromLatin1(QTest::currentDataTag()) + u".png"_s)));
    // Fewer than three distinct colours in the samples counts as a blank render.
    QVERIFY2(coresDistintas(imagem) > 2, "a tela saiu em branco");

    QStringList problemas;
    // The window's content item also holds the popups (sheet, menus, dialogs).
    verificarTextos(vista.contentItem(), QRectF(0, 0, largura, 760), problemas);
    QVERIFY2(problemas.isEmpty(), qPrintable(problemas.join(u'\n')));
    // Any collected QML warning fails the render, even when the picture looks right.
    QVERIFY2(g_avisos.isEmpty(), qPrintable(g_avisos.join(u'\n')));
}

// ---- Event form, place search and event detail -------------------------------------------

namespace {


// Tries three searches in turn: the root object's QObject children, then the content item's, then
// the visual item tree.
QObject *objetoPorNome(QQuickView &vista, const QString &nome)
{
    // Dialogs and menus live in the window's overlay, outside the screen's own tree.
    if (QObject *achado = vista.rootObject()->findChild<QObject *>(nome))
        return achado;
    if (QObject *achado = vista.contentItem()->findChild<QObject *>(nome))
        return achado;
    return itemPorNome(vista.contentItem(), nome);
}

// Fails when the item is missing or hidden. Because a failed QVERIFY only leaves this helper,
// callers check currentTestFailed afterwards.
void tocar(QQuickView &vista, const QString &nome)
{
    auto *item = qobject_cast<QQuickItem *>(objetoPorNome(vista, nome));
    QVERIFY2(item, qPrintable(nome));
    QVERIFY2(item->isVisible(), qPrintable(nome));
    QTest::mouseClick(&vista, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

} // namespace

// 7 cases × 2 themes × 2 widths gives 28 rows. The action name picks the scripted steps in
// renderEventos.
void TstRenderTelas::renderEventos_data()
{
    QTest::addColumn<QString>("tela");
    QTest::addColumn<QString>("papel");
    QTest::addColumn<QString>("acao");
    QTest::addColumn<bool>("escuro");
    QTest::addColumn<int>("largura");

    // The edit form opens on the fixture event. novo opens an empty form.
    const QString formulario = u"StackView { anchors.fill: parent; initialItem: FormEventoScreen { evento: fixtureEvento } }"_s;
    const QString novo = u"StackView { anchors.fill: parent; initialItem: FormEventoScreen {} }"_s;
    const QString detalhe = u"StackView { anchors.fill: parent; initialItem: EventoDetalheScreen { evento: fixtureEvento; perfil: fixturePerfil } }"_s;
    const QList<std::tuple<const char *, QString, QString, QString>> casos = {
        {"edit form", formulario, u"admin"_s, QString()},
        {"form with errors", novo, u"admin"_s, u"erros"_s},
        {"place search with results", formulario, u"admin"_s, u"sugestoes"_s},
        {"place search not configured", formulario, u"admin"_s, u"naoConfigurada"_s},
        {"place search loading", formulario, u"admin"_s, u"carregando"_s},
        {"event detail menu", detalhe, u"admin"_s, u"menu"_s},
        {"delete confirmation", detalhe, u"admin"_s, u"excluir"_s},
    };
    for (const auto &[nome, qml, papel, acao] : casos)
        for (bool escuro : {false, true})
            for (int largura : {400, 1024})
                QTest::addRow("%s, %s, %d", nome, escuro ? "dark" : "light", largura)
                    << qml << papel << acao << escuro << largura;
}

void TstRenderTelas::renderEventos()
{
    QFETCH(QString, tela);
    QFETCH(QString, papel);
    QFETCH(QString, acao);
    QFETCH(bool, escuro);
    QFETCH(int, largura);

    // With no action, passo stays empty and renderizar skips the action step.
    Acao passo;
    if (acao == u"erros"_s) {
        // Puts a blank name and a quantity of "0" straight into the form's logic object, then
        // calls salvar. The render then shows the field errors.
        passo = [](QQuickView &vista, FonteFalsa &, RelogioFalso &) {
            QObject *logica = objetoPorNome(vista, u"logica"_s);
            QVERIFY(logica);
            logica->setProperty("nome", u"   "_s);
            logica->setProperty("qtd", u"0"_s);
            QVERIFY(QMetaObject::invokeMethod(logica, "salvar"));
            QCOMPARE(logica->property("erroNome").toString(), u"Campo obrigatório"_s);
        };
    } else if (acao == u"sugestoes"_s || acao == u"naoConfigurada"_s || acao == u"carregando"_s) {
        // "carregando" leaves the request unanswered. "naoConfigurada" answers with no value.
        // "sugestoes" answers with four places.
        const bool responde = acao != u"carregando"_s;
        const bool configurada = acao == u"sugestoes"_s;
        passo = [responde, configurada](QQuickView &vista, FonteFalsa &fonte, RelogioFalso &relogio) {
            // Without an answer the request stays under way and the field shows it.
            if (responde)
                fonte.automaticas.insert(u"sugerirLocais"_s, [configurada](Chamada *c) {
                    // Answers without a value, which the test treats as the place search not being
                    // configured.
                    if (!configurada)
                        return c->responder();
                    c->responder(QVariant::fromValue(QList<SugestaoLocal>{
                        {u"a"_s, u"Praça da Sé"_s, u"Praça da Sé - Sé, São Paulo - SP, Brasil"_s},
                        {u"b"_s, u"Catedral da Sé"_s, u"Praça da Sé - Centro Histórico de São Paulo, São Paulo - SP, 01001-000, Brasil"_s},
                        {u"c"_s, u"Estação Sé"_s, u"Sé, São Paulo - SP"_s},
                        {u"d"_s, u"Praça da Sé"_s, u"Salvador - BA, Brasil"_s}}));
                });
            tocar(vista, u"buscarLocal"_s);
            if (QTest::currentTestFailed())
                return;
            // Moves the scripted clock 400 ms forward. The test then expects the search popup open
            // and exactly one sugerirLocais call.
            relogio.avancar(std::chrono::milliseconds(400));
            QObject *busca = objetoPorNome(vista, u"buscaLocal"_s);
            QVERIFY(busca);
            QTRY_VERIFY(busca->property("opened").toBool());
            // QTRY because the call may only be recorded after pending events run.
            QTRY_COMPARE(fonte.de(u"sugerirLocais"_s).size(), 1);
        };
    } else if (acao == u"menu"_s) {
        passo = [](QQuickView &vista, FonteFalsa &, RelogioFalso &) {
            tocar(vista, u"maisOpcoes"_s);
            QObject *menu = objetoPorNome(vista, u"menuAcoes"_s);
            QVERIFY(menu);
            QTRY_VERIFY(menu->property("opened").toBool());
        };
    } else if (acao == u"excluir"_s) {
        passo = [](QQuickView &vista, FonteFalsa &, RelogioFalso &) {
            tocar(vista, u"maisOpcoes"_s);
            QObject *menu = objetoPorNome(vista, u"menuAcoes"_s);
            QVERIFY(menu);
            QTRY_VERIFY(menu->property("opened").toBool());
            // Lets the menu's opening transition end before clicking an entry inside it.
            QTest::qWait(300);
            // The entry named opcao2 must open the delete confirmation, whose title is checked
            // below.
            tocar(vista, u"opcao2"_s);
            if (QTest::currentTestFailed())
                return;
            QObject *confirmacao = objetoPorNome(vista, u"confirmacaoExclusao"_s);
            QVERIFY(confirmacao);
            QTRY_VERIFY(confirmacao->property("opened").toBool());
            QCOMPARE(confirmacao->property("title").toString(), u"Excluir evento?"_s);
        };
    }
    // These renders always use an empty event list and no click steps. Any interaction comes from
    // passo.
    renderizar(tela, papel, u"vazia"_s, {}, escuro, largura, passo);
}

QTEST_MAIN(TstRenderTelas)
#include "tst_render_telas.moc"
