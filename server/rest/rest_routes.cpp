// /rest/v1/<table>: the request pipeline. Plan (URL, headers, body) → names checked against
// the catalogue → one parameterised statement → run in one transaction as the caller's
// role with the caller's claims, so row-level security decides what is seen and written.
#include "core/database.h"
#include "core/http_server.h"
#include "core/jwt.h"
#include "core/server_context.h"
#include "rest/catalog.h"
#include "rest/query_plan.h"
#include "rest/rest_error.h"
#include "rest/sql_render.h"

#include <QDateTime>
#include <QJsonObject>

namespace {

// Holds the catalogue and serves every /rest/v1/ request; handle is the entry point and calls
// claimsOf and then ensureCatalog before planning.
class RestService {
public:
    explicit RestService(ServerContext &ctx) : m_ctx(ctx) {}
    QCoro::Task<HttpResponse> handle(HttpRequest req);

private:
    QCoro::Task<bool> ensureCatalog(bool reload);
    std::variant<QJsonObject, RestError> claimsOf(const HttpRequest &req) const;

    ServerContext &m_ctx;
    Catalog m_catalog;
    // Time of the last load attempt in milliseconds since the epoch, set before loading, so a
    // failed load also counts against the reload window.
    qint64 m_lastReload = 0;
};

std::variant<QJsonObject, RestError> RestService::claimsOf(const HttpRequest &req) const
{
    // No bearer token means the anon role with no other claims; a token that is present but fails
    // verification gets a 401 and never falls back to anon.
    const QByteArray token = req.bearerToken();
    if (token.isEmpty()) {
        QJsonObject anon;
        anon.insert(u"role"_qs, u"anon"_qs);
        return anon;
    }
    const Jwt::Verified v = m_ctx.jwt.verify(token);
    RestError e;
    e.status = 401;
    e.code = u"PGRST301"_qs;
    if (!v.ok) {
        e.message = v.error == u"token is expired" ? u"JWT expired"_qs : u"JWSError: "_qs + v.error;
        return e;
    }
    const QString role = v.claims.value(u"role"_qs).toString();
    // Only these three role names are accepted from a verified token; a missing role claim reads
    // as an empty string and is refused too.
    if (role != u"anon" && role != u"authenticated" && role != u"service_role") {
        e.message = u"JWT role is not allowed"_qs;
        return e;
    }
    return v.claims;
}

QCoro::Task<bool> RestService::ensureCatalog(bool reload)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A loaded catalogue is reused unless a reload is asked for, and even then at most one attempt
    // runs per 5000 ms: a reload 3000 ms after the last attempt returns true without reading.
    if (m_catalog.loaded() && (!reload || now - m_lastReload < 5000))
        co_return true;
    m_lastReload = now;
    QString error;
    // Loading into a separate Catalog keeps the current one if the load fails; the result is then
    // true only when an older catalogue is still loaded.
    Catalog fresh;
    const bool ok = co_await fresh.load(m_ctx.ownerDb, &error);
    if (!ok) {
        qWarning("cannot read the catalogue: %s", qPrintable(error));
        co_return m_catalog.loaded();
    }
    m_catalog = std::move(fresh);
    co_return true;
}

