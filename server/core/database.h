#pragma once
// A small pool of PgConnections shared by every request.
//
//   Database db(conninfo, 8);
//   PgResult r = co_await db.exec("select ...", {param});        // any free connection
//   DbLease tx = co_await db.beginAs("authenticated", claims);   // transaction under a role
//   if (!tx) { /* tx.error() */ }
//   PgResult r = co_await tx->exec(sql, params);
//   co_await tx.commit();                                        // else rolled back on release
//
// beginAs() opens a transaction, switches to `role` (SET LOCAL ROLE through set_config) and
// sets `request.jwt.claims` for the transaction, so auth.uid() and row-level security see
// the caller. A lease that is dropped inside an open transaction is rolled back before
// its connection goes back to the pool; broken connections are replaced.
#include "core/pg_connection.h"

#include <QJsonObject>
#include <QObject>
#include <deque>
#include <memory>
#include <vector>

class Database;

class DbLease {
public:
    DbLease() = default;
    DbLease(Database *db, PgConnection *conn) : m_db(db), m_conn(conn) {}
    DbLease(DbLease &&other) noexcept;
    DbLease &operator=(DbLease &&other) noexcept;
    DbLease(const DbLease &) = delete;
    DbLease &operator=(const DbLease &) = delete;
    ~DbLease();

    explicit operator bool() const { return m_conn != nullptr; }
    PgConnection *operator->() const { return m_conn; }
    PgConnection *connection() const { return m_conn; }
    const PgError &error() const { return m_error; }
    void setError(PgError e) { m_error = std::move(e); }

    // COMMIT; returns the result (an error when the commit failed, e.g. a deferred constraint).
    QCoro::Task<PgResult> commit();
    void release();

private:
    Database *m_db = nullptr;
    PgConnection *m_conn = nullptr;
    PgError m_error;
};

class Database : public QObject {
    Q_OBJECT
public:
    Database(QByteArray conninfo, int poolSize, QObject *parent = nullptr);
    ~Database() override;

    // Opens one connection to check the settings; false and `error` when PostgreSQL is unreachable.
    QCoro::Task<bool> open(QString *error);
    const QByteArray &conninfo() const { return m_conninfo; }

    // A connection for several statements; waits while all are busy.
    QCoro::Task<DbLease> acquire();
    // A transaction as `role` with `claims` in request.jwt.claims. On failure the lease is empty
    // and carries the error.
    QCoro::Task<DbLease> beginAs(QString role, QJsonObject claims);
    // One statement on a free connection, outside any explicit transaction.
    QCoro::Task<PgResult> exec(QByteArray sql, PgParams params = {});

    void closeAll();

signals:
    void connectionReleased();

private:
    friend class DbLease;
    void giveBack(PgConnection *conn);

    QByteArray m_conninfo;
    int m_poolSize;
    std::vector<std::unique_ptr<PgConnection>> m_all;
    std::deque<PgConnection *> m_idle;
    int m_opening = 0;
    bool m_closed = false;
};
