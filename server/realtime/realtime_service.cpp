/*
 * Serves the realtime websocket and feeds it with database changes. A connection opened with the
 * owner's conninfo LISTENs on realtime_capture and clears the capture log once at start. Each
 * notification queues a transaction id, and the ids are drained in batches through
 * realtime_capture.take into CapturedChange values. Dispatch matches each change against the
 * bindings of every subscribed channel and runs one visibility check per distinct role and claims.
 * It then fetches per-role table shapes and pushes the changes. A lost listener, a failed read or
 * an unserved push fails channels so their clients rejoin, and a one-second timer watches the
 * listener and restarts the feed.
 */
#include "realtime/realtime_service.h"

#include "core/database.h"
#include "core/http_server.h"
#include "core/jwt.h"
#include "core/server_context.h"
#include "realtime/realtime_session.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>
#include <algorithm>
#include <map>

using namespace std::chrono_literals;

namespace {

const QString kPath = QStringLiteral("/realtime/v1/websocket");

const QByteArray kListenSql = "listen realtime_capture";
const QByteArray kClearSql = "delete from realtime_capture.changes";
// take gets the queued transaction ids as an array literal; drain reads its columns by position in
// this order.
const QByteArray kTakeSql = "select id, relid, schema_name, table_name, kind, record, old_record, commit_timestamp "
    "from realtime_capture.take($1::bigint[])";
// Removes a batch's rows by transaction id without reading them.
const QByteArray kDropSql = "delete from realtime_capture.changes where tx = any ($1::bigint[])";
const QByteArray kReadableSql = "select realtime_capture.readable($1::jsonb)";
const QByteArray kShapeSql = "select columns, primary_key from realtime_capture.shape($1, $2::oid::regclass)";

std::optional<ChangeKind> kindFromName(QByteArrayView name)
{
    if (name == "INSERT") return ChangeKind::Insert;
    if (name == "UPDATE") return ChangeKind::Update;
    if (name == "DELETE") return ChangeKind::Delete;
    return std::nullopt;
}

// Null or unparseable text gives an empty object.
QJsonObject jsonObject(const std::optional<QByteArray> &text)
{
    return text ? QJsonDocument::fromJson(*text).object() : QJsonObject{};
}

// The service is parented to the context's root object and starts its feed at once.
void install(ServerContext &ctx)
{
    auto *service = new RealtimeService(ctx.http, ctx.db, ctx.ownerDb, ctx.jwt, ctx.root);
    service->startFeed();
}

} // namespace

TARVELA_SERVER_MODULE(realtime, 40, install)

RealtimeService::RealtimeService(HttpServer &http, Database &db, Database &ownerDb, const Jwt &jwt, QObject *parent)
    : QObject(parent), m_http(http), m_db(db), m_ownerDb(ownerDb), m_jwt(jwt)
{
    // An unknown vsn is answered with a 400 JSON error; for a known or empty one the handler
    // returns no response.
    m_http.setWebSocketHandler(kPath, [](const HttpRequest &request) -> std::optional<HttpResponse> {
        if (!phoenixVersionFromParam(request.queryValue(QStringLiteral("vsn"))))
            return HttpResponse::json(400, QJsonDocument(QJsonObject{{QStringLiteral("error"), QStringLiteral("Unsupported protocol version (vsn)")}}));
        return std::nullopt;
    });
    connect(&m_http, &QAbstractHttpServer::newWebSocketConnection, this, &RealtimeService::onNewWebSocket);
    m_watch.setInterval(1s);
    connect(&m_watch, &QTimer::timeout, this, &RealtimeService::checkListener);
    m_watch.start();
}

RealtimeService::~RealtimeService() = default;

