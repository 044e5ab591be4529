#pragma once
// One WebSocket connection on /realtime/v1/websocket and the channels joined over it.
//
// Handles heartbeats, phx_join (token check; the service checks the bindings against the
// database, then the reply with the binding ids and "Subscribed to PostgreSQL"),
// access_token updates, phx_leave, the end of a token's life (system error, then phx_close)
// and an idle connection. The service asks every session for its subscribed channels and
// pushes changes through it.
#include "realtime/phoenix_message.h"
#include "realtime/postgres_binding.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <span>
#include <memory>

class Jwt;
class QWebSocket;

struct RealtimeChannel {
    QString topic;
    std::optional<QString> joinRef;
    std::optional<QString> joinMessageRef;  // the ref the join reply answers
    QByteArray pushPrefix;       // the start of every postgres_changes frame, up to the ids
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
    // Hooks into the service: whether changes can be followed at all (joins are refused
    // otherwise), and the request to check a joined channel's bindings, after which the
    // service calls completeJoin().
    struct Feed {
        std::function<bool()> ready;
        std::function<void(RealtimeSession *, QString topic, quint64 joinId)> checkBindings;
    };
    RealtimeSession(QWebSocket *socket, PhoenixVersion version, QByteArray apiKey, const Jwt *jwt, Feed feed,
                    QObject *parent = nullptr);
    ~RealtimeSession() override;

    const std::map<QString, RealtimeChannel> &channels() const { return m_channels; }
    // The channel of that join, unless it was left or joined anew since.
    RealtimeChannel *channel(const QString &topic, quint64 joinId);
    // The bindings are checked (their `problem` and `filterValue` set): reply to the join,
    // say whether the channel is subscribed, and let changes flow.
    void completeJoin(const QString &topic, quint64 joinId);

    // A postgres_changes push on one of this session's channels. `data` is the change's
    // "data" object already in JSON text.
    void pushChange(const RealtimeChannel &channel, std::span<const qint64> ids, const QByteArray &data);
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

    QPointer<QWebSocket> m_socket;
    PhoenixVersion m_version;
    QByteArray m_apiKey;
    const Jwt *m_jwt;
    Feed m_feed;
    std::map<QString, RealtimeChannel> m_channels;
    QTimer m_idle;
    quint64 m_nextJoinId = 1;
};
