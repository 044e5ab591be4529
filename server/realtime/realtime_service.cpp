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
#include <QVarLengthArray>
#include <algorithm>
#include <deque>
#include <map>

using namespace std::chrono_literals;

namespace {

const QString kPath = QStringLiteral("/realtime/v1/websocket");

const QByteArray kListenSql = "listen realtime_capture";
const QByteArray kClearSql = "delete from realtime_capture.changes";
const QByteArray kTakeSql = "select id, relid, schema_name, table_name, kind, record, old_record, commit_timestamp "
    "from realtime_capture.take($1::bigint[])";
const QByteArray kDropSql = "delete from realtime_capture.changes where tx = any ($1::bigint[])";
const QByteArray kReadableSql = "select realtime_capture.readable_as($1, $2, $3::jsonb)";
// Whether a binding's table is published, and its filter value in the column's type.
const QByteArray kBindingSql =
    "select p::oid, case when p is not null and $2::text is not null "
    "then jsonb_build_array(realtime_capture.filter_value(p, $2, $3)) end "
    "from realtime_capture.published('public', $1) p";
const QByteArray kShapeSql = "select columns, primary_key from realtime_capture.shape($1, $2::oid::regclass)";

std::optional<ChangeKind> kindFromName(QByteArrayView name)
{
    if (name == "INSERT") return ChangeKind::Insert;
    if (name == "UPDATE") return ChangeKind::Update;
    if (name == "DELETE") return ChangeKind::Delete;
    return std::nullopt;
}

QJsonObject jsonObject(const std::optional<QByteArray> &text)
{
    return text ? QJsonDocument::fromJson(*text).object() : QJsonObject{};
}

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
    m_http.setWebSocketHandler(kPath, [](const HttpRequest &request) -> std::optional<HttpResponse> {
        if (!phoenixVersionFromParam(request.queryValue(QStringLiteral("vsn"))))
            return HttpResponse::json(400, QJsonDocument(QJsonObject{{QStringLiteral("error"), QStringLiteral("Unsupported protocol version (vsn)")}}));
        return std::nullopt;
    });
    connect(&m_http, &QAbstractHttpServer::newWebSocketConnection, this, &RealtimeService::onNewWebSocket);
    m_watch.setInterval(1s);
    connect(&m_watch, &QTimer::timeout, this, &RealtimeService::checkConnections);
    m_watch.start();
}

RealtimeService::~RealtimeService() = default;

void RealtimeService::onNewWebSocket()
{
    while (m_http.hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = m_http.nextPendingWebSocketConnection();
        if (!socket)
            continue;
        const QUrlQuery query(socket->request().url());
        const auto version = phoenixVersionFromParam(query.queryItemValue(QStringLiteral("vsn")));
        QByteArray apiKey = socket->request().rawHeader("apikey");
        if (apiKey.isEmpty())
            apiKey = query.queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded).toUtf8();
        RealtimeSession::Feed feed{
            [this] { return feedReady(); },
            [this](RealtimeSession *s, QString topic, quint64 joinId) {
                m_pendingJoins.push_back({s, std::move(topic), joinId});
                schedule();
            }};
        auto *session = new RealtimeSession(socket.release(), version.value_or(PhoenixVersion::V1), apiKey, &m_jwt,
                                            std::move(feed), this);
        m_sessions.append(session);
        connect(session, &RealtimeSession::finished, this, [this, session] {
            m_sessions.removeAll(session);
            session->deleteLater();
        });
    }
}

QCoro::Task<> RealtimeService::startFeed()
{
    if (m_starting || feedReady())
        co_return;
    m_starting = true;
    QPointer<RealtimeService> self(this);
    for (;;) {
        QString error;
        auto listener = co_await PgConnection::open(m_ownerDb.conninfo(), &error);
        if (!self)
            co_return;
        std::unique_ptr<PgConnection> checker;
        if (listener)
            checker = co_await PgConnection::open(m_db.conninfo(), &error);
        if (!self)
            co_return;
        if (listener && checker) {
            PgResult r = co_await listener->exec(kListenSql);
            if (!self)
                co_return;
            // What was logged while nobody listened is never announced again; no channel is
            // joined at this point, so it is simply dropped.
            if (r.ok())
                r = co_await listener->exec(kClearSql);
            if (!self)
                co_return;
            if (r.ok()) {
                connect(listener.get(), &PgConnection::notification, this, &RealtimeService::onNotification);
                m_listener = std::move(listener);
                m_checker = std::move(checker);
                m_starting = false;
                co_return;
            }
            error = r.error->message;
        }
        qWarning("realtime: cannot follow changes (%s); retrying", qPrintable(error));
        co_await QCoro::sleepFor(1s);
        if (!self)
            co_return;
    }
}

void RealtimeService::checkConnections()
{
    if (m_working || !feedReady() || (!m_listener->isBroken() && !m_checker->isBroken()))
        return;
    m_listener.reset();
    m_checker.reset();
    m_pendingTx.clear();
    m_pendingJoins.clear();
    failAllChannels();
    startFeed();
}

