// The server's core: tokens, the gateway's refusals, request-size limits and the start-up
// files, against a real tarvela-server.
#include "core/jwt.h"
#include "support/test_server.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>

using Headers = QList<QPair<QByteArray, QByteArray>>;

namespace {

struct Reply {
    int status = 0;
    QByteArray body;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

Reply send(const QByteArray &method, const QString &url, const QByteArray &body = {},
           const Headers &headers = {})
{
    QNetworkAccessManager nam;
    QNetworkRequest req{QUrl(url)};
    for (const auto &[k, v] : headers)
        req.setRawHeader(k, v);
    QNetworkReply *reply = nam.sendCustomRequest(req, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Reply r{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return r;
}

// Sends raw bytes and returns what the server answers before closing (or within 5 s).
QByteArray sendRaw(const QString &url, const QByteArray &bytes)
{
    const QUrl u(url);
    QTcpSocket s;
    s.connectToHost(u.host(), quint16(u.port()));
    if (!s.waitForConnected(5000))
        return {};
    s.write(bytes);
    QByteArray answer;
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && s.state() == QAbstractSocket::ConnectedState) {
        if (s.waitForReadyRead(200))
            answer += s.readAll();
        if (answer.contains("\r\n\r\n") && answer.contains("}"))
            break;
    }
    answer += s.readAll();
    return answer;
}

} // namespace

class TestServerCore : public QObject {
    Q_OBJECT

private:
    TestServer m_server{TestServer::Options{.masterEmail = QStringLiteral("Dono@Empresa.com.br")}};

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    void jwtVerify_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("error");

        const Jwt jwt("0123456789abcdef0123456789abcdef");
        const Jwt other("another-secret-another-secret-xx");
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QJsonObject good{{"sub", "u1"}, {"role", "authenticated"}, {"exp", now + 600}};
        const QByteArray token = jwt.sign(good);
        const QList<QByteArray> parts = token.split('.');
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
        forged["role"] = "service_role";
        QTest::newRow("payload changed") << QByteArray(parts[0] + '.' + b64(QJsonDocument(forged).toJson(QJsonDocument::Compact)) + '.' + parts[2])
                                         << false << "signature is invalid";
        QTest::newRow("alg none") << QByteArray(b64(R"({"alg":"none","typ":"JWT"})") + '.' + parts[1] + '.')
                                  << false << "signing method is invalid";
        QTest::newRow("unsigned") << QByteArray(parts[0] + '.' + parts[1]) << false << "token is malformed";
        QTest::newRow("garbage") << QByteArray("not-a-token") << false << "token is malformed";
        QTest::newRow("bad base64") << QByteArray(parts[0] + ".%%%." + parts[2]) << false << "signature is invalid";
    }

    void jwtVerify()
    {
        QFETCH(QByteArray, token);
        QFETCH(bool, valid);
        QFETCH(QString, error);
        const auto r = Jwt("0123456789abcdef0123456789abcdef").verify(token);
        QCOMPARE(r.ok, valid);
        QCOMPARE(r.error, error);
        if (valid)
            QCOMPARE(r.claims.value("sub").toString(), QStringLiteral("u1"));
    }

    void clientJsonMatchesPrintedLine()
    {
        QFile f(m_server.dataDir() + "/client.json");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject file = QJsonDocument::fromJson(f.readAll()).object();
        QCOMPARE(file, m_server.clientJson());
        QVERIFY(m_server.url().startsWith("http://127.0.0.1:"));
        QCOMPARE(file.value("siteUrl").toString(), m_server.url());
        QCOMPARE(file.value("masterEmail").toString(), QStringLiteral("dono@empresa.com.br"));
        // The publishable key is the anonymous token of the server's secret.
        const QList<QByteArray> parts = m_server.anonKey().split('.');
        QCOMPARE(parts.size(), 3);
        const QJsonObject claims = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).object();
        QCOMPARE(claims.value("role").toString(), QStringLiteral("anon"));
        // The secret is the owner's alone.
        QFile secret(m_server.dataDir() + "/jwt-secret");
        QVERIFY(secret.exists());
        QCOMPARE(secret.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
    }