QCoro::Task<HttpResponse> RestService::handle(HttpRequest req)
{
    static const QList<QByteArray> methods = {"GET", "HEAD", "POST", "PATCH", "DELETE"};
    if (!methods.contains(req.method)) {
        RestError e;
        e.status = 405;
        e.code = u"PGRST117"_qs;
        e.message = u"Unsupported HTTP method: "_qs + QString::fromLatin1(req.method);
        co_return e.response();
    }
    // The table name is everything after the prefix, so /rest/v1/ alone and /rest/v1/a/b are both
    // refused.
    const QString name = req.path.mid(int(qstrlen("/rest/v1/")));
    if (name.isEmpty() || name.contains(u'/')) {
        RestError e;
        e.status = 404;
        e.code = u"PGRST125"_qs;
        e.message = u"Invalid path specified in request URL"_qs;
        co_return e.response();
    }
    auto claims = claimsOf(req);
    if (auto *err = std::get_if<RestError>(&claims))
        co_return err->response();
    const QJsonObject jwtClaims = std::get<QJsonObject>(claims);
    const QString role = jwtClaims.value(u"role"_qs).toString();

    const bool catalogReady = co_await ensureCatalog(false);
    if (!catalogReady) {
        RestError e;
        e.status = 503;
        e.code = u"PGRST002"_qs;
        e.message = u"Could not query the database for the schema cache. Retrying."_qs;
        co_return e.response();
    }
    auto planned = buildPlan(req, name, m_catalog);
    // Only PGRST205 leads to the throttled reload and one more plan; its result is ignored, and
    // the second plan's error, if any, is what gets returned.
    if (std::holds_alternative<RestError>(planned) && std::get<RestError>(planned).code == u"PGRST205") {
        // A table created since the catalogue was read (rare: DDL outside migrations).
        co_await ensureCatalog(true);
        planned = buildPlan(req, name, m_catalog);
    }
    if (auto *err = std::get_if<RestError>(&planned))
        co_return err->response();
    const Plan plan = std::get<Plan>(planned);

    // An insert of no rows changes nothing.
    if (plan.method == "POST" && plan.rows.isEmpty()) {
        // No transaction is opened for an empty insert; with return=representation the body is the
        // empty array.
        HttpResponse r = plan.representation ? HttpResponse::json(201, QByteArray("[]")) : HttpResponse::empty(201);
        co_return r;
    }

    const RenderedSql statement = renderStatement(plan);
    // The transaction runs as the caller's role with their claims; a failed begin is mapped like
    // any database error, anon turning privilege errors into 401.
    DbLease tx = co_await m_ctx.db.beginAs(role, jwtClaims);
    if (!tx)
        co_return RestError::fromPg(tx.error(), role == u"anon").response();
    PgResult result = co_await tx->exec(statement.sql, statement.params);
    if (!result.ok())
        co_return RestError::fromPg(*result.error, role == u"anon").response();  // tx rolls back on release
    // The statement built by renderStatement yields one row: column 0 is the row count and column
    // 1 the JSON array, read as [] when null.
    const qint64 count = result.rows[0][0]->toLongLong();
    const QByteArray rows = result.rows[0][1].value_or(QByteArray("[]"));
    // The count is checked before commit, so a singular write that touched zero or several rows is
    // never committed.
    if (plan.singular && count != 1) {
        RestError e;
        e.status = 406;
        e.code = u"PGRST116"_qs;
        e.details = u"The result contains "_qs + QString::number(count) + u" rows"_qs;
        e.message = u"JSON object requested, multiple (or no) rows returned"_qs;
        co_return e.response();  // a write is rolled back with it
    }
    PgResult committed = co_await tx.commit();
    if (!committed.ok())
        co_return RestError::fromPg(*committed.error, role == u"anon").response();

    const bool read = plan.method == "GET" || plan.method == "HEAD";
    const bool withBody = read || plan.representation;
    // POST answers 201, a read 200, a PATCH or DELETE with return=representation 200, and any
    // other PATCH or DELETE 204.
    int status = 200;
    if (plan.method == "POST")
        status = 201;
    else if (!read && !withBody)
        status = 204;
    HttpResponse response = HttpResponse::empty(status);
    if (withBody) {
        // json_agg renders "[row, row]": one row is the text between the brackets.
        const QByteArray body = plan.singular ? rows.mid(1, rows.size() - 2).trimmed() : rows;
        // HEAD keeps the headers, Content-Type included, but sends no body.
        response.body = plan.headOnly ? QByteArray() : body;
        response.withHeader("Content-Type", plan.singular ? "application/vnd.pgrst.object+json; charset=utf-8" : "application/json; charset=utf-8");
    }
    if (read) {
        const qint64 first = plan.offset.value_or(0);
        response.withHeader("Content-Range", count > 0 ? QByteArray::number(first) + '-' + QByteArray::number(first + count - 1) + "/*" : QByteArray("*/*"));
    }
    co_return response;
}

void install(ServerContext &ctx)
{
    auto *service = new RestService(ctx);
    // The service lives until ctx.root is destroyed; the route lambda holds only the raw pointer.
    QObject::connect(ctx.root, &QObject::destroyed, [service] { delete service; });
    ctx.http.addRoute(u"/rest/v1/"_qs, [service](HttpRequest req) { return service->handle(std::move(req)); });
}

} // namespace

TARVELA_SERVER_MODULE(rest, 20, install)
