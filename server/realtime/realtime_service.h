#pragma once
// Live row changes for /realtime/v1/websocket.
//
// One connection as the database owner LISTENs on channel realtime_capture, where every
// transaction that changed a published table announces its id (see server/sql/realtime.sql).
// Notifications come in commit order; for each batch the service takes the transactions'
// changes out of the log, finds the subscribed channels whose bindings match, asks the
// database once per distinct role and claims which of those rows that subscriber may read
// (on a second connection, as the request role, switched per transaction like a REST
// request), and pushes them in commit order.
//
// All database work (batches and the checks of newly joined channels' bindings) runs one
// job after another on these two connections: a batch is finished before the next starts,
// and a join's bindings go live between two batches.
//
// When a change cannot be judged (a database error), the channels it concerned get phx_error:
// the client rejoins and refetches, so nothing is dropped without the client knowing.
#include "realtime/captured_change.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <deque>
#include <memory>
#include <optional>

class Database;
class HttpServer;
class Jwt;
class PgConnection;
class RealtimeSession;

class RealtimeService : public QObject {
    Q_OBJECT
public:
    // `db` is the request pool (only its connection settings are used); `ownerDb` the owner's.
    RealtimeService(HttpServer &http, Database &db, Database &ownerDb, const Jwt &jwt, QObject *parent = nullptr);
    ~RealtimeService() override;

    // Opens both connections, retrying every second until they are up; joins are refused
    // until then.
    QCoro::Task<> startFeed();
    bool feedReady() const { return m_listener && m_checker; }

private:
    struct PendingJoin {
        QPointer<RealtimeSession> session;
        QString topic;
        quint64 joinId;
    };

    void onNewWebSocket();
    void onNotification(const QString &channel, const QString &payload);
    void schedule();
    QCoro::Task<> work();
    QCoro::Task<> checkBindings(PendingJoin join);
    QCoro::Task<bool> takeAndDispatch(QList<qint64> txs);
    QCoro::Task<bool> dispatch(QList<CapturedChange> changes);
    QCoro::Task<std::optional<QSet<int>>> readable(QString role, QByteArray claims, QByteArray rows);
    QCoro::Task<std::optional<TableShape>> shape(QString role, quint32 relid);
    void failAllChannels();
    void checkConnections();

    HttpServer &m_http;
    Database &m_db;
    Database &m_ownerDb;
    const Jwt &m_jwt;
    std::unique_ptr<PgConnection> m_listener;  // owner: LISTEN, the log, the catalogue
    std::unique_ptr<PgConnection> m_checker;   // request login: visibility under each subscriber's role
    bool m_starting = false;
    bool m_working = false;
    QList<qint64> m_pendingTx;
    std::deque<PendingJoin> m_pendingJoins;
    QList<QPointer<RealtimeSession>> m_sessions;
    QHash<QPair<QString, quint32>, TableShape> m_shapes;
    QTimer m_watch;
};
