// The tarvela program: creates the application, runs the application's entry (which loads the
// root window hidden) and shows the window, 1280 × 720 logical pixels titled "tarvela", once
// its first frame has been drawn, so the user never sees an empty window.

#include "main.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTextStream>

#include <QCoroTask>

#include <exception>

namespace {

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
