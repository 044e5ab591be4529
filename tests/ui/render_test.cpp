// Renders every showcase of the UI kit in a real window (Xvfb) in the light
// and the dark theme at a narrow and a wide window, saves the pictures, and
// fails when a render is blank, when a text is cut off or falls outside the
// window, or when QML reports any warning on the way.

#include "tema.h"
#include "ui/preparar_interface.h"

#include <QDir>
#include <QImage>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

namespace {

QMutex g_mutexAvisos;
QStringList g_avisos;
QtMessageHandler g_anterior = nullptr;

void coletarAvisos(QtMsgType tipo, const QMessageLogContext &ctx, const QString &msg)
{
    if (tipo == QtWarningMsg || tipo == QtCriticalMsg || tipo == QtFatalMsg) {
        QMutexLocker trava(&g_mutexAvisos);
        g_avisos << msg;
    }
    if (g_anterior)
        g_anterior(tipo, ctx, msg);
}

qreal opacidadeEfetiva(const QQuickItem *item)
{
    qreal o = 1;
    for (; item; item = item->parentItem())
        o *= item->opacity();
    return o;
}

// The part of the scene where an item can show: the window, narrowed by every
// ancestor that clips its children.
QRectF areaVisivel(const QQuickItem *item, const QRectF &janela)
{
    QRectF area = janela;
    for (const QQuickItem *p = item->parentItem(); p; p = p->parentItem())
        if (p->clip())
            area &= p->mapRectToScene(p->clipRect());
    return area;
}

bool dentroDeRecorte(const QQuickItem *item)
{
    for (const QQuickItem *p = item->parentItem(); p; p = p->parentItem())
        if (p->clip())
            return true;
    return false;
}

// Every text drawn must be whole: not elided, and inside the window.
void verificarTextos(QQuickItem *item, const QRectF &janela, QStringList &problemas)
{
    if (!item->isVisible() || opacidadeEfetiva(item) < 0.01)
        return;
    if (item->inherits("QQuickText")) { // also the labels inside Qt's own controls
        const QString texto = item->property("text").toString();
        if (!texto.isEmpty()) {
            if (item->property("truncated").toBool())
                problemas << QStringLiteral("texto cortado: \"%1\"").arg(texto);
            // Wholly visible, or wholly scrolled away; never cut in part.
            const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            const QRectF area = areaVisivel(item, janela).adjusted(-0.5, -0.5, 0.5, 0.5);
            if (!area.contains(r) && area.intersects(r))
                problemas << QStringLiteral("texto cortado pela borda: \"%1\" em %2,%3 %4×%5")
                                 .arg(texto).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            else if (!area.intersects(r) && !dentroDeRecorte(item))
                problemas << QStringLiteral("texto fora da janela: \"%1\"").arg(texto);
            if (item->width() > 0 && item->property("contentWidth").toReal() > item->width() + 1)
                problemas << QStringLiteral("texto maior que a sua caixa: \"%1\"").arg(texto);
        }
    }
    for (QQuickItem *filho : item->childItems())
        verificarTextos(filho, janela, problemas);
}

// A render counts as blank when (almost) every pixel has the same colour.
double fracaoDiferenteDoFundo(const QImage &img)
{
    QHash<QRgb, int> contagem;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            ++contagem[img.pixel(x, y)];
    int maior = 0, total = 0;
    for (int c : std::as_const(contagem)) {
        maior = std::max(maior, c);
        total += c;
    }
    return total ? 1.0 - double(maior) / total : 0;
}

} // namespace

class RenderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void vitrine_data();
    void vitrine();
    void emojiColorido();

private:
    QObject *tema(QQmlEngine *engine);
    QImage renderizar(const QUrl &fonte, const QString &modo, QSize tamanho, QStringList &problemas);
};

void RenderTest::initTestCase()
{
    QVERIFY(prepararInterface());
    QDir().mkpath(QStringLiteral(RENDERS_DIR));
    g_anterior = qInstallMessageHandler(coletarAvisos);
}

QObject *RenderTest::tema(QQmlEngine *engine)
{
    // A QML-file singleton is reached through QML itself.
    QQmlComponent ponte(engine);
    ponte.setData("import QtQml\nimport Tarvela\nQtObject { property QtObject estilo: Estilo }", QUrl());
    std::unique_ptr<QObject> objeto(ponte.create());
    for (const auto &e : ponte.errors())
        qWarning() << e.toString();
    return objeto ? objeto->property("estilo").value<QObject *>() : nullptr;
}

