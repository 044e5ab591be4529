// The server's core: tokens, the gateway's refusals, request-size limits and the start-up
// files, against a real tarvela-server.
#include "core/jwt.h"
#include "support/http_blocking.h"
#include "support/test_server.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <unistd.h>

namespace {

// Sends raw bytes and returns what the server answers before closing (or within 5 s).
QByteArray sendRaw(const QString &url, const QByteArray &bytes)
{
    // Only the host and port are taken from the URL; the bytes go out exactly as given, so a test
    // can send framing that an HTTP client would never produce.
    const QUrl u(url);
    QTcpSocket s;
    s.connectToHost(u.host(), quint16(u.port()));
    // A failed connection returns an empty answer, so the caller's startsWith check fails and
    // prints nothing.
    if (!s.waitForConnected(5000))
        return {};
    s.write(bytes);
    QByteArray answer;
    // One 5 s budget covers the whole read. Each wait lasts at most 200 ms, so the loop soon
    // notices when the server has closed the socket.
    QDeadlineTimer deadline(5000);
    // The loop ends when the budget runs out or when the socket leaves ConnectedState, which is
    // what happens after the server closes.
    while (!deadline.hasExpired() && s.state() == QAbstractSocket::ConnectedState) {
        if (s.waitForReadyRead(200))
            answer += s.readAll();
        // This rough end-of-reply test looks for the end of the headers plus a closing brace from
        // a JSON body. A reply with no "}" in it is read until the server closes or the 5 s run
        // out.
        if (answer.contains("\r\n\r\n") && answer.contains("}"))
            break;
    }
    // Bytes that arrived between the last wait and the loop exit, for example just before the
    // server closed, would otherwise be lost.
    answer += s.readAll();
    return answer;
}

} // namespace

class TestServerCore : public QObject {
    Q_OBJECT

private:
    // One server serves the whole case: it is started in initTestCase and stopped in
    // cleanupTestCase. The master e-mail is given with capitals so that
    // clientJsonMatchesPrintedLine can check that the server lower-cases it.
    TestServer m_server{TestServer::Options{.masterEmail = QStringLiteral("Dono@Empresa.com.br")}};

private slots:
    void initTestCase()
    {
        // Every later test uses this server's URL, data folder and key, so a failed start stops
        // the case and shows the server's own error text.
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    void jwtVerify_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("error");

        // jwtVerify checks every row against this same secret, so only tokens signed here can
        // pass. `other` signs with a different secret of the same length.
        const Jwt jwt("0123456789abcdef0123456789abcdef");
        const Jwt other("another-secret-another-secret-xx");
        // Time claims are relative to the real clock. Here now + 600 is still valid, now - 1 is
        // already expired, and an nbf of now + 3600 is not yet valid.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QJsonObject good{{"sub", "u1"}, {"role", "authenticated"}, {"exp", now + 600}};
        const QByteArray token = jwt.sign(good);
        // The three segments of the good token: header, payload and signature. They are reused
        // below to build tampered tokens that keep some segments intact.
        const QList<QByteArray> parts = token.split('.');
        // Forged segments use unpadded base64url, the same form the signer's segments have.
        auto b64 = [](const QByteArray &s) { return s.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals); };

