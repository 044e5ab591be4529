// Load tool: the same two statements through tarvela-server (HTTP, keep-alive clients) and
// straight to PostgreSQL (pgbench custom scripts), at 1, 10 and 50 concurrent clients.
//   1. a 100-row select of eventos as JSON (GET /rest/v1/eventos?select=*&order=inicio.asc)
//   2. a one-row update by key (PATCH /rest/v1/eventos?id=eq.<id>)
// Prints requests/s and p99 latency for both, their ratio, and the sign-in time at the
// configured bcrypt cost. Usage: bench_server_load [seconds-per-run=5]
#include "support/http_blocking.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

// Result of one run. The server path counts non-200/204 replies in `errors`; the pgbench path
// leaves it at zero.
struct Outcome {
    double perSecond = 0;
    double p99ms = 0;
    qint64 errors = 0;
};

// One keep-alive HTTP client that repeats its request until the deadline.
class Client : public QObject {
public:
    // All clients of a run share the latency list, the error counter and the running count through
    // these pointers. The count rises here and falls in finish(), and the last client to finish
    // ends the event loop.
    Client(const QUrl &base, QByteArray request, qint64 deadlineMs, QList<double> *latencies, qint64 *errors, int *running)
        : m_request(std::move(request)), m_deadline(deadlineMs), m_latencies(latencies), m_errors(errors), m_running(running)
    {
        connect(&m_socket, &QTcpSocket::connected, this, &Client::send);
        connect(&m_socket, &QTcpSocket::readyRead, this, &Client::read);
        m_socket.connectToHost(base.host(), quint16(base.port()));
        ++*m_running;
    }

private:
    void send()
    {
        // The deadline is checked only after a first request, because m_clock is valid by then.
        // m_total starts at that first send, so each client's time counts from its own connection.
        if (m_clock.isValid() && m_total.elapsed() >= m_deadline) {
            finish();
            return;
        }
        if (!m_total.isValid())
            m_total.start();
        // Only one request is in flight per client, so the buffer holds exactly one response.
        m_buffer.clear();
        m_clock.start();
        m_socket.write(m_request);
    }
    // Waits until the headers and a Content-Length body have fully arrived. A reply without
    // Content-Length counts as headers only.
    void read()
    {
        m_buffer += m_socket.readAll();
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // toLower keeps byte offsets, so indices from the lowered copy apply to m_buffer. 15 is
        // the length of "content-length:". For "Content-Length: 42\r\n", mid gives " 42", which
        // trims to 42.
        const qsizetype cl = m_buffer.toLower().indexOf("content-length:");
        const qint64 length = cl >= 0 ? m_buffer.mid(cl + 15, m_buffer.indexOf("\r\n", cl) - cl - 15).trimmed().toLongLong() : 0;
        if (m_buffer.size() < end + 4 + length)
            return;
        // A reply with another status still records its latency, and the client keeps sending
        // requests.
        if (!(m_buffer.startsWith("HTTP/1.1 200") || m_buffer.startsWith("HTTP/1.1 204")))
            ++*m_errors;
        m_latencies->append(m_clock.nsecsElapsed() / 1e6);
        send();
    }
    void finish()
    {
        m_socket.disconnectFromHost();
        if (--*m_running == 0)
            QCoreApplication::instance()->exit(0);
    }

    QTcpSocket m_socket;
    QByteArray m_request, m_buffer;
    qint64 m_deadline;
    // m_clock times a single request; m_total times the client's whole run against the deadline.
    QElapsedTimer m_clock, m_total;
    QList<double> *m_latencies;
    qint64 *m_errors;
    int *m_running;
};

// Takes a copy and sorts it, then uses index floor(0.99·(n−1)). For n = 1000 that is 0.99·999 =
// 989.01, giving index 989. An empty list gives 0.
double p99(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[qsizetype(0.99 * double(v.size() - 1))];
}

