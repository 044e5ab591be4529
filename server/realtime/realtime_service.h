#pragma once
// Live row changes for /realtime/v1/websocket.
//
// One dedicated connection LISTENs on channel realtime_capture, where every transaction that
// changed a published table announces its id (see server/sql/realtime.sql). Notifications
// come in commit order; for each batch the service takes the transactions' changes out of the
// log, finds the subscribed channels whose bindings match, asks the database once per
// distinct role and claims which of those rows that subscriber may read, and pushes them in
// commit order. A batch is finished before the next one starts.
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
    // `db` is the request pool (visibility checks run there under each subscriber's role);
    // `ownerDb` reaches the change log and the catalogue.
    RealtimeService(HttpServer &http, Database &db, Database &ownerDb, const Jwt &jwt, QObject *parent = nullptr);
    ~RealtimeService() override;

    // Opens the listening connection, retrying every second until it is up; joins are
    // refused until then.
    QCoro::Task<> startFeed();
    bool feedReady() const { return m_listener != nullptr; }

private:
    void onNewWebSocket();
    void onNotification(const QString &channel, const QString &payload);
    QCoro::Task<> drain();
    QCoro::Task<bool> dispatch(QList<CapturedChange> changes);
    QCoro::Task<std::optional<QSet<int>>> readable(QString role, QByteArray claims, QByteArray rows);
    QCoro::Task<std::optional<TableShape>> shape(QString role, quint32 relid);
    void failAllChannels();
    void checkListener();

    HttpServer &m_http;
    Database &m_db;
    Database &m_ownerDb;
    const Jwt &m_jwt;
    std::unique_ptr<PgConnection> m_listener;
    bool m_starting = false;
    QList<qint64> m_pendingTx;
    bool m_draining = false;
    QList<QPointer<RealtimeSession>> m_sessions;
    QHash<QPair<QString, quint32>, TableShape> m_shapes;
    QTimer m_watch;
};
