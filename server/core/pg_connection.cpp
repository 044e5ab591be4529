/*
 * Drives one non-blocking libpq connection from the Qt event loop. open() polls the connection
 * handshake, using a temporary socket notifier for each step; the constructor then keeps a read
 * notifier and a write notifier on the socket. run() lets one statement proceed at a time, using
 * m_busy and the resultReady signal to take turns. It sends the statement, flushes it through
 * onWritable(), and waits while onReadable() feeds collectResults(), which fills m_current and
 * sets m_done. NOTIFY messages are drained and emitted on every read.
 */
#include "core/pg_connection.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <libpq-fe.h>

using namespace std::chrono_literals;

namespace {

// With a null result every field is empty, so the message falls back to the connection's error
// text and SQLSTATE falls back to 08006, which isConnectionError() reports as a connection
// failure.
PgError errorFrom(const PGresult *res, const PGconn *conn)
{
    PgError e;
    auto field = [res](int code) { const char *v = res ? PQresultErrorField(res, code) : nullptr; return v ? QString::fromUtf8(v) : QString(); };
    e.sqlState = field(PG_DIAG_SQLSTATE).toLatin1();
    e.message = field(PG_DIAG_MESSAGE_PRIMARY);
    e.detail = field(PG_DIAG_MESSAGE_DETAIL);
    e.hint = field(PG_DIAG_MESSAGE_HINT);
    e.constraint = field(PG_DIAG_CONSTRAINT_NAME);
    if (e.message.isEmpty())
        e.message = QString::fromUtf8(conn ? PQerrorMessage(conn) : "connection failed").trimmed();
    if (e.sqlState.isEmpty())
        e.sqlState = "08006";
    return e;
}

// Waits until the socket is readable (or writable) or the timeout passes.
QCoro::Task<bool> waitSocket(int fd, QSocketNotifier::Type type, std::chrono::milliseconds timeout)
{
    QSocketNotifier notifier(fd, type);
    const auto fired = co_await qCoro(&notifier, &QSocketNotifier::activated, timeout);
    co_return fired.has_value();
}

PgResult closedResult()
{
    PgResult r;
    r.error = PgError::connection(QString::fromUtf8("connection to PostgreSQL lost"));
    return r;
}

} // namespace

PgConnection::PgConnection(pg_conn *conn) : m_conn(conn)
{
    const int fd = PQsocket(m_conn);
    m_read = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    m_write = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    // A writable socket fires continuously, so writing is watched only while PQflush() reports
    // unsent data.
    m_write->setEnabled(false);
    connect(m_read.get(), &QSocketNotifier::activated, this, &PgConnection::onReadable);
    connect(m_write.get(), &QSocketNotifier::activated, this, &PgConnection::onWritable);
}

PgConnection::~PgConnection()
{
    // The notifiers are removed before PQfinish() closes the socket they watch.
    m_read.reset();
    m_write.reset();
    if (m_conn)
        PQfinish(m_conn);
}

QCoro::Task<std::unique_ptr<PgConnection>> PgConnection::open(QByteArray conninfo, QString *error)
{
    PGconn *conn = PQconnectStart(conninfo.constData());
    if (!conn || PQstatus(conn) == CONNECTION_BAD) {
        if (error)
            *error = QString::fromUtf8(conn ? PQerrorMessage(conn) : "out of memory").trimmed();
        if (conn)
            PQfinish(conn);
        co_return std::unique_ptr<PgConnection>();
    }
    // Starts from WRITING, as libpq's polling loop expects; the 15 s limit applies to each wait,
    // not to the whole handshake.
    PostgresPollingStatusType poll = PGRES_POLLING_WRITING;
    while (poll != PGRES_POLLING_OK && poll != PGRES_POLLING_FAILED) {
        const auto type = poll == PGRES_POLLING_READING ? QSocketNotifier::Read : QSocketNotifier::Write;
        if (!co_await waitSocket(PQsocket(conn), type, 15s)) {
            if (error)
                *error = QString::fromUtf8("timeout connecting to PostgreSQL");
            PQfinish(conn);
            co_return std::unique_ptr<PgConnection>();
        }
        poll = PQconnectPoll(conn);
    }
    if (poll == PGRES_POLLING_FAILED) {
        if (error)
            *error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        co_return std::unique_ptr<PgConnection>();
    }
    // Non-blocking mode keeps PQsendQuery() and PQflush() from stalling the event loop when the
    // socket buffer is full.
    PQsetnonblocking(conn, 1);
    // NOTICEs (e.g. "already exists, skipping" from idempotent scripts) are not for the operator.
    PQsetNoticeProcessor(conn, [](void *, const char *) {}, nullptr);
    co_return std::unique_ptr<PgConnection>(new PgConnection(conn));
}

bool PgConnection::isBroken() const
{
    return m_broken || PQstatus(m_conn) != CONNECTION_OK;
}

bool PgConnection::transactionOpen() const
{
    const auto st = PQtransactionStatus(m_conn);
    return st == PQTRANS_INTRANS || st == PQTRANS_INERROR || st == PQTRANS_ACTIVE;
}

QCoro::Task<PgResult> PgConnection::exec(QByteArray sql, PgParams params)
{
    return run(std::move(sql), std::move(params), false);
}

QCoro::Task<PgResult> PgConnection::execScript(QByteArray sql)
{
    return run(std::move(sql), {}, true);
}

