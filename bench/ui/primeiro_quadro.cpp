// Cold start to first frame: each run is a new process that goes through the application's
// start-up exactly as the tarvela program does (entry, root, window) and reports how long it
// took from the process's start to the window's first frame. The parent starts the runs one
// after the other, each with a fresh home folder and a backend address where nothing listens
// (no stored session: the sign-in side of the gate).

#include "main.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>

#include <QCoroTask>

#include <algorithm>

namespace {

QCoro::Task<> abrirJanela(QQmlApplicationEngine &engine, qint64 inicio)
{
    co_await tarvela::main(engine);
    auto *janela = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!janela) {
        QCoreApplication::exit(1);
        co_return;
    }
    QObject::connect(
        janela, &QQuickWindow::frameSwapped, janela,
        [inicio] {
            QTextStream(stdout) << (QDateTime::currentMSecsSinceEpoch() - inicio) << Qt::endl;
            QCoreApplication::exit(0);
        },
        Qt::SingleShotConnection);
    janela->resize(1280, 720);
    janela->show();
}

int filho(int argc, char *argv[], qint64 inicio)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    abrirJanela(engine, inicio);
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 2 && QByteArray(argv[1]) == "--filho")
        return filho(argc, argv, QByteArray(argv[2]).toLongLong());

    QCoreApplication app(argc, argv);
    const int execucoes = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10;
    QList<qint64> tempos;
    for (int i = 0; i < execucoes; ++i) {
        QTemporaryDir casa;
        QProcess p;
        auto ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("HOME"), casa.path());
        ambiente.insert(QStringLiteral("XDG_CONFIG_HOME"), casa.filePath(QStringLiteral("config")));
        ambiente.insert(QStringLiteral("XDG_DATA_HOME"), casa.filePath(QStringLiteral("data")));
        ambiente.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        ambiente.insert(QStringLiteral("TARVELA_SUPABASE_URL"), QStringLiteral("http://127.0.0.1:9"));
        ambiente.insert(QStringLiteral("TARVELA_SUPABASE_ANON_KEY"), QStringLiteral("chave-de-medicao"));
        p.setProcessEnvironment(ambiente);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--filho"), QString::number(QDateTime::currentMSecsSinceEpoch())});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            QTextStream(stderr) << "a execução " << i + 1 << " falhou: " << p.readAllStandardError() << Qt::endl;
            return 1;
        }
        tempos << p.readAllStandardOutput().trimmed().toLongLong();
    }
    std::sort(tempos.begin(), tempos.end());
    QTextStream(stdout) << "primeiro quadro (ms) em " << execucoes << " partidas a frio: mínimo "
                        << tempos.first() << ", mediana " << tempos.at(tempos.size() / 2)
                        << ", máximo " << tempos.last() << Qt::endl;
    return 0;
}
