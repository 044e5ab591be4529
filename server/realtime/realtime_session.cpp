/*
 * Drives one client WebSocket. Each text frame is parsed as a Phoenix message and routed to a
 * heartbeat, join, leave or token-update handler, and every answer goes out through push, which
 * serialises it in the connection's protocol version. A join checks its token and stores the
 * channel under its topic in m_channels. A coroutine then runs subscribe to check each binding
 * against the database, and only after that sends the ok reply and the system status. Each channel
 * keeps its token's role and claims and a timer that closes the channel when the token expires.
 * The idle timer closes the whole connection after a minute without frames.
 */
#include "realtime/realtime_session.h"

#include "core/database.h"
#include "core/jwt.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>

namespace {

// Every joinable topic starts with this prefix; systemMessage strips it to report the bare channel
// name.
const QString kRealtimePrefix = QStringLiteral("realtime:");

// Whether the binding's table is published, and its filter value in the column's type.
const QByteArray kBindingSql =
    "select p::oid, case when p is not null and $2::text is not null "
    "then jsonb_build_array(realtime_capture.filter_value(p, $2, $3)) end "
    "from realtime_capture.published('public', $1) p";

QByteArray jsonText(const QString &s)
{
    // A one-element array is the cheapest way to have Qt escape a string.
    const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    // Example: s = a"b serialises as ["a\"b"], and dropping the first and last byte leaves "a\"b",
    // a quoted JSON string ready to splice into a frame.
    return a.mid(1, a.size() - 2);
}

QByteArray refText(const std::optional<QString> &ref)
{
    // An absent ref is written as the JSON literal null, which fills the first slot of the V2
    // array frame.
    return ref ? jsonText(*ref) : QByteArrayLiteral("null");
}

// The claims of a token whose signature was checked, for the messages about them.
QJsonObject unverifiedClaims(const QByteArray &token)
{
    // A token that is not three parts, or whose middle part is not valid base64url, gives an empty
    // object, so a later read of exp yields 0.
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

RealtimeSession::RealtimeSession(QWebSocket *socket, PhoenixVersion version, QByteArray apiKey, Database *db,
                                 const Jwt *jwt, std::function<bool()> feedReady, QObject *parent)
    : QObject(parent), m_socket(socket), m_version(version), m_apiKey(std::move(apiKey)), m_db(db), m_jwt(jwt),
      m_feedReady(std::move(feedReady))
{
    // Parenting makes the socket die with the session; m_socket is a QPointer, so push and close
    // notice if the socket goes first.
    socket->setParent(this);
    // A join carries a few bindings and a token; nothing a client sends comes near this.
    socket->setMaxAllowedIncomingMessageSize(256 * 1024);
    connect(socket, &QWebSocket::textMessageReceived, this, &RealtimeSession::onTextMessage);
    // Binary frames are not part of the protocol served here, so one closes the connection.
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this] { close(); });
    connect(socket, &QWebSocket::disconnected, this, &RealtimeSession::finished);
    m_idle.setSingleShot(true);
    m_idle.setInterval(kIdleTimeoutMs);
    connect(&m_idle, &QTimer::timeout, this, &RealtimeSession::close);
    // Single-shot and restarted on every text frame, so the connection closes 60 seconds after the
    // last one.
    m_idle.start();
}

RealtimeSession::~RealtimeSession() = default;

void RealtimeSession::close()
{
    // Clearing the map first destroys every channel's expiry timer, so none of them fires on a
    // closing connection.
    m_channels.clear();
    if (m_socket)
        m_socket->close(QWebSocketProtocol::CloseCodeNormal);
}

