// Renders every screen view for real (QML engine, Material style) in the light and the dark
// theme at a narrow and a wide window, with scripted data, and fails when a render is blank,
// when a text falls outside the window or its box, or when QML reports any warning.

#include "falsos.h"

#include "backend/errors.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QStringList g_avisos;
QtMessageHandler g_anterior = nullptr;

void coletarAvisos(QtMsgType tipo, const QMessageLogContext &ctx, const QString &msg)
{
    if (tipo == QtWarningMsg || tipo == QtCriticalMsg)
        g_avisos << msg;
    if (g_anterior)
        g_anterior(tipo, ctx, msg);
}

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
    const auto filhos = item->childItems();
    for (QQuickItem *filho : filhos)
        verificarTextos(filho, janela, problemas);
    if (!QByteArray(item->metaObject()->className()).startsWith("QQuickText")
        || !visivelDeFato(item))
        return;
    const QString texto = item->property("text").toString();
    if (texto.isEmpty())
        return;
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (!recortadoPorAncestral(item) && !janela.adjusted(-0.5, -0.5, 0.5, 0.5).contains(r))
        problemas << u"texto fora da janela: \"%1\" em %2,%3 %4×%5"_s.arg(texto)
                         .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    const bool elide = item->property("elide").toInt() != 0;
    if (!elide && item->width() > 0 && item->property("contentWidth").toReal() > item->width() + 1)
        problemas << u"texto maior que a sua caixa: \"%1\""_s.arg(texto);
}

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

QDateTime local(int dia, int hora, int minuto = 0)
{
    return QDateTime(QDate(2025, 6, dia), QTime(hora, minuto));
}

} // namespace

class TstRenderTelas : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void render_data();
    void render();

private:
    QTemporaryDir _pasta;
};

void TstRenderTelas::initTestCase()
{
    QVERIFY(_pasta.isValid());
    g_anterior = qInstallMessageHandler(coletarAvisos);
}

void TstRenderTelas::render_data()
{
    QTest::addColumn<QString>("tela");
    QTest::addColumn<QString>("papel");
    QTest::addColumn<bool>("comEventos");
    QTest::addColumn<bool>("escuro");
    QTest::addColumn<int>("largura");

    const QList<std::tuple<const char *, QString, QString, bool>> telas = {
        {"login", u"LoginScreen { anchors.fill: parent }"_s, QString(), false},
        {"home admin", u"HomeScreen { anchors.fill: parent }"_s, u"admin"_s, true},
        {"home collaborator, no events", u"HomeScreen { anchors.fill: parent }"_s,
         u"colaborador"_s, false},
        {"home failure", u"HomeScreen { anchors.fill: parent }"_s, u"falha"_s, false},
        {"new event form",
         u"StackView { anchors.fill: parent; initialItem: FormEventoScreen {} }"_s, u"admin"_s,
         false},
        {"event detail, administrator",
         u"StackView { anchors.fill: parent; initialItem: EventoDetalheScreen { evento: fixtureEvento; perfil: fixturePerfil } }"_s,
         u"admin"_s, false},
        {"event detail, collaborator",
         u"StackView { anchors.fill: parent; initialItem: EventoDetalheScreen { evento: fixtureEvento; perfil: fixturePerfil } }"_s,
         u"colaborador"_s, false},
    };
    for (const auto &[nome, qml, papel, eventos] : telas)
        for (bool escuro : {false, true})
            for (int largura : {400, 1024})
                QTest::addRow("%s, %s, %d", nome, escuro ? "dark" : "light", largura)
                    << qml << papel << eventos << escuro << largura;
}

void TstRenderTelas::render()
{
    QFETCH(QString, tela);
    QFETCH(QString, papel);
    QFETCH(bool, comEventos);
    QFETCH(bool, escuro);
    QFETCH(int, largura);

    FonteFalsa fonte;
    FonteDados::definirPadrao(&fonte);
    RelogioFalso relogio(local(14, 14, 35));
    Relogio::definirPadrao(&relogio);
    const Perfil perfil(u"p1"_s, u"Ana Lima"_s, u"ana@site.com"_s, papel);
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
    fonte.eventosIniciais = comEventos
        ? QList<Evento>{evento, Evento(u"e2"_s, u"Show"_s, u"Teatro Municipal"_s, local(20, 19),
                                       local(20, 23), 4)}
        : QList<Evento>{};

    const QString arquivo = _pasta.filePath(u"tela.qml"_s);
    QFile saida(arquivo);
    QVERIFY(saida.open(QIODevice::WriteOnly | QIODevice::Truncate));
    saida.write(uR"(import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tarvela

Pane {
    padding: 0
    Material.theme: %1
    Material.accent: "#F26A1B"
    Material.primary: "#F26A1B"
    %2
}
)"_s.arg(escuro ? u"Material.Dark"_s : u"Material.Light"_s, tela)
                    .toUtf8());
    saida.close();

    g_avisos.clear();
    QQuickView vista;
    // The module as the build lays it out (its qmldir and the library's types).
    vista.engine()->addImportPath(QStringLiteral(TARVELA_QML_DIR));
    vista.setResizeMode(QQuickView::SizeRootObjectToView);
    vista.engine()->rootContext()->setContextProperty(u"fixtureEvento"_s, QVariant::fromValue(evento));
    vista.engine()->rootContext()->setContextProperty(u"fixturePerfil"_s, QVariant::fromValue(perfil));
    vista.resize(largura, 760);
    vista.setSource(QUrl::fromLocalFile(arquivo));
    QVERIFY2(vista.status() == QQuickView::Ready, qPrintable(g_avisos.join(u'\n')));
    vista.show();
    QVERIFY(QTest::qWaitForWindowExposed(&vista));
    QTest::qWait(100);

    const QImage imagem = vista.grabWindow();
    QVERIFY(!imagem.isNull());
    QVERIFY(QDir().mkpath(QStringLiteral(RENDERS_DIR)));
    QVERIFY(imagem.save(QDir(QStringLiteral(RENDERS_DIR)).filePath(QString::fromLatin1(QTest::currentDataTag()) + u".png"_s)));
    QVERIFY2(coresDistintas(imagem) > 2, "a tela saiu em branco");

    QStringList problemas;
    verificarTextos(vista.rootObject(), QRectF(0, 0, largura, 760), problemas);
    QVERIFY2(problemas.isEmpty(), qPrintable(problemas.join(u'\n')));
    QVERIFY2(g_avisos.isEmpty(), qPrintable(g_avisos.join(u'\n')));
    FonteDados::definirPadrao(nullptr);
    Relogio::definirPadrao(nullptr);
}

QTEST_MAIN(TstRenderTelas)
#include "tst_render_telas.moc"