        QTest::newRow("good") << token << true << QString();
        QTest::newRow("other secret") << other.sign(good) << false << "signature is invalid";
        QJsonObject expired = good;
        expired["exp"] = now - 1;
        QTest::newRow("expired") << jwt.sign(expired) << false << "token is expired";
        QJsonObject noExp = good;
        noExp.remove("exp");
        QTest::newRow("no exp") << jwt.sign(noExp) << false << "token has no expiry";
        QJsonObject future = good;
        future["nbf"] = now + 3600;
        QTest::newRow("not yet valid") << jwt.sign(future) << false << "token is not valid yet";
        // Claims swapped for the admin's after signing.
        QJsonObject forged = good;
        // The original signature is kept while the payload is swapped, so the check fails only
        // because the signed text changed.
        forged["role"] = "service_role";
        QTest::newRow("payload changed") << QByteArray(parts[0] + '.' + b64(QJsonDocument(forged).toJson(QJsonDocument::Compact)) + '.' + parts[2])
                                         << false << "signature is invalid";
        // The header declares no algorithm and the signature segment is empty. The token must be
        // refused for its algorithm rather than accepted as unsigned.
        QTest::newRow("alg none") << QByteArray(b64(R"({"alg":"none","typ":"JWT"})") + '.' + parts[1] + '.')
                                  << false << "signing method is invalid";
        // With only two segments the token is refused as malformed before any signature is
        // checked.
        QTest::newRow("unsigned") << QByteArray(parts[0] + '.' + parts[1]) << false << "token is malformed";
        QTest::newRow("garbage") << QByteArray("not-a-token") << false << "token is malformed";
        // The expected error is the signature one, not a decoding one: the signature covers the
        // raw segment text, and "%%%" was never signed.
        QTest::newRow("bad base64") << QByteArray(parts[0] + ".%%%." + parts[2]) << false << "signature is invalid";
    }

    void jwtVerify()
    {
        QFETCH(QByteArray, token);
        QFETCH(bool, valid);
        QFETCH(QString, error);
        // The error text is compared exactly; for the valid row it must be the empty QString.
        const auto r = Jwt("0123456789abcdef0123456789abcdef").verify(token);
        QCOMPARE(r.ok, valid);
        QCOMPARE(r.error, error);
        if (valid)
            QCOMPARE(r.claims.value("sub").toString(), QStringLiteral("u1"));
    }

    void clientJsonMatchesPrintedLine()
    {
        // The server writes client.json into its data folder at start-up. The file must equal, key
        // for key, the object that m_server.clientJson() holds.
        QFile f(m_server.dataDir() + "/client.json");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject file = QJsonDocument::fromJson(f.readAll()).object();
        QCOMPARE(file, m_server.clientJson());
        QVERIFY(m_server.url().startsWith("http://127.0.0.1:"));
        QCOMPARE(file.value("siteUrl").toString(), m_server.url());
        // The master e-mail, configured with capitals, comes back lower-cased.
        QCOMPARE(file.value("masterEmail").toString(), QStringLiteral("dono@empresa.com.br"));
        // The publishable key is the anonymous token of the server's secret.
        const QList<QByteArray> parts = m_server.anonKey().split('.');
        // A key with three segments: only the payload is decoded below, and its signature is not
        // checked here.
        QCOMPARE(parts.size(), 3);
        const QJsonObject claims = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).object();
        QCOMPARE(claims.value("role").toString(), QStringLiteral("anon"));
        // The secret is the owner's alone.
        QFile secret(m_server.dataDir() + "/jwt-secret");
        // After masking, any group or other read or write bit left set gives a non-empty value and
        // fails the comparison.
        QVERIFY(secret.exists());
        QCOMPARE(secret.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
    }

    void gatewayRefusals_data()
    {
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("message");
        // This token has role anon but is signed with the test's secret, not the server's, so it
        // looks like a real key and must still be refused. A fixed exp keeps it from being refused
        // as expired instead.
        const QByteArray userLike = Jwt("0123456789abcdef0123456789abcdef").sign({{"role", "anon"}, {"exp", qint64(4102444800)}});
        QTest::newRow("no key") << Headers{} << QString() << "No API key found in request";
        // Text shaped like SQL must be reported as an invalid key, not as a missing one.
        QTest::newRow("garbage key") << Headers{{"apikey", "x' or '1'='1"}} << QString() << "Invalid API key";
        QTest::newRow("key of another secret") << Headers{{"apikey", userLike}} << QString() << "Invalid API key";
        // A bearer token alone does not count as an API key: the message is the same as with no
        // key at all.
        QTest::newRow("bearer only") << Headers{{"Authorization", "Bearer abc"}} << QString() << "No API key found in request";
        // The apikey query parameter is read: a wrong value gives "Invalid API key" rather than
        // "No API key found".
        QTest::newRow("bad key in url") << Headers{} << "?apikey=abc" << "Invalid API key";
    }

    void gatewayRefusals()
    {
        QFETCH(Headers, headers);
        QFETCH(QString, query);
        QFETCH(QString, message);
        // Both the REST and the auth prefixes must refuse in the same way: status 401, the same
        // message, and a hint field.
        for (const char *path : {"/rest/v1/eventos", "/auth/v1/user"}) {
            const HttpReply r = sendBlocking("GET", m_server.url() + path + query, {}, headers);
            QCOMPARE(r.status, 401);
            QCOMPARE(r.json().value("message").toString(), message);
            QVERIFY(r.json().contains("hint"));
        }
    }

    void apiKeyInUrlIsAccepted()
    {
        // The anon key travels only in the query string. Any status but 401 shows that the gateway
        // took it.
        const HttpReply r = sendBlocking("GET", m_server.url() + "/auth/v1/settings?apikey=" + m_server.anonKey());
        QVERIFY2(r.status != 401, r.body.constData());
    }

    void oversizedBodyIsRefusedAndServerKeepsServing()
    {
        // A 2 MiB body, larger than the server accepts: 413 is expected.
        const QByteArray big(2 * 1024 * 1024, 'a');
        const HttpReply r = sendBlocking("POST", m_server.url() + "/rest/v1/eventos", big,
                             {{"apikey", m_server.anonKey()}, {"Content-Type", "application/json"}});
        // If the server drops the connection before answering, the transport error is shown
        // instead of a status.
        QVERIFY2(r.status == 413, qPrintable(r.error));
        QVERIFY(!r.json().value("message").toString().isEmpty());
        // A lying Content-Length on a raw socket is refused from the header alone.
        const QByteArray raw = sendRaw(m_server.url(), "POST /rest/v1/eventos HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999\r\n\r\n{");
        // The declared length is huge but only one body byte is sent, so the 413 must come from
        // the header alone. Otherwise the server would wait for a body that never comes and
        // sendRaw would time out with an empty answer.
        QVERIFY2(raw.startsWith("HTTP/1.1 413"), raw.constData());
        const QByteArray chunked = sendRaw(m_server.url(), "POST /rest/v1/eventos HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
        // A chunked body with no Content-Length is refused with 411.
        QVERIFY2(chunked.startsWith("HTTP/1.1 411"), chunked.constData());
        const QByteArray conflicting = sendRaw(m_server.url(), "POST /rest/v1/eventos HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 5000000\r\n\r\n{");
        // Two different Content-Length headers are refused with 400. After these refusals, a
        // keyless GET must still get its 401, which shows the process goes on serving.
        QVERIFY2(conflicting.startsWith("HTTP/1.1 400"), conflicting.constData());
        // Still serving.
        QCOMPARE(sendBlocking("GET", m_server.url() + "/rest/v1/eventos").status, 401);
    }

    void unknownPath()
    {
        // A known key on an unknown path gets 404 with a message, not a gateway refusal.
        const HttpReply r = sendBlocking("GET", m_server.url() + "/nada", {}, {{"apikey", m_server.anonKey()}});
        QCOMPARE(r.status, 404);
        QVERIFY(!r.json().value("message").toString().isEmpty());
    }

    void restartKeepsKeyAndData()
    {
        const QByteArray key = m_server.anonKey();
        QVERIFY2(m_server.restart(), qPrintable(m_server.errorString()));
        // The anon key is derived from the secret stored in the data folder, so an equal key after
        // restart shows the secret was kept.
        QCOMPARE(m_server.anonKey(), key);
        // A keyless request answered with 401 shows the restarted server is serving.
        QCOMPARE(sendBlocking("GET", m_server.url() + "/rest/v1/eventos").status, 401);
    }

    void settingsFromTheConfigurationFile()
    {
        // A second server whose data folder carries a configuration file.
        TestServer other;
        // The first start creates the data folder. The server is stopped before the file is
        // written, so that the next start reads it.
        QVERIFY2(other.start(), qPrintable(other.errorString()));
        other.stop();
        QFile conf(other.dataDir() + "/tarvela-server.conf");
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // Lines of key=value. The e-mail is written with capitals to check that lower-casing also
        // applies to values from the file.
        conf.write("master-email=Chefe@Empresa.com.br\nsite-url=https://site.example\n");
        conf.close();
        QVERIFY2(other.start(), qPrintable(other.errorString()));
        QCOMPARE(other.clientJson().value("masterEmail").toString(), QStringLiteral("chefe@empresa.com.br"));
        QCOMPARE(other.siteUrl(), QStringLiteral("https://site.example"));
    }

    void existingDatabaseThroughUrl()
    {
        // The cluster of the main server stands in for an existing PostgreSQL.
        const QString url = QStringLiteral("postgresql:///postgres?host=%1/pg/run&user=postgres").arg(m_server.dataDir());
        // The URL reaches the main server's cluster through its socket folder, pg/run, inside the
        // main data folder.
        TestServer other({.extraArguments = {QStringLiteral("--database-url"), url}});
        QVERIFY2(other.start(), qPrintable(other.errorString()));
        // Given --database-url, the second server creates no pg folder of its own.
        QVERIFY(!QFile::exists(other.dataDir() + "/pg"));
        // A REST read through the borrowed database answers 200 with the second server's own anon
        // key.
        QVERIFY(sendBlocking("GET", other.url() + "/rest/v1/eventos", {}, {{"apikey", other.anonKey()}}).status == 200);
    }

    // Far more simultaneous requests than pooled connections: every request waits its turn for a
    // connection, and connections freed in the same event-loop pass go to different waiters.
    void manyRequestsOnASmallPool()
    {
        // Only two pooled connections, against 80 requests at once.
        TestServer small({.extraArguments = {QStringLiteral("--pool-size"), QStringLiteral("2")}});
        QVERIFY2(small.start(), qPrintable(small.errorString()));
        const QUrl u(small.url());
        // Connection: close makes each socket close after its one reply, so disconnected() marks
        // each request as done.
        const QByteArray request = "GET /rest/v1/eventos?select=id HTTP/1.1\r\nHost: x\r\napikey: " + small.anonKey()
            + "\r\nConnection: close\r\n\r\n";
        // With 2 connections and 80 requests, up to 78 requests wait for a connection at once.
        constexpr int count = 80;
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        // One buffer per socket. The lambda captures i by value, so each socket appends only to
        // its own buffer.
        std::vector<QByteArray> answers(count);
        int finished = 0;
        for (int i = 0; i < count; ++i) {
            auto s = std::make_unique<QTcpSocket>();
            QTcpSocket *raw = s.get();
            // The request is written only after the connection is made. It is captured by
            // reference, which holds because the request outlives the wait below.
            QObject::connect(raw, &QTcpSocket::connected, raw, [raw, &request] { raw->write(request); });
            QObject::connect(raw, &QTcpSocket::readyRead, raw, [raw, &answers, i] { answers[i] += raw->readAll(); });
            QObject::connect(raw, &QTcpSocket::disconnected, raw, [&finished] { ++finished; });
            // A refused connection never emits disconnected(), so it is counted here to keep the
            // wait from hanging. Its empty buffer then fails the answer check.
            QObject::connect(raw, &QTcpSocket::errorOccurred, raw, [&finished](QAbstractSocket::SocketError e) {
                if (e == QAbstractSocket::ConnectionRefusedError)  // never connected: no disconnected()
                    ++finished;
            });
            raw->connectToHost(u.host(), quint16(u.port()));
            sockets.push_back(std::move(s));
        }
        // The wait runs the event loop, which drives all 80 sockets at once, for at most 60 s.
        QTRY_VERIFY_WITH_TIMEOUT(finished >= count, 60000);
        // Every answer must be a 200 whose body ends in an empty JSON array; the fresh server's
        // eventos table holds no rows.
        for (int i = 0; i < count; ++i)
            QVERIFY2(answers[i].startsWith("HTTP/1.1 200") && answers[i].endsWith("[]"), answers[i].constData());
        // If the server died under load, its log is shown.
        QVERIFY2(small.isRunning(), small.serverLog().constData());
        QCOMPARE(sendBlocking("GET", small.url() + "/rest/v1/eventos", {}, {{"apikey", small.anonKey()}}).status, 200);
    }

    void clusterStopsWhenTheServerDies()
    {
        TestServer doomed;
        QVERIFY2(doomed.start(), qPrintable(doomed.errorString()));
        // The first line of PostgreSQL's postmaster.pid holds the postmaster's process id.
        QFile pidFile(doomed.dataDir() + "/pg/data/postmaster.pid");
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const pid_t postmaster = pid_t(pidFile.readLine().trimmed().toInt());
        QVERIFY(postmaster > 0);
        // Signal 0 sends nothing and only checks that the process exists.
        QVERIFY(::kill(postmaster, 0) == 0);
        // The server is killed without a clean stop. The postmaster must still go away by itself
        // within 20 s.
        doomed.kill();
        QTRY_VERIFY_WITH_TIMEOUT(::kill(postmaster, 0) != 0, 20000);
    }

    // As root the cluster runs as the postgres account. A data folder it cannot reach is refused
    // up front, naming the folder to open; an ACL entry for that account alone is then enough.
    void dataFolderReachableThroughAnAcl()
    {
        // Only a root server switches its cluster to the postgres account, so the check means
        // nothing for other users.
        if (::geteuid() != 0)
            QSKIP("only a server started as root runs its cluster as another account");
        // The data folder named below is a child of this folder and does not exist yet.
        QTemporaryDir closed(QDir::tempPath() + QStringLiteral("/tarvela-test-XXXXXX"));  // 0700
        const QStringList args = {QStringLiteral("--data-dir"), closed.filePath(QStringLiteral("data")),
                                  QStringLiteral("--port"), QStringLiteral("0")};
        QProcess refused;
        refused.start(TestServer::program(), args);
        QVERIFY(refused.waitForFinished(30000));
        // The server must exit with an error and name the folder it cannot search.
        QVERIFY(refused.exitCode() != 0);
        const QString message = QString::fromLocal8Bit(refused.readAllStandardError());
        QVERIFY2(message.contains(QStringLiteral("the folder %1 is not searchable").arg(closed.path())), qPrintable(message));

        // setfacl must succeed in granting search permission to the postgres account alone.
        QCOMPARE(QProcess::execute(QStringLiteral("setfacl"), {QStringLiteral("-m"), QStringLiteral("u:postgres:x"), closed.path()}), 0);
        QProcess server;
        server.start(TestServer::program(), args);
        QVERIFY(server.waitForStarted(10000));
        // The wait ends when a line appears or the process exits. 90 s leaves room to create the
        // cluster.
        QTRY_VERIFY_WITH_TIMEOUT(server.state() != QProcess::Running || server.canReadLine(), 90000);
        const QByteArray line = server.readLine();
        // The first line on standard output must carry the supabaseUrl key. Otherwise the line and
        // standard error are shown.
        QVERIFY2(line.contains("supabaseUrl"), (line + server.readAllStandardError()).constData());
        ::kill(pid_t(server.processId()), SIGTERM);
        // The server gets SIGTERM and must finish cleanly within 15 s.
        QVERIFY(server.waitForFinished(15000));
        // The ACL entry did not open the folder to others: the other-execute bit is still clear.
        QVERIFY((QFileInfo(closed.path()).permissions() & QFileDevice::ExeOther) == 0);
    }

    void cleanupTestCase()
    {
        m_server.stop();
        // "rror" matches both "error" and "Error" anywhere in the main server's log.
        QVERIFY2(!m_server.serverLog().contains("rror"), m_server.serverLog().constData());
    }
};

QTEST_GUILESS_MAIN(TestServerCore)
#include "tst_server_core.moc"
