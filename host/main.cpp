// The tarvela program: creates the application, runs the application's entry (which loads the
// root window hidden) and shows the window, 1280 × 720 logical pixels titled "tarvela", once
// its first frame has been drawn, so the user never sees an empty window.

#include "main.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>

#include <QCoroTask>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

// The item tree holds a visible list view over the agenda's rows, with rows.
bool mostraListaComLinhas(const QQuickItem *item)
{
    if (item->inherits("QQuickListView") && item->isVisible() && item->property("count").toInt() > 0) {
        const QObject *modelo = item->property("model").value<QObject *>();
        if (modelo && modelo->inherits("ListaEventosModelo"))
            return true;
    }
    const auto filhos = item->childItems();
    return std::any_of(filhos.begin(), filhos.end(), mostraListaComLinhas);
}

void marcar(const char *marco)
{
    const auto agora = std::chrono::system_clock::now().time_since_epoch();
    std::printf("%s %.3f\n", marco, std::chrono::duration<double, std::milli>(agora).count());
    std::fflush(stdout);
}

// With TARVELA_MARCAR_QUADROS set (any value), for the start-up benchmarks in bench/ui: one line
// on stdout per milestone, "<milestone> <wall-clock instant in ms since the Unix epoch>", so
// that the parent, which noted when it launched the program, reads the whole start-up:
// "quadro" when the window's first frame was swapped, "agenda" when the first frame showing
// the agenda's list with its rows was swapped. The list is looked for while the scene is
// synchronised (the items hold still then), so the frame swapped next is the one showing it.
// Without the variable none of this runs.
void marcarQuadros(QQuickWindow *janela)
{
    QObject::connect(janela, &QQuickWindow::frameSwapped, janela, [] { marcar("quadro"); },
                     static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
    auto procura = std::make_shared<QMetaObject::Connection>();
    *procura = QObject::connect(
        janela, &QQuickWindow::beforeSynchronizing, janela,
        [janela, procura] {
            if (!mostraListaComLinhas(janela->contentItem()))
                return;
            QObject::disconnect(*procura);
            QObject::connect(janela, &QQuickWindow::frameSwapped, janela, [] { marcar("agenda"); },
                             static_cast<Qt::ConnectionType>(Qt::DirectConnection
                                                             | Qt::SingleShotConnection));
        },
        Qt::DirectConnection);
}

QCoro::Task<> iniciar(QQmlApplicationEngine &engine)
{
    try {
        co_await tarvela::main(engine);
    } catch (const std::exception &erro) {
        QTextStream(stderr) << "tarvela: não foi possível iniciar: "
                            << QString::fromUtf8(erro.what()) << Qt::endl;
        QCoreApplication::exit(1);
        co_return;
    }
    auto *janela = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!janela) {
        QTextStream(stderr) << "tarvela: a janela principal não pôde ser criada" << Qt::endl;
        QCoreApplication::exit(1);
        co_return;
    }
    janela->setTitle(QStringLiteral("tarvela"));
    janela->setPosition(10, 10);
    janela->resize(1280, 720);
    // Drawn first while transparent, then made opaque on the first frame: where the window
    // system honours opacity the window appears with its content already there.
    janela->setOpacity(0);
    QObject::connect(
        janela, &QQuickWindow::frameSwapped, janela, [janela] { janela->setOpacity(1); },
        Qt::SingleShotConnection);
    if (qEnvironmentVariableIsSet("TARVELA_MARCAR_QUADROS"))
        marcarQuadros(janela);
    janela->show();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("tarvela"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tarvela"));
    QGuiApplication::setOrganizationName(QStringLiteral("tarvela"));

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);

    iniciar(engine);
    return app.exec();
}