void RealtimeService::onNewWebSocket()
{
    // Takes every pending connection in one call and skips any null socket.
    while (m_http.hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = m_http.nextPendingWebSocketConnection();
        if (!socket)
            continue;
        const QUrlQuery query(socket->request().url());
        const auto version = phoenixVersionFromParam(query.queryItemValue(QStringLiteral("vsn")));
        // The apikey header wins; the fully decoded query parameter is used only when the header
        // is empty.
        QByteArray apiKey = socket->request().rawHeader("apikey");
        if (apiKey.isEmpty())
            apiKey = query.queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded).toUtf8();
        // The session receives the released socket and a callback that asks feedReady().
        auto *session = new RealtimeSession(socket.release(), version.value_or(PhoenixVersion::V1), apiKey, &m_ownerDb, &m_jwt,
                                            [this] { return feedReady(); }, this);
        m_sessions.append(session);
        // A finished session leaves the list first and is deleted later, so loops over m_sessions
        // never meet it.
        connect(session, &RealtimeSession::finished, this, [this, session] {
            m_sessions.removeAll(session);
            session->deleteLater();
        });
    }
}

QCoro::Task<> RealtimeService::startFeed()
{
    // A start already running or a live listener makes the call a no-op, so repeated calls never
    // open a second listener.
    if (m_starting || m_listener)
        co_return;
    m_starting = true;
    // The guard is checked after every await because the service can be destroyed while suspended.
    QPointer<RealtimeService> self(this);
    for (;;) {
        QString error;
        auto conn = co_await PgConnection::open(m_ownerDb.conninfo(), &error);
        if (!self)
            co_return;
        if (conn) {
            PgResult r = co_await conn->exec(kListenSql);
            if (!self)
                co_return;
            // What was logged while nobody listened is never announced again; no channel is
            // joined at this point, so it is simply dropped.
            if (r.ok())
                r = co_await conn->exec(kClearSql);
            if (!self)
                co_return;
            if (r.ok()) {
                // Notifications are connected only after LISTEN and the clear have both succeeded;
                // any failure logs and retries after a second.
                connect(conn.get(), &PgConnection::notification, this, &RealtimeService::onNotification);
                m_listener = std::move(conn);
                m_starting = false;
                co_return;
            }
            error = r.error->message;
        }
        qWarning("realtime: cannot listen for changes (%s); retrying", qPrintable(error));
        co_await QCoro::sleepFor(1s);
        if (!self)
            co_return;
    }
}

void RealtimeService::checkListener()
{
    // Skipped while draining; drain calls this again when it ends, so a break during a drain is
    // handled then.
    if (m_listener && m_listener->isBroken() && !m_draining) {
        m_listener.reset();
        // Queued ids are lost with the connection, so every channel is failed and must rejoin.
        m_pendingTx.clear();
        failAllChannels();
        startFeed();
    }
}

void RealtimeService::failAllChannels()
{
    for (const auto &session : std::as_const(m_sessions)) {
        if (!session)
            continue;
        // Topics are collected first because failChannel could change the channel map being
        // walked.
        QStringList topics;
        for (const auto &[topic, channel] : session->channels())
            topics << topic;
        for (const QString &topic : topics)
            session->failChannel(topic);
    }
}

void RealtimeService::onNotification(const QString &channel, const QString &payload)
{
    if (channel != u"realtime_capture")
        return;
    bool ok = false;
    // The payload must be a decimal transaction id; anything else is ignored.
    const qint64 tx = payload.toLongLong(&ok);
    if (!ok)
        return;
    m_pendingTx.append(tx);
    // A running drain picks up the new id on its next loop, so only one drain is ever active.
    if (!m_draining)
        drain();
}