QCoro::Task<PgResult> PgConnection::run(QByteArray sql, PgParams params, bool script)
{
    QPointer<PgConnection> self(this);
    // Queued callers wake on each resultReady and check m_busy again, so at most one statement is
    // in flight; the QPointer check returns an error if the connection was destroyed in the
    // meantime.
    while (m_busy) {
        co_await qCoro(this, &PgConnection::resultReady);
        if (!self)
            co_return closedResult();
    }
    if (isBroken())
        co_return closedResult();

    m_busy = true;
    m_current = PgResult{};
    m_haveResult = false;
    m_done = false;
    int sent;
    if (script) {
        // The plain query path accepts several semicolon-separated statements but no parameters;
        // PQsendQueryParams takes exactly one statement.
        sent = PQsendQuery(m_conn, sql.constData());
    } else {
        std::vector<const char *> values;
        values.reserve(params.size());
        for (const PgParam &p : params)
            values.push_back(p ? p->constData() : nullptr);
        sent = PQsendQueryParams(m_conn, sql.constData(), int(params.size()), nullptr, values.data(), nullptr, nullptr, 0);
    }
    // On a send failure the turn is released and resultReady is emitted so a queued caller can
    // proceed; that caller then gets closedResult() if the connection broke.
    if (!sent) {
        m_busy = false;
        m_broken = PQstatus(m_conn) != CONNECTION_OK;
        PgResult r;
        r.error = errorFrom(nullptr, m_conn);
        emit resultReady();
        co_return r;
    }
    onWritable();  // flush what fits now; the write notifier does the rest
    if (collectResults()) {
        // finished synchronously (rare)
    }
    // resultReady also fires for other callers' zero-delay wake-ups, so only m_done ends this
    // wait.
    while (!m_done) {
        co_await qCoro(this, &PgConnection::resultReady);
        if (!self)
            co_return closedResult();
    }
    PgResult r = std::move(m_current);
    m_busy = false;
    // Wake one queued caller (and anyone waiting on the result); they re-check m_busy.
    QTimer::singleShot(0, this, [this] { if (!m_busy) emit resultReady(); });
    co_return r;
}

void PgConnection::onWritable()
{
    // PQflush() returns 0 when everything is sent, 1 when data remains and -1 on failure.
    const int rc = PQflush(m_conn);
    if (rc == 1) {
        m_write->setEnabled(true);
    } else {
        m_write->setEnabled(false);
        if (rc < 0) {
            m_broken = true;
            // Only a statement in flight receives the error; an idle connection is just marked
            // broken, and its next run() returns closedResult().
            if (m_busy && !m_done) {
                m_current.error = errorFrom(nullptr, m_conn);
                m_done = true;
                emit resultReady();
            }
        }
    }
}

void PgConnection::onReadable()
{
    if (!PQconsumeInput(m_conn)) {
        m_broken = true;
        m_read->setEnabled(false);
        if (m_busy && !m_done) {
            m_current.error = errorFrom(nullptr, m_conn);
            m_done = true;
            emit resultReady();
        }
        return;
    }
    drainNotifications();
    // Notifications are drained before results, even when no statement is running, because NOTIFY
    // messages can arrive at any time.
    if (m_busy && !m_done && collectResults())
        emit resultReady();
}

void PgConnection::drainNotifications()
{
    while (PGnotify *n = PQnotifies(m_conn)) {
        const QString channel = QString::fromUtf8(n->relname);
        const QString payload = QString::fromUtf8(n->extra);
        PQfreemem(n);
        emit notification(channel, payload);
    }
}

// Reads every complete result; returns true once the statement is finished.
bool PgConnection::collectResults()
{
    // When PQisBusy() is false, PQgetResult() will not block; when more input is needed the loop
    // ends with false and the next readable event continues the work.
    while (!PQisBusy(m_conn)) {
        PGresult *res = PQgetResult(m_conn);
        if (!res) {
            m_done = true;
            return true;
        }
        const ExecStatusType st = PQresultStatus(res);
        if (st == PGRES_FATAL_ERROR || st == PGRES_BAD_RESPONSE || st == PGRES_NONFATAL_ERROR) {
            // The first fatal or bad-response result wins, and rows and counts from later results
            // are then ignored; a non-fatal result never sets the error.
            if (!m_current.error && st != PGRES_NONFATAL_ERROR)
                m_current.error = errorFrom(res, m_conn);
        } else if (!m_current.error && st == PGRES_TUPLES_OK) {
            // Each row set replaces the previous one, so a script such as select 1; select 2 keeps
            // only the row holding 2.
            m_current.columns.clear();
            m_current.rows.clear();
            const int nf = PQnfields(res);
            const int nt = PQntuples(res);
            for (int c = 0; c < nf; ++c)
                m_current.columns.append(QByteArray(PQfname(res, c)));
            m_current.rows.reserve(nt);
            for (int r = 0; r < nt; ++r) {
                QList<std::optional<QByteArray>> row;
                row.reserve(nf);
                for (int c = 0; c < nf; ++c) {
                    if (PQgetisnull(res, r, c))
                        row.append(std::nullopt);
                    else
                        row.append(QByteArray(PQgetvalue(res, r, c), PQgetlength(res, r, c)));
                }
                m_current.rows.append(std::move(row));
            }
            m_current.affected = nt;
        } else if (!m_current.error && st == PGRES_COMMAND_OK) {
            // PQcmdTuples() gives the count as text, for example 3 for an UPDATE of three rows.
            // For commands without a count it gives an empty string, which toLongLong() turns into
            // 0.
            m_current.affected = QByteArray(PQcmdTuples(res)).toLongLong();
        }
        PQclear(res);
    }
    return false;
}
