#include "realtime/realtime_session.h"

#include "core/jwt.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>

namespace {

const QString kRealtimePrefix = QStringLiteral("realtime:");

QByteArray jsonText(const QString &s)
{
    // A one-element array is the cheapest way to have Qt escape a string.
    const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return a.mid(1, a.size() - 2);
}

QByteArray refText(const std::optional<QString> &ref)
{
    return ref ? jsonText(*ref) : QByteArrayLiteral("null");
}

// The claims of a token whose signature was checked, for the messages about them.
QJsonObject unverifiedClaims(const QByteArray &token)
{
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(parts[1], QByteArray::Base64UrlEncoding);
    return decoded ? QJsonDocument::fromJson(*decoded).object() : QJsonObject{};
}

QString describe(const PostgresBinding &b)
{
    return QStringLiteral("[event: %1, schema: %2, table: %3, filter: %4]")
        .arg(b.event, b.schema, b.table, b.filter.value_or(QString()));
}

} // namespace

RealtimeSession::RealtimeSession(QWebSocket *socket, PhoenixVersion version, QByteArray apiKey, const Jwt *jwt,
                                 Feed feed, QObject *parent)
    : QObject(parent), m_socket(socket), m_version(version), m_apiKey(std::move(apiKey)), m_jwt(jwt),
      m_feed(std::move(feed))
{
    socket->setParent(this);
    // A join carries a few bindings and a token; nothing a client sends comes near this.
    socket->setMaxAllowedIncomingMessageSize(256 * 1024);
    connect(socket, &QWebSocket::textMessageReceived, this, &RealtimeSession::onTextMessage);
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this] { close(); });
    connect(socket, &QWebSocket::disconnected, this, &RealtimeSession::finished);
    m_idle.setSingleShot(true);
    m_idle.setInterval(kIdleTimeoutMs);
    connect(&m_idle, &QTimer::timeout, this, &RealtimeSession::close);
    m_idle.start();
}

RealtimeSession::~RealtimeSession() = default;

void RealtimeSession::close()
{
    m_channels.clear();
    if (m_socket)
        m_socket->close(QWebSocketProtocol::CloseCodeNormal);
}

void RealtimeSession::onTextMessage(const QString &text)
{
    m_idle.start();
    QString error;
    const auto m = parsePhoenixMessage(text.toUtf8(), m_version, &error);
    if (!m) {
        // Not the protocol at all: there is no topic to answer on.
        close();
        return;
    }
    if (m->topic == u"phoenix" && m->event == u"heartbeat") {
        reply(m->topic, m->ref, std::nullopt, QStringLiteral("ok"), {});
        return;
    }
    if (m->event == u"phx_join") {
        handleJoin(*m);
        return;
    }
    const auto it = m_channels.find(m->topic);
    if (it == m_channels.end()) {
        reply(m->topic, m->ref, m->joinRef, QStringLiteral("error"), {{QStringLiteral("reason"), QStringLiteral("unmatched topic")}});
        return;
    }
    if (m->event == u"phx_leave") {
        const auto joinRef = it->second.joinRef;
        m_channels.erase(it);
        reply(m->topic, m->ref, joinRef, QStringLiteral("ok"), {});
    } else if (m->event == u"access_token") {
        handleAccessToken(it->second, *m);
    }
    // Broadcast and presence are not served; their messages are ignored.
}

QString RealtimeSession::acceptToken(const QByteArray &token, RealtimeChannel &channel)
{
    const Jwt::Verified v = m_jwt->verify(token);
    if (!v.ok) {
        if (v.error == u"token is expired") {
            const qint64 exp = unverifiedClaims(token).value(u"exp").toInteger();
            return QStringLiteral("Token has expired %1 seconds ago").arg(qMax<qint64>(0, QDateTime::currentSecsSinceEpoch() - exp));
        }
        if (v.error == u"token has no expiry")
            return QStringLiteral("Fields `role` and `exp` are required in JWT");
        if (v.error == u"signature is invalid")
            return QStringLiteral("Failed to validate JWT signature");
        return QStringLiteral("The token provided is not a valid JWT");
    }
    const QString role = v.claims.value(u"role").toString();
    if (role.isEmpty())
        return QStringLiteral("Fields `role` and `exp` are required in JWT");
    channel.token = token;
    channel.role = role;
    channel.claims = QJsonDocument(v.claims).toJson(QJsonDocument::Compact);
    armExpiry(channel, qint64(v.claims.value(u"exp").toDouble()));
    return {};
}