void RealtimeSession::onTextMessage(const QString &text)
{
    // Any text frame counts as activity, even one that then fails to parse.
    m_idle.start();
    QString error;
    const auto m = parsePhoenixMessage(text.toUtf8(), m_version, &error);
    if (!m) {
        // Not the protocol at all: there is no topic to answer on.
        close();
        return;
    }
    // Heartbeats travel on topic phoenix, which is never a joined channel, so they are answered
    // before the channel lookup.
    if (m->topic == u"phoenix" && m->event == u"heartbeat") {
        reply(m->topic, m->ref, std::nullopt, QStringLiteral("ok"), {});
        return;
    }
    // Joins are handled before the lookup because their topic is not in m_channels yet.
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
        // The joinRef is copied first because erase invalidates the iterator.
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
        // The verifier's error text selects the client message. For example, a token that expired
        // at second 1000 and is checked at 1042 reads "Token has expired 42 seconds ago", and the
        // count is never negative.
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
    // A verified token without a role gets the same message as one without exp.
    const QString role = v.claims.value(u"role").toString();
    if (role.isEmpty())
        return QStringLiteral("Fields `role` and `exp` are required in JWT");
    // The channel is changed only after every check passes, so a rejected token leaves the
    // channel's fields as they were.
    channel.token = token;
    channel.role = role;
    channel.claims = QJsonDocument(v.claims).toJson(QJsonDocument::Compact);
    armExpiry(channel, qint64(v.claims.value(u"exp").toDouble()));
    return {};
}

void RealtimeSession::armExpiry(RealtimeChannel &channel, qint64 exp)
{
    // The timer is created once per channel and reused; it lives in the channel, so erasing the
    // channel stops it.
    if (!channel.expiry) {
        channel.expiry = std::make_unique<QTimer>();
        channel.expiry->setSingleShot(true);
        channel.expiry->setTimerType(Qt::PreciseTimer);
        // The slot captures the topic rather than the channel and looks it up again, because the
        // channel may have been left by the time the timer fires.
        const QString topic = channel.topic;
        connect(channel.expiry.get(), &QTimer::timeout, this, [this, topic] {
            const auto it = m_channels.find(topic);
            if (it == m_channels.end())
                return;
            // exp is read again from the token now in force, which an access_token update may have
            // replaced; an exp still in the future re-arms the timer instead of closing the
            // channel.
            const qint64 exp = unverifiedClaims(it->second.token).value(u"exp").toInteger();
            if (exp * 1000 > QDateTime::currentMSecsSinceEpoch()) {
                armExpiry(it->second, exp);
                return;
            }
            closeChannel(topic, QStringLiteral("Token has expired %1 seconds ago")
                                    .arg(qMax<qint64>(0, QDateTime::currentSecsSinceEpoch() - exp)));
        });
    }
    // Example: an exp 90 seconds away gives msLeft 90000. A past exp gives a negative value that
    // the bound raises to 0, so the timer fires at once. The upper bound, 2,073,600,000 ms, stays
    // below the int maximum of 2,147,483,647.
    const qint64 msLeft = exp * 1000 - QDateTime::currentMSecsSinceEpoch();
    // QTimer takes an int; a token living longer than ~24 days is re-armed when it fires.
    channel.expiry->start(int(qBound<qint64>(0, msLeft, 24LL * 24 * 3600 * 1000)));
}