QCoro::Task<> RealtimeService::drain()
{
    QPointer<RealtimeService> self(this);
    m_draining = true;
    while (!m_pendingTx.isEmpty() && m_listener) {
        // Takes the whole queue at once; ids that arrive during the awaits wait for the next
        // round.
        const QList<qint64> txs = std::exchange(m_pendingTx, {});
        // Builds an array literal: ids 12 and 15 give "{12,15}".
        QByteArray array = "{";
        for (qint64 tx : txs) {
            if (array.size() > 1)
                array += ',';
            array += QByteArray::number(tx);
        }
        array += '}';
        // Parameters are built apart: g++ 12 fails on a braced list inside co_await.
        const PgParams takeParams{array};
        const PgResult r = co_await m_listener->exec(kTakeSql, takeParams);
        if (!self)
            co_return;
        bool delivered = false;
        if (r.ok()) {
            QList<CapturedChange> changes;
            changes.reserve(r.rows.size());
            for (const auto &row : r.rows) {
                CapturedChange c;
                // Null cells fall back to 0 or empty text, and an unknown kind falls back to
                // INSERT.
                c.logId = row[0].value_or(QByteArray("0")).toLongLong();
                c.relid = row[1].value_or(QByteArray("0")).toUInt();
                c.schema = QString::fromUtf8(row[2].value_or(QByteArray()));
                c.table = QString::fromUtf8(row[3].value_or(QByteArray()));
                c.kind = kindFromName(row[4].value_or(QByteArray())).value_or(ChangeKind::Insert);
                c.record = jsonObject(row[5]);
                c.oldRecord = jsonObject(row[6]);
                c.commitTimestamp = QString::fromUtf8(row[7].value_or(QByteArray()));
                changes.append(std::move(c));
            }
            delivered = co_await dispatch(std::move(changes));
            if (!self)
                co_return;
        } else {
            qWarning("realtime: cannot read captured changes: %s", qPrintable(r.error->message));
            // Keep the log from growing with changes nobody will take.
            co_await m_ownerDb.exec(kDropSql, takeParams);
            if (!self)
                co_return;
        }
        // A failed take also fails every channel, since its changes were dropped unsent.
        if (!r.ok() || !delivered) {
            // Some subscriber may have missed a change: every channel rejoins and refetches.
            failAllChannels();
        }
    }
    // checkListener runs here because it declines while a drain is active.
    m_draining = false;
    checkListener();
}

// Returns false when some subscriber could not be served, and the caller then fails all channels.
QCoro::Task<bool> RealtimeService::dispatch(QList<CapturedChange> changes)
{
    QPointer<RealtimeService> self(this);
    // A subscribed channel that matched some change; joinId pins the join and group is its
    // role-and-claims key.
    struct Target {
        QPointer<RealtimeSession> session;
        QString topic;
        quint64 joinId;
        QString group;
    };
    // One change for one target, with the distinct ids of the bindings that matched it.
    struct Match {
        int change;
        int target;
        QList<qint64> ids;
    };
    struct Group {
        QString role;
        QByteArray claims;
        QList<int> changes;      // indexes into `changes`, ascending
        QSet<int> readable;      // the subset the group may read
        bool failed = false;
    };
    std::vector<Target> targets;
    std::vector<Match> matches;
    std::map<QString, Group> groups;

    for (const auto &session : std::as_const(m_sessions)) {
        if (!session)
            continue;
        for (const auto &[topic, channel] : session->channels()) {
            if (!channel.subscribed)
                continue;
            // Channels with the same role and claims share a group, and so share one visibility
            // check.
            const QString key = channel.role + u'\n' + QString::fromUtf8(channel.claims);
            const int t = int(targets.size());
            bool any = false;
            for (int i = 0; i < changes.size(); ++i) {
                QList<qint64> ids;
                for (const PostgresBinding &b : channel.bindings)
                    if (b.matches(changes[i]) && !ids.contains(b.id))
                        ids.append(b.id);
                if (ids.isEmpty())
                    continue;
                any = true;
                matches.push_back({i, t, ids});
                Group &g = groups[key];
                g.role = channel.role;
                g.claims = channel.claims;
                // The same change can be added from several channels; the sort and unique below
                // remove the repeats.
                g.changes.append(i);
            }
            if (any)
                targets.push_back({session, topic, channel.joinId, key});
        }
    }
    if (matches.empty())
        co_return true;

    // One visibility check per distinct role and claims, all at once.
    std::vector<std::pair<QString, QCoro::Task<std::optional<QSet<int>>>>> checks;
    for (auto &[key, g] : groups) {
        std::sort(g.changes.begin(), g.changes.end());
        g.changes.erase(std::unique(g.changes.begin(), g.changes.end()), g.changes.end());
        QJsonArray rows;
        for (int i : g.changes)
            rows.append(QJsonObject{{QStringLiteral("t"), qint64(changes[i].relid)}, {QStringLiteral("r"), changes[i].subjectRow()}});
        // Every check is started before any is awaited, so they run together.
        checks.emplace_back(key, readable(g.role, g.claims, QJsonDocument(rows).toJson(QJsonDocument::Compact)));
    }
    for (auto &[key, task] : checks) {
        const std::optional<QSet<int>> positions = co_await task;
        if (!self)
            co_return true;
        Group &g = groups[key];
        if (!positions) {
            g.failed = true;
            continue;
        }
        for (int p : *positions)
            if (p >= 1 && p <= g.changes.size())
                g.readable.insert(g.changes[p - 1]);
    }

    // What each role may see of each table, then the pushes in commit order.
    std::map<std::pair<QString, int>, QByteArray> data;  // (role, change) → "data" JSON
    // Orders by change index while keeping each change's targets in the order they were found.
    std::stable_sort(matches.begin(), matches.end(), [](const Match &a, const Match &b) { return a.change < b.change; });
    bool allDelivered = true;
    for (const Match &m : matches) {
        const Target &t = targets[m.target];
        const Group &g = groups[t.group];
        // A failed visibility check fails each channel of that group that matched a change.
        if (g.failed) {
            allDelivered = false;
            if (t.session)
                t.session->failChannel(t.topic);
            continue;
        }
        if (!g.readable.contains(m.change))
            continue;
        // The payload is built once per role and change and shared by every channel of that role,
        // whatever its claims.
        const auto key = std::make_pair(g.role, m.change);
        auto it = data.find(key);
        if (it == data.end()) {
            const std::optional<TableShape> s = co_await shape(g.role, changes[m.change].relid);
            if (!self)
                co_return true;
            if (!s) {
                allDelivered = false;
                if (t.session)
                    t.session->failChannel(t.topic);
                continue;
            }
            it = data.emplace(key, QJsonDocument(changeData(changes[m.change], *s)).toJson(QJsonDocument::Compact)).first;
        }
        if (!t.session)
            continue;
        const auto ch = t.session->channels().find(t.topic);
        if (ch == t.session->channels().end() || ch->second.joinId != t.joinId)
            continue;  // left or joined anew since: the client refetches on its new join
        t.session->pushChange(t.topic, m.ids, it->second);
    }
    co_return allDelivered;
}