void RealtimeSession::armExpiry(RealtimeChannel &channel, qint64 exp)
{
    if (!channel.expiry) {
        channel.expiry = std::make_unique<QTimer>();
        channel.expiry->setSingleShot(true);
        channel.expiry->setTimerType(Qt::PreciseTimer);
        const QString topic = channel.topic;
        connect(channel.expiry.get(), &QTimer::timeout, this, [this, topic] {
            const auto it = m_channels.find(topic);
            if (it == m_channels.end())
                return;
            const qint64 exp = unverifiedClaims(it->second.token).value(u"exp").toInteger();
            if (exp * 1000 > QDateTime::currentMSecsSinceEpoch()) {
                armExpiry(it->second, exp);
                return;
            }
            closeChannel(topic, QStringLiteral("Token has expired %1 seconds ago")
                                    .arg(qMax<qint64>(0, QDateTime::currentSecsSinceEpoch() - exp)));
        });
    }
    const qint64 msLeft = exp * 1000 - QDateTime::currentMSecsSinceEpoch();
    // QTimer takes an int; a token living longer than ~24 days is re-armed when it fires.
    channel.expiry->start(int(qBound<qint64>(0, msLeft, 24LL * 24 * 3600 * 1000)));
}

void RealtimeSession::handleJoin(const PhoenixMessage &m)
{
    if (!m.topic.startsWith(kRealtimePrefix) || m.topic.size() == kRealtimePrefix.size()) {
        reply(m.topic, m.ref, m.joinRef, QStringLiteral("error"), {{QStringLiteral("reason"), QStringLiteral("unmatched topic")}});
        return;
    }
    // Joining a topic again replaces the earlier join.
    m_channels.erase(m.topic);

    QByteArray token = m_apiKey;
    for (const auto key : {u"access_token", u"user_token"}) {
        const QString given = m.payload.value(key).toString();
        if (!given.isEmpty() && !given.startsWith(u"sb_")) {
            token = given.toUtf8();
            break;
        }
    }
    RealtimeChannel joined;
    joined.topic = m.topic;
    joined.joinRef = m.joinRef ? m.joinRef : m.ref;
    joined.joinId = m_nextJoinId++;
    const QString problem = acceptToken(token, joined);
    if (!problem.isEmpty()) {
        reply(m.topic, m.ref, joined.joinRef, QStringLiteral("error"),
              {{QStringLiteral("reason"), QStringLiteral("InvalidJWTToken: ") + problem}});
        return;
    }
    if (!m_feed.ready()) {
        reply(m.topic, m.ref, joined.joinRef, QStringLiteral("error"),
              {{QStringLiteral("reason"), QStringLiteral("RealtimeRestarting: Realtime is restarting, please standby")}});
        return;
    }
    const QJsonObject config = m.payload.value(u"config").toObject();
    joined.bindings = parsePostgresBindings(config.value(u"postgres_changes").toArray());
    joined.joinMessageRef = m.ref;
    // Pushes are frequent: their constant part is rendered once.
    joined.pushPrefix = m_version == PhoenixVersion::V1
        ? "{\"topic\":" + jsonText(m.topic) + ",\"event\":\"postgres_changes\",\"payload\":{\"ids\":["
        : '[' + refText(joined.joinRef) + ",null," + jsonText(m.topic) + ",\"postgres_changes\",{\"ids\":[";
    const quint64 joinId = joined.joinId;
    m_channels.emplace(m.topic, std::move(joined));
    // The reply goes out once the bindings are live, so a client that refetches when it
    // is subscribed misses nothing in between.
    m_feed.checkBindings(this, m.topic, joinId);
}

RealtimeChannel *RealtimeSession::channel(const QString &topic, quint64 joinId)
{
    const auto it = m_channels.find(topic);
    return it != m_channels.end() && it->second.joinId == joinId ? &it->second : nullptr;
}