void RealtimeSession::handleJoin(const PhoenixMessage &m)
{
    // A topic must be "realtime:" followed by at least one character; "realtime:" alone, or any
    // other prefix, is refused.
    if (!m.topic.startsWith(kRealtimePrefix) || m.topic.size() == kRealtimePrefix.size()) {
        reply(m.topic, m.ref, m.joinRef, QStringLiteral("error"), {{QStringLiteral("reason"), QStringLiteral("unmatched topic")}});
        return;
    }
    // Joining a topic again replaces the earlier join.
    m_channels.erase(m.topic);

    // The connection's API key is the fallback. The first non-empty access_token, then user_token,
    // in the payload wins, and values starting with sb_ are skipped as if absent.
    QByteArray token = m_apiKey;
    for (const auto key : {u"access_token", u"user_token"}) {
        const QString given = m.payload.value(key).toString();
        if (!given.isEmpty() && !given.startsWith(u"sb_")) {
            token = given.toUtf8();
            break;
        }
    }
    RealtimeChannel channel;
    channel.topic = m.topic;
    // A message without a joinRef uses its own ref, so later frames of the channel still carry an
    // identifying join ref.
    channel.joinRef = m.joinRef ? m.joinRef : m.ref;
    // Each join takes a fresh id, so work started for an earlier join of the same topic can tell
    // it has been replaced.
    channel.joinId = m_nextJoinId++;
    const QString problem = acceptToken(token, channel);
    if (!problem.isEmpty()) {
        reply(m.topic, m.ref, channel.joinRef, QStringLiteral("error"),
              {{QStringLiteral("reason"), QStringLiteral("InvalidJWTToken: ") + problem}});
        return;
    }
    // The feed check comes after the token check, so a bad token is reported even while the feed
    // is down.
    if (!m_feedReady()) {
        reply(m.topic, m.ref, channel.joinRef, QStringLiteral("error"),
              {{QStringLiteral("reason"), QStringLiteral("RealtimeRestarting: Realtime is restarting, please standby")}});
        return;
    }
    const QJsonObject config = m.payload.value(u"config").toObject();
    channel.bindings = parsePostgresBindings(config.value(u"postgres_changes").toArray());
    const quint64 joinId = channel.joinId;
    const QString topic = m.topic;
    const auto ref = m.ref;
    // The channel is stored with subscribed still false; subscribe sets it when its checks finish.
    m_channels.emplace(topic, std::move(channel));

    // The reply goes out once the bindings are live, so a client that refetches when it
    // is subscribed misses nothing in between.
    [](QPointer<RealtimeSession> self, QString topic, quint64 joinId, std::optional<QString> ref) -> QCoro::Task<> {
        // self is valid here because the lambda runs inside handleJoin up to its first suspension;
        // after the await it may be gone.
        co_await self->subscribe(topic, joinId);
        if (!self)
            co_return;
        const auto it = self->m_channels.find(topic);
        // If the topic was left, closed or joined again in the meantime, this reply would be
        // stale, so nothing is sent.
        if (it == self->m_channels.end() || it->second.joinId != joinId)
            co_return;
        RealtimeChannel &ch = it->second;
        QJsonArray entries;
        for (const PostgresBinding &b : ch.bindings)
            entries.append(b.replyEntry());
        self->reply(topic, ref, ch.joinRef, QStringLiteral("ok"), {{QStringLiteral("postgres_changes"), entries}});
        // A join without postgres_changes bindings gets only the reply and no system message.
        if (ch.bindings.isEmpty())
            co_return;
        QStringList problems;
        for (const PostgresBinding &b : ch.bindings)
            if (!b.problem.isEmpty())
                problems << b.problem + u' ' + describe(b);
        if (problems.isEmpty())
            self->systemMessage(ch, QStringLiteral("postgres_changes"), QStringLiteral("ok"), QStringLiteral("Subscribed to PostgreSQL"));
        else
            self->systemMessage(ch, QStringLiteral("postgres_changes"), QStringLiteral("error"),
                                QStringLiteral("Unable to subscribe to changes with given parameters: ") + problems.join(u"; "));
    }(this, topic, joinId, ref);
}

QCoro::Task<> RealtimeSession::subscribe(QString topic, quint64 joinId)
{
    // The session, or the channel, can vanish at every await. find therefore re-checks both and
    // compares the joinId, returning null when the join was replaced.
    QPointer<RealtimeSession> self(this);
    auto find = [&]() -> RealtimeChannel * {
        if (!self)
            return nullptr;
        const auto it = self->m_channels.find(topic);
        return it != self->m_channels.end() && it->second.joinId == joinId ? &it->second : nullptr;
    };
    RealtimeChannel *ch = find();
    if (!ch)
        co_return;
    for (qsizetype i = 0; i < ch->bindings.size(); ++i) {
        // The binding is copied because the list may be gone after the await; results are written
        // back through a freshly found reference.
        const PostgresBinding b = ch->bindings[i];
        // Bindings that already carry a problem, and wildcard tables, skip the database check.
        if (!b.problem.isEmpty() || b.table == QLatin1Char('*'))
            continue;
        // Parameters are built apart: g++ 12 fails on a braced list inside co_await.
        const PgParams params{b.table.toUtf8(), b.filterColumn.isEmpty() ? PgParam() : PgParam(b.filterColumn.toUtf8()),
                              b.filterText.toUtf8()};
        // Parameters: $1 is the table, $2 the filter column or SQL null, and $3 the filter text.
        const PgResult r = co_await m_db->exec(kBindingSql, params);
        ch = find();
        if (!ch)
            co_return;
        PostgresBinding &target = ch->bindings[i];
        // A database error becomes the binding's problem, so the join reports it in the system
        // message.
        if (!r.ok()) {
            target.problem = r.error->message;
        } else if (!r.scalar()) {
            target.problem = QStringLiteral("table is not published for live changes");
        } else if (!b.filterColumn.isEmpty()) {
            // The second column holds a one-element JSON array, so element 0 is the filter value
            // in the column's type.
            target.filterValue = QJsonDocument::fromJson(*r.rows[0][1]).array().at(0);
        }
    }
    // The channel is subscribed only when no binding has a problem; an empty binding list also
    // counts as subscribed.
    ch->subscribed = std::all_of(ch->bindings.begin(), ch->bindings.end(), [](const PostgresBinding &b) { return b.problem.isEmpty(); });
}

