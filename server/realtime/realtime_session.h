#pragma once
// One WebSocket connection on /realtime/v1/websocket and the channels joined over it.
//
// Handles heartbeats, phx_join (token check, binding ids in the reply, then the database
// check of the bindings and "Subscribed to PostgreSQL"), access_token updates, phx_leave,
// the end of a token's life (system error, then phx_close) and an idle connection. The
// change feed asks every session for its subscribed channels and pushes changes through it.
#include "realtime/phoenix_message.h"
#include "realtime/postgres_binding.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

class Database;
class Jwt;
class QWebSocket;

struct RealtimeChannel {
    QString topic;
    std::optional<QString> joinRef;
    QList<PostgresBinding> bindings;
    bool subscribed = false;     // bindings checked by the database; changes flow
    QByteArray token;            // the access token in force
    QString role;                // its `role` claim
    QByteArray claims;           // its claims, compact JSON
    std::unique_ptr<QTimer> expiry;
    quint64 joinId = 0;          // tells this join from a later join of the same topic
};

class RealtimeSession : public QObject {
    Q_OBJECT
public:
    // Takes ownership of `socket`. `apiKey` is the key the connection was opened with; it is
    // the access token of a join that brings none.
    // Joins are refused while `feedReady` says changes cannot be followed.
    RealtimeSession(QWebSocket *socket, PhoenixVersion version, QByteArray apiKey, Database *db,
                    const Jwt *jwt, std::function<bool()> feedReady, QObject *parent = nullptr);
    ~RealtimeSession() override;

    const std::map<QString, RealtimeChannel> &channels() const { return m_channels; }

    // A postgres_changes push. `data` is the change's "data" object already in JSON text.
    void pushChange(const QString &topic, const QList<qint64> &ids, const QByteArray &data);
    // The channel broke on the server side: the client rejoins it (and so refetches).
    void failChannel(const QString &topic);

    void close();

    // How long a connection may stay silent before it is closed (the client's heartbeat
    // comes every 25 seconds).
    static constexpr int kIdleTimeoutMs = 60'000;

signals:
    void finished();

private:
    void onTextMessage(const QString &text);
    void handleJoin(const PhoenixMessage &m);
    void handleAccessToken(RealtimeChannel &channel, const PhoenixMessage &m);
    void reply(const QString &topic, const std::optional<QString> &ref, const std::optional<QString> &joinRef,
               const QString &status, const QJsonObject &response);
    void push(const QString &topic, const QString &event, const QJsonObject &payload,
              const std::optional<QString> &ref = std::nullopt, const std::optional<QString> &joinRef = std::nullopt);
    void systemMessage(const RealtimeChannel &channel, const QString &extension, const QString &status, const QString &message);
    // Sends the system error and phx_close, then forgets the channel.
    void closeChannel(const QString &topic, const QString &message);
    // Token checks. On success fills role and claims; otherwise returns the reason.
    QString acceptToken(const QByteArray &token, RealtimeChannel &channel);
    void armExpiry(RealtimeChannel &channel, qint64 exp);
    // Checks the bindings against the catalogue and makes them live.
    QCoro::Task<> subscribe(QString topic, quint64 joinId);

    QPointer<QWebSocket> m_socket;
    PhoenixVersion m_version;
    QByteArray m_apiKey;
    Database *m_db;
    const Jwt *m_jwt;
    std::function<bool()> m_feedReady;
    std::map<QString, RealtimeChannel> m_channels;
    QTimer m_idle;
    quint64 m_nextJoinId = 1;
};