void RealtimeService::failAllChannels()
{
    for (const auto &session : std::as_const(m_sessions)) {
        if (!session)
            continue;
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
    const qint64 tx = payload.toLongLong(&ok);
    if (!ok)
        return;
    m_pendingTx.append(tx);
    schedule();
}

void RealtimeService::schedule()
{
    if (!m_working)
        work();
}

QCoro::Task<> RealtimeService::work()
{
    QPointer<RealtimeService> self(this);
    m_working = true;
    while (feedReady() && (!m_pendingJoins.empty() || !m_pendingTx.isEmpty())) {
        while (!m_pendingJoins.empty() && feedReady()) {
            PendingJoin join = std::move(m_pendingJoins.front());
            m_pendingJoins.pop_front();
            co_await checkBindings(std::move(join));
            if (!self)
                co_return;
        }
        if (!m_pendingTx.isEmpty() && feedReady()) {
            const bool delivered = co_await takeAndDispatch(std::exchange(m_pendingTx, {}));
            if (!self)
                co_return;
            // Some subscriber may have missed a change: every channel rejoins and refetches.
            if (!delivered)
                failAllChannels();
        }
    }
    m_working = false;
    checkConnections();
}

QCoro::Task<> RealtimeService::checkBindings(PendingJoin join)
{
    QPointer<RealtimeService> self(this);
    RealtimeChannel *ch = join.session ? join.session->channel(join.topic, join.joinId) : nullptr;
    for (qsizetype i = 0; ch && i < ch->bindings.size(); ++i) {
        const PostgresBinding b = ch->bindings[i];
        if (!b.problem.isEmpty() || b.table == QLatin1Char('*'))
            continue;
        // Parameters are built apart: g++ 12 fails on a braced list inside co_await.
        const PgParams params{b.table.toUtf8(), b.filterColumn.isEmpty() ? PgParam() : PgParam(b.filterColumn.toUtf8()),
                              b.filterText.toUtf8()};
        const PgResult r = co_await m_listener->exec(kBindingSql, params);
        if (!self)
            co_return;
        ch = join.session ? join.session->channel(join.topic, join.joinId) : nullptr;
        if (!ch)
            co_return;  // left, joined anew or disconnected meanwhile
        PostgresBinding &target = ch->bindings[i];
        if (!r.ok())
            target.problem = r.error->message;
        else if (!r.scalar())
            target.problem = QStringLiteral("table is not published for live changes");
        else if (!b.filterColumn.isEmpty())
            target.filterValue = QJsonDocument::fromJson(r.rows[0][1].value_or(QByteArray("[]"))).array().at(0);
    }
    if (ch)
        join.session->completeJoin(join.topic, join.joinId);
}

QCoro::Task<bool> RealtimeService::takeAndDispatch(QList<qint64> txs)
{
    QPointer<RealtimeService> self(this);
    QByteArray array = "{";
    for (qint64 tx : txs) {
        if (array.size() > 1)
            array += ',';
        array += QByteArray::number(tx);
    }
    array += '}';
    // Parameters are built apart: g++ 12 fails on a braced list inside co_await.
    const PgParams params{array};
    const PgResult r = co_await m_listener->exec(kTakeSql, params);
    if (!self)
        co_return true;
    if (!r.ok()) {
        qWarning("realtime: cannot read captured changes: %s", qPrintable(r.error->message));
        // Keep the log from growing with changes nobody will take.
        if (!m_listener->isBroken())
            co_await m_listener->exec(kDropSql, params);
        co_return false;
    }
    QList<CapturedChange> changes;
    changes.reserve(r.rows.size());
    for (const auto &row : r.rows) {
        CapturedChange c;
        c.relid = row[1].value_or(QByteArray("0")).toUInt();
        c.schema = QString::fromUtf8(row[2].value_or(QByteArray()));
        c.table = QString::fromUtf8(row[3].value_or(QByteArray()));
        c.kind = kindFromName(row[4].value_or(QByteArray())).value_or(ChangeKind::Insert);
        c.record = jsonObject(row[5]);
        c.oldRecord = jsonObject(row[6]);
        c.commitTimestamp = QString::fromUtf8(row[7].value_or(QByteArray()));
        changes.append(std::move(c));
    }
    co_return co_await dispatch(std::move(changes));
}

QCoro::Task<bool> RealtimeService::dispatch(QList<CapturedChange> changes)
{
    QPointer<RealtimeService> self(this);
    struct Group {
        QString role;
        QByteArray claims;
        QList<int> changes;      // indexes into `changes` this group must judge, ascending
        QSet<int> readable;      // the subset the group may read
        bool failed = false;
        std::vector<QByteArray> *data = nullptr;  // the role's "data" JSON per change
    };
    struct Target {
        QPointer<RealtimeSession> session;
        QString topic;
        quint64 joinId;
        Group *group;
    };
    struct Match {
        int target;
        QVarLengthArray<qint64, 2> ids;
    };
    std::deque<Target> targets;                          // stable addresses
    std::map<QString, Group> groups;                     // by role and claims
    std::map<QString, std::vector<QByteArray>> dataByRole;
    std::vector<std::vector<Match>> perChange(changes.size());  // commit order, then channel
    bool any = false;

    for (const auto &session : std::as_const(m_sessions)) {
        if (!session)
            continue;
        for (const auto &[topic, channel] : session->channels()) {
            if (!channel.subscribed)
                continue;
            Group *group = nullptr;
            for (int i = 0; i < changes.size(); ++i) {
                QVarLengthArray<qint64, 2> ids;
                for (const PostgresBinding &b : channel.bindings)
                    if (b.matches(changes[i]) && !ids.contains(b.id))
                        ids.append(b.id);
                if (ids.isEmpty())
                    continue;
                if (!group) {
                    group = &groups[channel.role + u'\n' + QString::fromUtf8(channel.claims)];
                    group->role = channel.role;
                    group->claims = channel.claims;
                    group->data = &dataByRole[channel.role];
                    targets.push_back({session, topic, channel.joinId, group});
                }
                if (group->changes.isEmpty() || group->changes.last() != i)
                    group->changes.append(i);
                perChange[i].push_back({int(targets.size()) - 1, ids});
                any = true;
            }
        }
    }
    if (!any)
        co_return true;

    // One visibility check per distinct role and claims.
    for (auto &[key, g] : groups) {
        std::sort(g.changes.begin(), g.changes.end());
        g.changes.erase(std::unique(g.changes.begin(), g.changes.end()), g.changes.end());
        QJsonArray rows;
        for (int i : g.changes)
            rows.append(QJsonObject{{QStringLiteral("t"), qint64(changes[i].relid)}, {QStringLiteral("r"), changes[i].subjectRow()}});
        const std::optional<QSet<int>> positions =
            co_await readable(g.role, g.claims, QJsonDocument(rows).toJson(QJsonDocument::Compact));
        if (!self)
            co_return true;
        if (!positions) {
            g.failed = true;
            continue;
        }
        for (int p : *positions)
            if (p >= 1 && p <= g.changes.size())
                g.readable.insert(g.changes[p - 1]);
        g.data->resize(changes.size());
    }

    // The pushes, in commit order; what a role sees of a change is rendered once.
    bool allDelivered = true;
    for (int i = 0; i < changes.size(); ++i) {
        for (const Match &m : perChange[i]) {
            const Target &t = targets[m.target];
            Group &g = *t.group;
            if (g.failed) {
                allDelivered = false;
                if (t.session)
                    t.session->failChannel(t.topic);
                continue;
            }
            if (!g.readable.contains(i))
                continue;
            QByteArray &data = (*g.data)[i];
            if (data.isEmpty()) {
                const std::optional<TableShape> s = co_await shape(g.role, changes[i].relid);
                if (!self)
                    co_return true;
                if (!s) {
                    allDelivered = false;
                    if (t.session)
                        t.session->failChannel(t.topic);
                    continue;
                }
                data = QJsonDocument(changeData(changes[i], *s)).toJson(QJsonDocument::Compact);
            }
            // Left or joined anew since: the client refetches on its new join.
            if (RealtimeChannel *ch = t.session ? t.session->channel(t.topic, t.joinId) : nullptr)
                t.session->pushChange(*ch, m.ids, data);
        }
    }
    co_return allDelivered;
}

QCoro::Task<std::optional<QSet<int>>> RealtimeService::readable(QString role, QByteArray claims, QByteArray rows)
{
    // Runs as the request login switched to the subscriber's role (which that login must be
    // allowed to take) with the claims for auth.uid() and the policies, as a REST request.
    QPointer<RealtimeService> self(this);
    const PgParams params{role.toUtf8(), claims, rows};
    const PgResult r = co_await m_checker->exec(kReadableSql, params);
    if (!self)
        co_return std::nullopt;
    if (!r.ok()) {
        qWarning("realtime: visibility check failed: %s", qPrintable(r.error->message));
        co_return std::nullopt;
    }
    QSet<int> positions;
    for (const auto &row : r.rows)
        positions.insert(row[0].value_or(QByteArray("0")).toInt());
    co_return positions;
}

QCoro::Task<std::optional<TableShape>> RealtimeService::shape(QString role, quint32 relid)
{
    const auto key = qMakePair(role, relid);
    if (const auto it = m_shapes.constFind(key); it != m_shapes.constEnd())
        co_return *it;
    QPointer<RealtimeService> self(this);
    const PgParams params{role.toUtf8(), QByteArray::number(relid)};
    const PgResult r = co_await m_listener->exec(kShapeSql, params);
    if (!self || !r.ok() || r.rows.isEmpty())
        co_return std::nullopt;
    TableShape s;
    for (const QJsonValue &c : QJsonDocument::fromJson(r.rows[0][0].value_or(QByteArray("[]"))).array())
        s.columns.append({c[0].toString(), c[1].toString()});
    for (const QJsonValue &k : QJsonDocument::fromJson(r.rows[0][1].value_or(QByteArray("[]"))).array())
        s.primaryKey.append(k.toString());
    m_shapes.insert(key, s);
    co_return s;
}
