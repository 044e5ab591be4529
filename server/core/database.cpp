/*
 * Pools PostgreSQL connections: Database owns each connection in m_all, keeps free ones in m_idle,
 * and parks callers in m_waiters when the pool is full. DbLease lends one connection and returns
 * it through giveBack on release. A returned connection is dropped when broken and rolled back
 * when still inside a transaction. Otherwise it goes straight to a waiter or back to idle. A
 * waiter woken with nullptr loops in acquire to look again; shutdown, failed opens and dropped
 * connections pass on a turn this way.
 */
#include "core/database.h"

#include <QJsonDocument>
#include <QPointer>
#include <libpq-fe.h>

// Moving empties other, so only one lease ever gives the connection back.
DbLease::DbLease(DbLease &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_conn(std::exchange(other.m_conn, nullptr)), m_error(std::move(other.m_error))
{
}

DbLease &DbLease::operator=(DbLease &&other) noexcept
{
    if (this != &other) {
        // The connection held before the assignment goes back first.
        release();
        m_db = std::exchange(other.m_db, nullptr);
        m_conn = std::exchange(other.m_conn, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

DbLease::~DbLease()
{
    release();
}

void DbLease::release()
{
    // A lease without a connection (failed or moved from) returns nothing; clearing both pointers
    // makes a second release harmless.
    if (m_db && m_conn)
        m_db->giveBack(m_conn);
    m_db = nullptr;
    m_conn = nullptr;
}

QCoro::Task<PgResult> DbLease::commit()
{
    PgResult result = co_await m_conn->exec(QByteArray("commit"));
    co_return result;
}

Database::Database(QByteArray conninfo, int poolSize, QObject *parent)
    : QObject(parent), m_conninfo(std::move(conninfo)), m_poolSize(poolSize)
{
}

Database::~Database()
{
    closeAll();
}

void Database::closeAll()
{
    m_closed = true;
    while (!m_waiters.empty())
        m_waiters.serveOne(nullptr);  // they find the pool closed
    m_idle.clear();
    m_all.clear();
}

QCoro::Task<bool> Database::open(QString *error)
{
    auto conn = co_await PgConnection::open(m_conninfo, error);
    if (!conn)
        co_return false;
    m_idle.push_back(conn.get());
    m_all.push_back(std::move(conn));
    co_return true;
}

QCoro::Task<DbLease> Database::acquire()
{
    // The QPointer turns null if the Database is destroyed while this coroutine is suspended; each
    // resume checks it before touching members.
    QPointer<Database> self(this);
    for (;;) {
        if (m_closed)
            co_return DbLease{};
        while (!m_idle.empty()) {
            PgConnection *c = m_idle.front();
            m_idle.pop_front();
            if (!c->isBroken())
                co_return DbLease(this, c);
            // Erasing from m_all destroys the broken connection and frees its slot.
            std::erase_if(m_all, [c](const auto &p) { return p.get() == c; });
        }
        // m_opening counts opens still in flight so concurrent callers cannot overshoot: with pool
        // size 8, seven connections and one opening, 7+1 is not below 8, so this caller waits.
        if (int(m_all.size()) + m_opening < m_poolSize) {
            ++m_opening;
            QString error;
            auto conn = co_await PgConnection::open(m_conninfo, &error);
            if (!self)
                co_return DbLease{};
            --m_opening;
            if (conn) {
                PgConnection *c = conn.get();
                m_all.push_back(std::move(conn));
                co_return DbLease(this, c);
            }
            DbLease failed;
            failed.setError(PgError::connection(error));
            // The failed open leaves a slot free; waking one waiter lets it try its own open
            // rather than wait on.
            wakeOneToRetry();
            co_return failed;
        }
        PgConnection *given = co_await m_waiters.wait();
        if (!self || m_closed)
            co_return DbLease{};
        if (given && !given->isBroken())
            co_return DbLease(this, given);
        if (given)
            giveBack(given);  // broke while on its way: drop it, someone may open a new one
    }
}

void Database::giveBack(PgConnection *conn)
{
    if (m_closed)
        return;
    if (conn->isBroken()) {
        std::erase_if(m_all, [conn](const auto &p) { return p.get() == conn; });
        wakeOneToRetry();
        return;
    }
    if (!conn->isIdle() || conn->transactionOpen()) {
        // Dropped mid-transaction (an error path): roll back before anyone else gets it.
        [](QPointer<Database> db, PgConnection *c) -> QCoro::Task<> {
            co_await c->exec(QByteArray("rollback"));
            if (db && !db->m_closed) {
                if (c->isBroken())
                    db->giveBack(c);
                else
                    db->handOut(c);
            }
        }(this, conn);
        return;
    }
    handOut(conn);
}

void Database::handOut(PgConnection *conn)
{
    if (m_closed)
        return;
    // A waiting caller gets the connection directly, so it never sits idle while someone waits.
    if (m_waiters.empty())
        m_idle.push_back(conn);
    else
        m_waiters.serveOne(conn);
}

void Database::wakeOneToRetry()
{
    if (!m_closed && !m_waiters.empty())
        m_waiters.serveOne(nullptr);
}

QCoro::Task<DbLease> Database::beginAs(QString role, QJsonObject claims)
{
    DbLease lease = co_await acquire();
    if (!lease) {
        if (lease.error().message.isEmpty())
            lease.setError(PgError::connection(QString::fromUtf8("database is shutting down")));
        co_return lease;
    }
    PgResult r = co_await lease->exec(QByteArray("begin"));
    if (r.ok()) {
        PgParams params;
        params.append(role.toUtf8());
        params.append(QJsonDocument(claims).toJson(QJsonDocument::Compact));
        r = co_await lease->exec(QByteArray("select set_config('role', $1, true), set_config('request.jwt.claims', $2, true)"), params);
    }
    if (!r.ok()) {
        DbLease failed;
        failed.setError(*r.error);
        co_return failed;  // `lease` rolls back as it goes out of scope
    }
    co_return lease;
}

QCoro::Task<PgResult> Database::exec(QByteArray sql, PgParams params)
{
    DbLease lease = co_await acquire();
    if (!lease) {
        PgResult r;
        r.error = lease.error().message.isEmpty() ? PgError::connection(QString::fromUtf8("database is shutting down")) : lease.error();
        co_return r;
    }
    PgResult result = co_await lease->exec(std::move(sql), std::move(params));
    co_return result;
}