void RealtimeSession::handleAccessToken(RealtimeChannel &channel, const PhoenixMessage &m)
{
    const QString given = m.payload.value(u"access_token").toString();
    // Empty values, sb_ keys and the token already in force are ignored without any reply.
    if (given.isEmpty() || given.startsWith(u"sb_") || given.toUtf8() == channel.token)
        return;
    const QString problem = acceptToken(given.toUtf8(), channel);
    if (!problem.isEmpty()) {
        // A rejected update ends the channel rather than keeping the older token.
        closeChannel(channel.topic, problem);
        return;
    }
    // The status is repeated only after subscribe has finished; an update during the check gets no
    // message.
    if (channel.subscribed)
        systemMessage(channel, QStringLiteral("postgres_changes"), QStringLiteral("ok"), QStringLiteral("Subscribed to PostgreSQL"));
}

void RealtimeSession::closeChannel(const QString &topic, const QString &message)
{
    const auto it = m_channels.find(topic);
    if (it == m_channels.end())
        return;
    systemMessage(it->second, QStringLiteral("system"), QStringLiteral("error"), message);
    // phx_close carries the joinRef as both ref and join ref, and is sent before the erase, while
    // the channel's data is still reachable.
    push(topic, QStringLiteral("phx_close"), {}, it->second.joinRef, it->second.joinRef);
    m_channels.erase(it);
}

void RealtimeSession::failChannel(const QString &topic)
{
    const auto it = m_channels.find(topic);
    if (it == m_channels.end())
        return;
    // Only phx_error is sent, with no system message, and the channel is dropped, so later pushes
    // for its topic are ignored.
    push(topic, QStringLiteral("phx_error"), {}, it->second.joinRef, it->second.joinRef);
    m_channels.erase(it);
}

void RealtimeSession::systemMessage(const RealtimeChannel &channel, const QString &extension, const QString &status,
                                    const QString &message)
{
    // System messages have no ref but carry the channel's joinRef; "channel" is the topic without
    // the realtime: prefix.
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
    // Once the socket is gone, every push is dropped.
    if (!m_socket)
        return;
    m_socket->sendTextMessage(QString::fromUtf8(serializePhoenixMessage({topic, event, payload, ref, joinRef}, m_version)));
}

void RealtimeSession::pushChange(const QString &topic, const QList<qint64> &ids, const QByteArray &data)
{
    // A push for a topic that is no longer joined is dropped.
    const auto it = m_channels.find(topic);
    if (!m_socket || it == m_channels.end())
        return;
    // Example: ids 3 and 7 become "3,7", giving the payload {"ids":[3,7],"data":...}.
    QByteArray idList;
    for (qint64 id : ids) {
        if (!idList.isEmpty())
            idList += ',';
        idList += QByteArray::number(id);
    }
    // data is spliced in as text, so it is sent without being parsed again.
    const QByteArray payload = "{\"ids\":[" + idList + "],\"data\":" + data + '}';
    QByteArray frame;
    // V1 sends an object with a null ref; the other version sends the array [join_ref, ref, topic,
    // event, payload], filled with the channel's joinRef and a null ref.
    if (m_version == PhoenixVersion::V1)
        frame = "{\"topic\":" + jsonText(topic) + ",\"event\":\"postgres_changes\",\"payload\":" + payload + ",\"ref\":null}";
    else
        frame = '[' + refText(it->second.joinRef) + ",null," + jsonText(topic) + ",\"postgres_changes\"," + payload + ']';
    m_socket->sendTextMessage(QString::fromUtf8(frame));
}
