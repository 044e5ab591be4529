#pragma once
// Starts a real tarvela-server for a test and stops it again.
//
//   TestServer server;                          // or TestServer({.confirmEmail = true})
//   QVERIFY2(server.start(), qPrintable(server.errorString()));
//   server.url();      // http://127.0.0.1:<free port>
//   server.anonKey();  // publishable key for the apikey header
//
// Each instance owns a temporary data folder (own PostgreSQL cluster) and a free port, so
// tests run in parallel. start() blocks until the server printed its client line (up to
// 90 s: the first start runs initdb and the migrations). The destructor stops the server
// (SIGTERM, then SIGKILL after 15 s) and removes the folder. The program is the build's
// tarvela-server unless TARVELA_SERVER is set in the environment.
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class TestServer {
public:
    struct Options {
        bool confirmEmail = false;
        QString masterEmail;
        QStringList extraArguments;  // e.g. {"--max-body", "2048"}
    };

    TestServer();
    explicit TestServer(Options options);
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    bool start();
    void stop();
    // Stops and starts again on the same data folder (and a new port).
    bool restart();

    QString url() const { return m_client.value(u"supabaseUrl").toString(); }
    QByteArray anonKey() const { return m_client.value(u"supabaseAnonKey").toString().toLatin1(); }
    QString siteUrl() const { return m_client.value(u"siteUrl").toString(); }
    QJsonObject clientJson() const { return m_client; }
    QString dataDir() const;
    QString outboxDir() const;
    QString errorString() const { return m_error; }
    // Everything the server wrote on stderr so far (for failure messages).
    QByteArray serverLog();
    bool isRunning() const;

    static QString program();

private:
    Options m_options;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    QJsonObject m_client;
    QString m_error;
    QByteArray m_log;
};