void RealtimeSession::completeJoin(const QString &topic, quint64 joinId)
{
    RealtimeChannel *ch = channel(topic, joinId);
    if (!ch)
        return;
    QJsonArray entries;
    QStringList problems;
    for (const PostgresBinding &b : std::as_const(ch->bindings)) {
        entries.append(b.replyEntry());
        if (!b.problem.isEmpty())
            problems << b.problem + u' ' + describe(b);
    }
    ch->subscribed = problems.isEmpty();
    reply(topic, ch->joinMessageRef, ch->joinRef, QStringLiteral("ok"), {{QStringLiteral("postgres_changes"), entries}});
    if (ch->bindings.isEmpty())
        return;
    if (problems.isEmpty())
        systemMessage(*ch, QStringLiteral("postgres_changes"), QStringLiteral("ok"), QStringLiteral("Subscribed to PostgreSQL"));
    else
        systemMessage(*ch, QStringLiteral("postgres_changes"), QStringLiteral("error"),
                      QStringLiteral("Unable to subscribe to changes with given parameters: ") + problems.join(u"; "));
}

void RealtimeSession::handleAccessToken(RealtimeChannel &channel, const PhoenixMessage &m)
{
    const QString given = m.payload.value(u"access_token").toString();
    if (given.isEmpty() || given.startsWith(u"sb_") || given.toUtf8() == channel.token)
        return;
    const QString problem = acceptToken(given.toUtf8(), channel);
    if (!problem.isEmpty()) {
        closeChannel(channel.topic, problem);
        return;
    }
    if (channel.subscribed)
        systemMessage(channel, QStringLiteral("postgres_changes"), QStringLiteral("ok"), QStringLiteral("Subscribed to PostgreSQL"));
}

void RealtimeSession::closeChannel(const QString &topic, const QString &message)
{
    const auto it = m_channels.find(topic);
    if (it == m_channels.end())
        return;
    systemMessage(it->second, QStringLiteral("system"), QStringLiteral("error"), message);
    push(topic, QStringLiteral("phx_close"), {}, it->second.joinRef, it->second.joinRef);
    m_channels.erase(it);
}

void RealtimeSession::failChannel(const QString &topic)
{
    const auto it = m_channels.find(topic);
    if (it == m_channels.end())
        return;
    push(topic, QStringLiteral("phx_error"), {}, it->second.joinRef, it->second.joinRef);
    m_channels.erase(it);
}

void RealtimeSession::systemMessage(const RealtimeChannel &channel, const QString &extension, const QString &status,
                                    const QString &message)
{
    push(channel.topic, QStringLiteral("system"),
         {{QStringLiteral("extension"), extension},
          {QStringLiteral("status"), status},
          {QStringLiteral("message"), message},
          {QStringLiteral("channel"), channel.topic.mid(kRealtimePrefix.size())}},
         std::nullopt, channel.joinRef);
}

void RealtimeSession::reply(const QString &topic, const std::optional<QString> &ref, const std::optional<QString> &joinRef,
                            const QString &status, const QJsonObject &response)
{
    push(topic, QStringLiteral("phx_reply"), {{QStringLiteral("status"), status}, {QStringLiteral("response"), response}}, ref, joinRef);
}

void RealtimeSession::push(const QString &topic, const QString &event, const QJsonObject &payload,
                           const std::optional<QString> &ref, const std::optional<QString> &joinRef)
{
    if (!m_socket)
        return;
    m_socket->sendTextMessage(QString::fromUtf8(serializePhoenixMessage({topic, event, payload, ref, joinRef}, m_version)));
}

void RealtimeSession::pushChange(const RealtimeChannel &channel, std::span<const qint64> ids, const QByteArray &data)
{
    if (!m_socket)
        return;
    QByteArray frame = channel.pushPrefix;
    frame.reserve(frame.size() + data.size() + 32 + ids.size() * 12);
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i)
            frame += ',';
        frame += QByteArray::number(ids[i]);
    }
    frame += "],\"data\":";
    frame += data;
    frame += m_version == PhoenixVersion::V1 ? QByteArrayView("},\"ref\":null}") : QByteArrayView("}]");
    m_socket->sendTextMessage(QString::fromUtf8(frame));
}
