// tarvela-server: the self-hosted backend of Tarvela.
#include "core/config.h"
#include "core/server_app.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A socket pair for signals: the handler writes one byte to end [1] and the event loop watches end
// [0], so the handler itself does nothing but an async-signal-safe write.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] auto n = ::write(signalPipe[1], &c, 1);
}
// Starts the server from inside the event loop; on failure it exits the loop with status 1,
// otherwise it prints one compact JSON line of client info.
QCoro::Task<> startServer(ServerApp *server)
{
    QString error;
    if (!co_await server->start(&error)) {
        std::fprintf(stderr, "tarvela-server: %s\n", qPrintable(error));
        QCoreApplication::exit(1);
        co_return;
    }
    // One line for whoever started us (tests, scripts): the same as client.json.
    std::printf("%s\n", QJsonDocument(server->clientInfo()).toJson(QJsonDocument::Compact).constData());
    // Flushed at once because stdout to a pipe is block-buffered, and a waiting reader would
    // otherwise not see the line.
    std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"tarvela-server"_qs);

    QString error;
    auto config = parseServerConfig(app.arguments(), &error);
    if (!config) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        // A usage message ends the process with 0; any other config error ends it with 2.
        return error.startsWith(u"Usage") ? 0 : 2;
    }

    // SIGTERM/SIGINT end the event loop, so the cluster is stopped cleanly.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return 1;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART keeps interrupted blocking calls elsewhere from failing with EINTR.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        char c;
        [[maybe_unused]] auto n = ::read(signalPipe[0], &c, 1);
        QCoreApplication::exit(0);
    });

    ServerApp server(*config);
    QObject::connect(&server, &ServerApp::fatal, &app, [](const QString &message) {
        std::fprintf(stderr, "tarvela-server: %s\n", qPrintable(message));
        QCoreApplication::exit(1);
    });

    // The zero-delay timer runs startServer only once app.exec() has started the loop.
    QTimer::singleShot(0, &app, [&server] { startServer(&server); });

    const int rc = app.exec();
    // Runs after the loop returns, whatever ended it: a signal, a fatal error or a failed start.
    server.stop();
    return rc;
}