// Runs the event loop until every client has passed its deadline. The rate divides all responses
// by wall time, which includes connecting. The clients are destroyed on return.
Outcome throughServer(const QUrl &base, const QByteArray &request, int clients, int seconds)
{
    QList<double> latencies;
    qint64 errors = 0;
    int running = 0;
    std::vector<std::unique_ptr<Client>> all;
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < clients; ++i)
        all.push_back(std::make_unique<Client>(base, request, seconds * 1000LL, &latencies, &errors, &running));
    QCoreApplication::exec();
    return Outcome{latencies.size() / (wall.nsecsElapsed() / 1e9), p99(latencies), errors};
}

// Writes the script, then runs pgbench with -n, -T seconds and -j min(clients, 4) threads. -l
// writes per-transaction logs into workDir. The wait allows the run time plus 60 s.
Outcome throughPgbench(const QString &socketDir, const QString &script, int clients, int seconds, const QString &workDir)
{
    // Without this, logs left by the previous run would be mixed into this run's latencies.
    QDir(workDir).removeRecursively();  // the per-transaction logs of the previous run
    QDir().mkpath(workDir);
    QFile f(workDir + "/script.sql");
    f.open(QIODevice::WriteOnly);
    f.write(script.toUtf8());
    f.close();
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.start(PGBENCH_BIN, {"-n", "-h", socketDir, "-U", "postgres", "-c", QString::number(clients), "-j", QString::number(std::min(clients, 4)),
                          "-T", QString::number(seconds), "-l", "-f", workDir + "/script.sql", "postgres"});
    p.waitForFinished(seconds * 1000 + 60000);
    const QString out = QString::fromLocal8Bit(p.readAll());
    Outcome o;
    // tps is parsed from standard output; it is 0 if the line is missing.
    const auto m = QRegularExpression("tps = ([0-9.]+)").match(out);
    o.perSecond = m.hasMatch() ? m.captured(1).toDouble() : 0;
    QList<double> latencies;
    for (const QString &name : QDir(workDir).entryList({"pgbench_log.*"})) {
        QFile log(workDir + "/" + name);
        log.open(QIODevice::ReadOnly);
        while (!log.atEnd()) {
            // In a pgbench log line the third column is the transaction latency in microseconds,
            // so /1000 gives ms.
            const QList<QByteArray> cols = log.readLine().split(' ');
            if (cols.size() > 2)
                latencies.append(cols[2].toDouble() / 1000.0);
        }
    }
    o.p99ms = p99(latencies);
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Seconds per run: the argument clamped to at least 1, or 5 by default.
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    TestServer server({.masterEmail = "dono@bench.example", .extraArguments = {"--pool-size", "16"}});
    if (!server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
        return 1;
    }
    const QByteArray key = server.anonKey();
    // Signs up the same address as masterEmail. The returned access token and user id are used for
    // both the HTTP requests and the pgbench claims.
    const QJsonObject session = sendBlocking("POST", server.url() + "/auth/v1/signup",
                                             R"({"email":"dono@bench.example","password":"segredo123","data":{"nome":"Dono"}})",
                                             {{"apikey", key}, {"Content-Type", "application/json"}}).json();
    const QByteArray token = session.value("access_token").toString().toLatin1();
    QJsonArray rows;
    // inicio uses hour i % 24, zero-padded: i = 5 gives "2026-01-01T05:00:00Z". Rows therefore
    // share start times, in groups of four or five.
    for (int i = 0; i < 100; ++i)
        rows.append(QJsonObject{{"nome", QString("Evento %1").arg(i)}, {"local", "Salão"}, {"inicio", QString("2026-01-01T%1:00:00Z").arg(i % 24, 2, 10, QChar('0'))},
                                {"termino", "2026-12-31T00:00:00Z"}, {"qtd_profissionais", i}});
    const HttpReply insert = sendBlocking("POST", server.url() + "/rest/v1/eventos?select=id", QJsonDocument(rows).toJson(QJsonDocument::Compact),
                                          {{"apikey", key}, {"Authorization", "Bearer " + token}, {"Content-Type", "application/json"}, {"Prefer", "return=representation"}});
    const QJsonArray inserted = QJsonDocument::fromJson(insert.body).array();
    if (inserted.size() != 100) {
        std::fprintf(stderr, "could not prepare the data (%d)\n", insert.status);
        return 1;
    }
    // The first inserted row is the one every update targets, from every client.
    const QByteArray id = inserted[0].toObject().value("id").toString().toLatin1();
    const QUrl base(server.url());
    const QByteArray host = "Host: " + base.host().toLatin1() + "\r\n";
    const QByteArray auth = "apikey: " + key + "\r\nAuthorization: Bearer " + token + "\r\n";
    // Raw HTTP/1.1 requests sent as-is over keep-alive sockets. The GET has no body and therefore
    // no Content-Length.
    const QByteArray select = "GET /rest/v1/eventos?select=*&order=inicio.asc HTTP/1.1\r\n" + host + auth + "\r\n";
    const QByteArray body = R"({"qtd_profissionais":7})";
    const QByteArray update = "PATCH /rest/v1/eventos?id=eq." + id + " HTTP/1.1\r\n" + host + auth
        + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;

    // pgbench runs as the cluster owner in a transaction like the server's, with the same
    // role switch and claims, so the comparison is statement for statement.
    const QString claims = QString(R"({"role":"authenticated","sub":"%1"})").arg(session.value("user").toObject().value("id").toString());
    // Passing true to set_config scopes the role and claims to the transaction, the same way the
    // server's prelude does.
    const QString prelude = "begin;\nselect set_config('role', 'authenticated', true), set_config('request.jwt.claims', '" + claims + "', true);\n";
    // Returns the row count and the rows aggregated to JSON text; '[]' covers an empty table.
    const QString pgSelect = prelude + "select count(*), coalesce(json_agg(_r), '[]'::json)::text from (select _t0.* from public.eventos _t0 order by _t0.inicio asc) _r;\ncommit;\n";
    const QString pgUpdate = prelude + "update public.eventos set qtd_profissionais = 7 where id = '" + QString::fromLatin1(id) + "';\ncommit;\n";
    QTemporaryDir work;
    // pgbench connects through the Unix socket directory of the server's PostgreSQL.
    const QString socketDir = server.dataDir() + "/pg/run";

    std::printf("%-26s %8s %12s %10s %12s %10s %8s\n", "case", "clients", "server req/s", "p99 ms", "pgbench tps", "p99 ms", "ratio");
    // Each case runs the server, then pgbench, at 1, 10 and 50 clients. The ratio is server req/s
    // over pgbench tps, or 0 when pgbench reported none.
    for (const auto &[name, request, script] : {std::tuple{"select 100 eventos (JSON)", select, pgSelect}, std::tuple{"update one evento", update, pgUpdate}}) {
        for (int clients : {1, 10, 50}) {
            const Outcome s = throughServer(base, request, clients, seconds);
            const Outcome p = throughPgbench(socketDir, script, clients, seconds, work.path() + "/run");
            std::printf("%-26s %8d %12.0f %10.2f %12.0f %10.2f %8.2f%s\n", name, clients, s.perSecond, s.p99ms, p.perSecond, p.p99ms,
                        p.perSecond > 0 ? s.perSecond / p.perSecond : 0.0, s.errors ? "  (errors!)" : "");
        }
    }

    // Averages ten sequential password sign-ins; the replies are not checked.
    QElapsedTimer t;
    const int signIns = 10;
    t.start();
    for (int i = 0; i < signIns; ++i)
        sendBlocking("POST", server.url() + "/auth/v1/token?grant_type=password", R"({"email":"dono@bench.example","password":"segredo123"})",
             {{"apikey", key}, {"Content-Type", "application/json"}});
    std::printf("sign-in (bcrypt cost 10): %.1f ms each, sequential\n", t.nsecsElapsed() / 1e6 / signIns);
    return 0;
}
