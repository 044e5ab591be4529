#pragma once
// One non-blocking libpq connection driven by the Qt event loop (QSocketNotifier).
//   auto conn = co_await PgConnection::open(conninfo);   // nullptr + error on failure
//   PgResult r = co_await conn->exec("select $1::int + 1", {QByteArray("41")});
// exec() runs one statement with parameters bound separately from the text
// (PQsendQueryParams); execScript() runs several statements without parameters (migrations).
// Statements on one connection run one after another; a second exec() waits its turn.
// LISTEN: emits notification(channel, payload) for NOTIFY messages that arrive.
#include "core/pg_result.h"

#include <QObject>
#include <QPointer>
#include <QCoroTask>
#include <memory>
#include <deque>

struct pg_conn;
class QSocketNotifier;

class PgConnection : public QObject {
    Q_OBJECT
public:
    ~PgConnection() override;

    // Connects without blocking the event loop.
    static QCoro::Task<std::unique_ptr<PgConnection>> open(QByteArray conninfo, QString *error);

    QCoro::Task<PgResult> exec(QByteArray sql, PgParams params = {});
    QCoro::Task<PgResult> execScript(QByteArray sql);

    bool isBroken() const;
    bool isIdle() const { return !m_busy; }
    // True inside BEGIN ... COMMIT/ROLLBACK (also after a failed statement in it).
    bool transactionOpen() const;

signals:
    void notification(const QString &channel, const QString &payload);
    void resultReady();

private:
    explicit PgConnection(pg_conn *conn);
    QCoro::Task<PgResult> run(QByteArray sql, PgParams params, bool script);
    void onReadable();
    void onWritable();
    void drainNotifications();
    bool collectResults();

    pg_conn *m_conn = nullptr;
    std::unique_ptr<QSocketNotifier> m_read;
    std::unique_ptr<QSocketNotifier> m_write;
    bool m_busy = false;
    bool m_broken = false;
    PgResult m_current;
    bool m_haveResult = false;
    bool m_done = false;
};