QImage RenderTest::renderizar(const QUrl &fonte, const QString &modo, QSize tamanho,
                              QStringList &problemas)
{
    {
        QMutexLocker trava(&g_mutexAvisos);
        g_avisos.clear();
    }
    QQuickView vista;
    vista.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject *t = tema(vista.engine());
    if (!t) {
        problemas << QStringLiteral("o singleton Estilo não foi encontrado");
        return {};
    }
    // The harness fixes the look per render without storing a choice.
    t->setProperty("modo", int(modo == QLatin1String("dark") ? Aparencia::Modo::Escuro
                                                            : Aparencia::Modo::Claro));
    vista.setResizeMode(QQuickView::SizeRootObjectToView);
    vista.resize(tamanho);
    vista.setSource(fonte);
    if (vista.status() != QQuickView::Ready) {
        for (const auto &e : vista.errors())
            problemas << e.toString();
        return {};
    }
    vista.show();
    if (!QTest::qWaitForWindowExposed(&vista)) {
        problemas << QStringLiteral("a janela não apareceu");
        return {};
    }
    // Popups open with short transitions; let them end.
    QTest::qWait(700);
    const QImage imagem = vista.grabWindow();
    verificarTextos(vista.contentItem(), QRectF(QPointF(0, 0), QSizeF(vista.size())), problemas);
    {
        QMutexLocker trava(&g_mutexAvisos);
        for (const QString &a : std::as_const(g_avisos))
            problemas << QStringLiteral("aviso do QML: ") + a;
    }
    return imagem;
}

void RenderTest::vitrine_data()
{
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QSize>("tamanho");
    const QDir dir(QStringLiteral(VITRINES_DIR));
    const QStringList arquivos = dir.entryList({QStringLiteral("*.qml")}, QDir::Files, QDir::Name);
    QVERIFY(!arquivos.isEmpty());
    for (const QString &arquivo : arquivos) {
        if (arquivo.front().isUpper())
            continue; // shared pieces of the showcases, not showcases
        for (const QString &modo : {QStringLiteral("light"), QStringLiteral("dark")})
            for (const QSize tamanho : {QSize(400, 800), QSize(1280, 720)})
                QTest::addRow("%s-%s-%d", qPrintable(QFileInfo(arquivo).baseName()),
                              qPrintable(modo), tamanho.width())
                    << dir.filePath(arquivo) << modo << tamanho;
    }
}

void RenderTest::vitrine()
{
    QFETCH(QString, arquivo);
    QFETCH(QString, modo);
    QFETCH(QSize, tamanho);

    QStringList problemas;
    const QImage imagem = renderizar(QUrl::fromLocalFile(arquivo), modo, tamanho, problemas);
    QVERIFY2(!imagem.isNull(), qPrintable(problemas.join(QLatin1Char('\n'))));
    const QString destino = QStringLiteral(RENDERS_DIR "/%1-%2-%3.png")
                                .arg(QFileInfo(arquivo).baseName(), modo)
                                .arg(tamanho.width());
    QVERIFY(imagem.save(destino));
    QVERIFY2(problemas.isEmpty(), qPrintable(problemas.join(QLatin1Char('\n'))));
    QVERIFY2(fracaoDiferenteDoFundo(imagem) > 0.005, "render em branco");
}

// Emoji typed in texts (names, notes) draw in colour from the system's emoji font.
void RenderTest::emojiColorido()
{
    const QString fonte = QDir::temp().filePath(QStringLiteral("tarvela-emoji-%1.qml").arg(QCoreApplication::applicationPid()));
    QFile f(fonte);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("import QtQuick\nimport Tarvela\nRectangle { color: \"white\"\n"
            "  Text { anchors.centerIn: parent; font.family: Estilo.familia; font.pixelSize: 64; color: \"black\"; text: \"Festa \\u{1F389}\" } }\n");
    f.close();
    QStringList problemas;
    const QImage imagem = renderizar(QUrl::fromLocalFile(fonte), QStringLiteral("light"), QSize(400, 200), problemas);
    QFile::remove(fonte);
    QVERIFY2(problemas.isEmpty(), qPrintable(problemas.join(QLatin1Char('\n'))));
    int coloridos = 0;
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x)
            if (QColor(imagem.pixel(x, y)).hsvSaturation() > 120)
                ++coloridos;
    QVERIFY2(coloridos > 200, qPrintable(QStringLiteral("%1 pixels coloridos").arg(coloridos)));
}

QTEST_MAIN(RenderTest)
#include "render_test.moc"