// Runs the check in a transaction as role with the given claims. It returns the positions the
// database reports, or nullopt if the transaction or the query fails.
QCoro::Task<std::optional<QSet<int>>> RealtimeService::readable(QString role, QByteArray claims, QByteArray rows)
{
    QPointer<RealtimeService> self(this);
    DbLease tx = co_await m_db.beginAs(role, QJsonDocument::fromJson(claims).object());
    if (!self || !tx)
        co_return std::nullopt;
    const PgParams params{rows};
    const PgResult r = co_await tx->exec(kReadableSql, params);
    if (!self || !r.ok()) {
        if (!r.ok())
            qWarning("realtime: visibility check failed: %s", qPrintable(r.error->message));
        co_return std::nullopt;
    }
    co_await tx.commit();
    QSet<int> positions;
    for (const auto &row : r.rows)
        positions.insert(row[0].value_or(QByteArray("0")).toInt());
    co_return positions;
}

QCoro::Task<std::optional<TableShape>> RealtimeService::shape(QString role, quint32 relid)
{
    const auto key = qMakePair(role, relid);
    // A failed lookup is not cached, so it is tried again on the next change.
    if (const auto it = m_shapes.constFind(key); it != m_shapes.constEnd())
        co_return *it;
    QPointer<RealtimeService> self(this);
    const PgParams params{role.toUtf8(), QByteArray::number(relid)};
    const PgResult r = co_await m_ownerDb.exec(kShapeSql, params);
    // No row or any error yields nullopt, and the caller then fails the channel it was serving.
    if (!self || !r.ok() || r.rows.isEmpty())
        co_return std::nullopt;
    TableShape s;
    // columns is a JSON array of [name, type] pairs and primary_key an array of names; a null cell
    // reads as an empty list.
    for (const QJsonValue &c : QJsonDocument::fromJson(r.rows[0][0].value_or(QByteArray("[]"))).array())
        s.columns.append({c[0].toString(), c[1].toString()});
    for (const QJsonValue &k : QJsonDocument::fromJson(r.rows[0][1].value_or(QByteArray("[]"))).array())
        s.primaryKey.append(k.toString());
    m_shapes.insert(key, s);
    co_return s;
}