    void gatewayRefusals_data()
    {
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("message");
        const QByteArray userLike = Jwt("0123456789abcdef0123456789abcdef").sign({{"role", "anon"}, {"exp", qint64(4102444800)}});
        QTest::newRow("no key") << Headers{} << QString() << "No API key found in request";
        QTest::newRow("garbage key") << Headers{{"apikey", "x' or '1'='1"}} << QString() << "Invalid API key";
        QTest::newRow("key of another secret") << Headers{{"apikey", userLike}} << QString() << "Invalid API key";
        QTest::newRow("bearer only") << Headers{{"Authorization", "Bearer abc"}} << QString() << "No API key found in request";
        QTest::newRow("bad key in url") << Headers{} << "?apikey=abc" << "Invalid API key";
    }

    void gatewayRefusals()
    {
        QFETCH(Headers, headers);
        QFETCH(QString, query);
        QFETCH(QString, message);
        for (const char *path : {"/rest/v1/eventos", "/auth/v1/user"}) {
            const Reply r = send("GET", m_server.url() + path + query, {}, headers);
            QCOMPARE(r.status, 401);
            QCOMPARE(r.json().value("message").toString(), message);
            QVERIFY(r.json().contains("hint"));
        }
    }

    void apiKeyInUrlIsAccepted()
    {
        const Reply r = send("GET", m_server.url() + "/auth/v1/settings?apikey=" + m_server.anonKey());
        QVERIFY2(r.status != 401, r.body.constData());
    }

    void oversizedBodyIsRefusedAndServerKeepsServing()
    {
        const QByteArray big(2 * 1024 * 1024, 'a');
        const Reply r = send("POST", m_server.url() + "/rest/v1/eventos", big,
                             {{"apikey", m_server.anonKey()}, {"Content-Type", "application/json"}});
        QCOMPARE(r.status, 413);
        QVERIFY(!r.json().value("message").toString().isEmpty());
        // A lying Content-Length on a raw socket is refused from the header alone.
        const QByteArray raw = sendRaw(m_server.url(), "POST /rest/v1/eventos HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999\r\n\r\n{");
        QVERIFY2(raw.startsWith("HTTP/1.1 413"), raw.constData());
        const QByteArray chunked = sendRaw(m_server.url(), "POST /rest/v1/eventos HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
        QVERIFY2(chunked.startsWith("HTTP/1.1 411"), chunked.constData());
        const QByteArray conflicting = sendRaw(m_server.url(), "POST /rest/v1/eventos HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 5000000\r\n\r\n{");
        QVERIFY2(conflicting.startsWith("HTTP/1.1 400"), conflicting.constData());
        // Still serving.
        QCOMPARE(send("GET", m_server.url() + "/rest/v1/eventos").status, 401);
    }

    void unknownPath()
    {
        const Reply r = send("GET", m_server.url() + "/nada", {}, {{"apikey", m_server.anonKey()}});
        QCOMPARE(r.status, 404);
        QVERIFY(!r.json().value("message").toString().isEmpty());
    }

    void restartKeepsKeyAndData()
    {
        const QByteArray key = m_server.anonKey();
        QVERIFY2(m_server.restart(), qPrintable(m_server.errorString()));
        QCOMPARE(m_server.anonKey(), key);
        QCOMPARE(send("GET", m_server.url() + "/rest/v1/eventos").status, 401);
    }

    void cleanupTestCase()
    {
        m_server.stop();
        QVERIFY2(!m_server.serverLog().contains("rror"), m_server.serverLog().constData());
    }
};

QTEST_GUILESS_MAIN(TestServerCore)
#include "tst_server_core.moc"
