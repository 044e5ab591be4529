/*
 * Runs a tarvela-server child process for tests against a private temporary data folder. start()
 * creates that folder only once, so restart() keeps the same data; it launches the program, waits
 * for the first line of standard output and keeps it as the JSON object m_client. stop() sends
 * SIGTERM, falls back to killing, saves remaining standard error into m_log and drops the process;
 * the destructor calls it. Failures leave a message in m_error.
 */
#include "support/test_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

TestServer::TestServer() : TestServer(Options{}) {}

TestServer::TestServer(Options options) : m_options(std::move(options)) {}

TestServer::~TestServer()
{
    stop();
}

QString TestServer::program()
{
    // A non-empty TARVELA_SERVER variable overrides the path built into the test binary.
    const QString env = qEnvironmentVariable("TARVELA_SERVER");
    return env.isEmpty() ? QStringLiteral(TARVELA_SERVER_BIN) : env;
}

QString TestServer::dataDir() const
{
    // Empty until start() has created the temporary folder.
    return m_dir ? QDir(m_dir->path()).filePath(QStringLiteral("data")) : QString();
}

QString TestServer::outboxDir() const
{
    return QDir(dataDir()).filePath(QStringLiteral("outbox"));
}

bool TestServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QByteArray TestServer::serverLog()
{
    // Standard error is accumulated so the log survives after stop() destroys the process.
    if (m_process)
        m_log += m_process->readAllStandardError();
    return m_log;
}

bool TestServer::start()
{
    if (!m_dir) {
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tarvela-test-XXXXXX"));
        if (!m_dir->isValid()) {
            m_error = QStringLiteral("cannot create a temporary folder");
            return false;
        }
        // As root the cluster runs as an unprivileged account, which must be able to pass
        // through this folder.
        ::chmod(QFile::encodeName(m_dir->path()).constData(), 0711);
    }
    QStringList args = {QStringLiteral("--data-dir"), dataDir(), QStringLiteral("--port"), QStringLiteral("0")};
    if (m_options.confirmEmail)
        args << QStringLiteral("--confirm-email");
    if (!m_options.masterEmail.isEmpty())
        args << QStringLiteral("--master-email") << m_options.masterEmail;
    args << m_options.extraArguments;

    m_process = std::make_unique<QProcess>();
    m_process->start(program(), args);
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("cannot run %1: %2").arg(program(), m_process->errorString());
        return false;
    }
    QByteArray out;
    // Polls in 200 ms slices for up to 90 seconds until a newline appears; a process that exits
    // first counts as a failed start.
    const QDeadlineTimer deadline(90000);
    while (!out.contains('\n')) {
        if (m_process->state() != QProcess::Running || deadline.hasExpired()) {
            m_error = QStringLiteral("tarvela-server did not start: %1").arg(QString::fromLocal8Bit(serverLog()));
            stop();
            return false;
        }
        m_process->waitForReadyRead(200);
        out += m_process->readAllStandardOutput();
    }
    QJsonParseError err;
    // Only the text before the first newline is parsed; anything after it is ignored.
    const auto doc = QJsonDocument::fromJson(out.left(out.indexOf('\n')), &err);
    if (!doc.isObject()) {
        m_error = QStringLiteral("unexpected first line from tarvela-server: %1").arg(QString::fromUtf8(out));
        stop();
        return false;
    }
    m_client = doc.object();
    return true;
}

void TestServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() == QProcess::Running) {
        ::kill(pid_t(m_process->processId()), SIGTERM);
        // The server gets 15 seconds to exit after SIGTERM, then it is killed and given 5 more.
        if (!m_process->waitForFinished(15000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    // Collects the last standard error before the process object is released.
    serverLog();
    m_process.reset();
}

bool TestServer::restart()
{
    stop();
    return start();
}
