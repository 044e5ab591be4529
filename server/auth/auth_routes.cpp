// /auth/v1: accounts with e-mail and password, sessions with rotating refresh tokens.
// Everything runs on the owner connection with bound parameters; no request role ever sees
// the tables of tarvela_server.
#include "auth/auth_errors.h"
#include "auth/password_hash.h"
#include "core/database.h"
#include "core/http_server.h"
#include "core/jwt.h"
#include "core/server_context.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrlQuery>

namespace {

// Builds the whole user object inside the database as one JSON text for the user id in $1. A
// deleted user gives no row. Missing aud and role default to 'authenticated' and null metadata to
// empty objects. There is a single email identity whose ids all equal the user id.
const char kUserJson[] = R"SQL(
select json_build_object(
  'id', u.id, 'aud', coalesce(u.aud, 'authenticated'), 'role', coalesce(u.role, 'authenticated'),
  'email', u.email, 'phone', coalesce(u.phone, ''),
  'email_confirmed_at', u.email_confirmed_at, 'confirmation_sent_at', u.confirmation_sent_at,
  'confirmed_at', u.confirmed_at, 'last_sign_in_at', u.last_sign_in_at,
  'app_metadata', coalesce(u.raw_app_meta_data, '{}'::jsonb),
  'user_metadata', coalesce(u.raw_user_meta_data, '{}'::jsonb),
  'identities', json_build_array(json_build_object(
      'identity_id', u.id, 'id', u.id, 'user_id', u.id, 'provider', 'email', 'email', u.email,
      'identity_data', json_build_object('sub', u.id::text, 'email', u.email,
                                         'email_verified', u.email_confirmed_at is not null, 'phone_verified', false),
      'last_sign_in_at', u.last_sign_in_at, 'created_at', u.created_at, 'updated_at', u.updated_at)),
  'created_at', u.created_at, 'updated_at', u.updated_at, 'is_anonymous', u.is_anonymous
)::text
from auth.users u where u.id = $1::uuid and u.deleted_at is null
)SQL";

// Raw 32-byte digest. Refresh and confirmation tokens are stored and looked up only by this hash,
// never as the token itself.
QByteArray sha256(const QByteArray &v)
{
    return QCryptographicHash::hash(v, QCryptographicHash::Sha256);
}

// Draws `bytes` bytes from the system generator and encodes them as base64url without padding. For
// example, 32 bytes give 43 characters and 6 bytes give 8, so the result is always safe in URLs
// and file names.
QByteArray randomToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char &c : raw)
        c = char(QRandomGenerator::system()->bounded(256));
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// bytea parameter in text form.
QByteArray byteaParam(const QByteArray &v)
{
    // PostgreSQL's hex text form for bytea: for example, the bytes 0x01 0xAB become "\x01ab". A
    // 32-byte digest becomes 66 characters.
    return "\\x" + v.toHex();
}

// Requires exactly one @, at least one dot with text on both sides somewhere after it, and none of
// whitespace, quotes, angle brackets, parentheses, comma, semicolon, colon or backslash. Length is
// capped at 255 UTF-16 units. The pattern is compiled once and reused.
bool plausibleEmail(const QString &email)
{
    static const QRegularExpression re(u"^[^@\\s\"'<>(),;:\\\\]+@[^@\\s\"'<>(),;:\\\\]+\\.[^@\\s\"'<>(),;:\\\\]+$"_qs);
    return email.size() <= 255 && re.match(email).hasMatch();
}

// Top-level nulls are left out, as the hosted service omits unset optional fields.
QJsonObject withoutNulls(QJsonObject o)
{
    // erase returns the next element, so the iterator is advanced only when nothing was removed.
    for (auto it = o.begin(); it != o.end();) {
        if (it->isNull())
            it = o.erase(it);
        else
            ++it;
    }
    return o;
}

// One instance serves every /auth/v1 request of a server context. It keeps a reference to the
// context, so the context must outlive it; install deletes it when the context's root object is
// destroyed.
class AuthService {
public:
    explicit AuthService(ServerContext &ctx) : m_ctx(ctx) {}

    QCoro::Task<HttpResponse> handle(HttpRequest req);

private:
    QCoro::Task<HttpResponse> signup(HttpRequest req);
    QCoro::Task<HttpResponse> token(HttpRequest req);
    QCoro::Task<HttpResponse> passwordGrant(HttpRequest req, QJsonObject body);
    QCoro::Task<HttpResponse> refreshGrant(HttpRequest req, QJsonObject body);
    QCoro::Task<HttpResponse> logout(HttpRequest req);
    QCoro::Task<HttpResponse> user(HttpRequest req);
    QCoro::Task<HttpResponse> verify(HttpRequest req);

    QCoro::Task<std::optional<QJsonObject>> loadUser(QByteArray userId);
    QCoro::Task<std::optional<QJsonObject>> issueSession(QByteArray userId, QByteArray sessionId, std::optional<qint64> parentToken);
    QJsonObject sessionBody(const QJsonObject &user, const QByteArray &sessionId, const QByteArray &refreshToken) const;
    bool writeConfirmationMail(const QString &email, const QByteArray &token, const QString &redirectTo);
    // The caller's verified access token and live session, or an error answer.
    QCoro::Task<std::variant<QJsonObject, HttpResponse>> authenticate(HttpRequest req);
    static std::variant<QJsonObject, HttpResponse> jsonBody(const HttpRequest &req);
    // Gives one fixed 500 answer for any database, hashing or mail failure, so no internal detail
    // reaches the client.
    static HttpResponse internalError(const HttpRequest &req)
    {
        return authError(req, 500, u"unexpected_failure"_qs, u"Unexpected failure, please check server logs for more information"_qs);
    }

    ServerContext &m_ctx;
    QByteArray m_dummyHash;  // compared against for unknown addresses, so timing tells nothing
};

// Invalid UTF-8 is rejected before parsing is tried. Valid JSON that is not an object (for example
// "[]") is rejected with "expected an object"; every refusal here is a 400 bad_json.
std::variant<QJsonObject, HttpResponse> AuthService::jsonBody(const HttpRequest &req)
{
    if (!isValidUtf8(req.body))
        return authError(req, 400, u"bad_json"_qs, u"Could not parse request body as JSON: invalid UTF-8"_qs);
    QJsonParseError err;
    const auto doc = QJsonDocument::fromJson(req.body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return authError(req, 400, u"bad_json"_qs, u"Could not parse request body as JSON: "_qs
                             + (err.error != QJsonParseError::NoError ? err.errorString() : u"expected an object"_qs));
    return doc.object();
}

// Strips the eight-character "/auth/v1" prefix, so "/auth/v1/token" is matched as "/token". Path
// and method must both match exactly; a known path with another method falls through to the 404.
// The request is moved into the endpoint and must not be used after that.
QCoro::Task<HttpResponse> AuthService::handle(HttpRequest req)
{
    const QString path = req.path.mid(int(qstrlen("/auth/v1")));
    using Endpoint = QCoro::Task<HttpResponse> (AuthService::*)(HttpRequest);
    struct Route {
        QStringView path;
        QByteArrayView method;
        Endpoint endpoint;
    };
    static constexpr Route routes[] = {
        {u"/signup", "POST", &AuthService::signup}, {u"/token", "POST", &AuthService::token},
        {u"/logout", "POST", &AuthService::logout}, {u"/user", "GET", &AuthService::user},
        {u"/verify", "GET", &AuthService::verify},
    };
    for (const Route &route : routes) {
        if (path == route.path && req.method == route.method) {
            // Awaited into a local first: g++ 12 mishandles `co_return co_await`.
            HttpResponse response = co_await (this->*route.endpoint)(std::move(req));
            co_return response;
        }
    }
    if (path == u"/settings" && req.method == "GET") {
        QJsonObject external;
        external.insert(u"email"_qs, true);
        QJsonObject body;
        body.insert(u"external"_qs, external);
        body.insert(u"disable_signup"_qs, false);
        // Reported as true exactly when confirmation mail is turned off, that is, when new
        // accounts are confirmed at once.
        body.insert(u"mailer_autoconfirm"_qs, !m_ctx.config.confirmEmail);
        co_return HttpResponse::json(200, QJsonDocument(body));
    }
    if (path == u"/health" && req.method == "GET")
        co_return HttpResponse::json(200, QByteArray(R"({"name":"tarvela-auth","description":"accounts"})"));
    co_return authError(req, 404, u"not_found"_qs, u"Not found"_qs);
}

QCoro::Task<std::optional<QJsonObject>> AuthService::loadUser(QByteArray userId)
{
    // A failed query and a missing or deleted user both give nullopt. Callers decide whether that
    // means a 500 or a 404.
    PgResult r = co_await m_ctx.ownerDb.exec(QByteArray(kUserJson), pgParams(userId));
    if (!r.ok() || !r.scalar())
        co_return std::nullopt;
    co_return withoutNulls(QJsonDocument::fromJson(*r.scalar()).object());
}

// No database access: signs an access token for the user, valid for jwtExpirySeconds from now. For
// example, now = 1000 and an expiry of 3600 give exp and expires_at 4600 and expires_in 3600. The
// refresh token is passed through unchanged in the body.
QJsonObject AuthService::sessionBody(const QJsonObject &user, const QByteArray &sessionId, const QByteArray &refreshToken) const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 exp = now + m_ctx.config.jwtExpirySeconds;
    QJsonObject amr;
    amr.insert(u"method"_qs, u"password"_qs);
    amr.insert(u"timestamp"_qs, now);
    QJsonObject claims;
    claims.insert(u"iss"_qs, m_ctx.config.publicUrl + u"/auth/v1"_qs);
    claims.insert(u"sub"_qs, user.value(u"id"_qs));
    claims.insert(u"aud"_qs, u"authenticated"_qs);
    claims.insert(u"exp"_qs, exp);
    claims.insert(u"iat"_qs, now);
    claims.insert(u"email"_qs, user.value(u"email"_qs));
    claims.insert(u"phone"_qs, u""_qs);
    claims.insert(u"app_metadata"_qs, user.value(u"app_metadata"_qs));
    claims.insert(u"user_metadata"_qs, user.value(u"user_metadata"_qs));
    claims.insert(u"role"_qs, u"authenticated"_qs);
    claims.insert(u"aal"_qs, u"aal1"_qs);
    claims.insert(u"amr"_qs, QJsonArray{amr});
    claims.insert(u"session_id"_qs, QString::fromLatin1(sessionId));
    claims.insert(u"is_anonymous"_qs, false);

    QJsonObject body;
    body.insert(u"access_token"_qs, QString::fromLatin1(m_ctx.jwt.sign(claims)));
    body.insert(u"token_type"_qs, u"bearer"_qs);
    body.insert(u"expires_in"_qs, m_ctx.config.jwtExpirySeconds);
    body.insert(u"expires_at"_qs, exp);
    body.insert(u"refresh_token"_qs, QString::fromLatin1(refreshToken));
    body.insert(u"user"_qs, user);
    return body;
}

// A new refresh token for the session (a new session when sessionId is empty).
QCoro::Task<std::optional<QJsonObject>> AuthService::issueSession(QByteArray userId, QByteArray sessionId, std::optional<qint64> parentToken)
{
    // Only the refresh token's hash is stored. Its parent is the id of the token it replaces,
    // which chains each rotation within a session; a first token has no parent. Any failed step
    // gives nullopt, which callers map to an error answer.
    if (sessionId.isEmpty()) {
        PgResult s = co_await m_ctx.ownerDb.exec(
            QByteArray("insert into tarvela_server.sessions (id, user_id) values (gen_random_uuid(), $1::uuid) returning id"),
            pgParams(userId));
        if (!s.ok() || !s.scalar())
            co_return std::nullopt;
        sessionId = *s.scalar();
    }
    const QByteArray refresh = randomToken(32);
    PgParam parent = parentToken ? PgParam(QByteArray::number(*parentToken)) : PgParam();
    PgResult t = co_await m_ctx.ownerDb.exec(
        QByteArray("insert into tarvela_server.refresh_tokens (token_hash, session_id, parent) values ($1::bytea, $2::uuid, $3::bigint)"),
        pgParams(byteaParam(sha256(refresh)), sessionId, parent));
    if (!t.ok())
        co_return std::nullopt;
    auto user = co_await loadUser(userId);
    if (!user)
        co_return std::nullopt;
    co_return sessionBody(*user, sessionId, refresh);
}

// Writes the confirmation message as a .eml file in the outbox folder; this function sends nothing
// itself. The link points to this server's verify endpoint with the token and type=signup, plus
// the redirect when one was given.
bool AuthService::writeConfirmationMail(const QString &email, const QByteArray &token, const QString &redirectTo)
{
    QUrl link(m_ctx.config.publicUrl + u"/auth/v1/verify"_qs);
    QUrlQuery q;
    q.addQueryItem(u"token"_qs, QString::fromLatin1(token));
    q.addQueryItem(u"type"_qs, u"signup"_qs);
    if (!redirectTo.isEmpty())
        q.addQueryItem(u"redirect_to"_qs, QString::fromUtf8(QUrl::toPercentEncoding(redirectTo)));
    link.setQuery(q);
    const QString dir = m_ctx.config.outboxDir();
    if (!QDir().mkpath(dir))
        return false;
    // The UTC timestamp makes the names sort by creation time. The eight random characters keep
    // two mails written in the same millisecond apart.
    const QString name = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss.zzz"_qs) + u'-'
        + QString::fromLatin1(randomToken(6)) + u".eml"_qs;
    QByteArray mail;
    mail += "To: " + email.toUtf8() + "\r\n";
    mail += "Subject: Confirme seu cadastro no Tarvela\r\n";
    mail += "Content-Type: text/plain; charset=utf-8\r\n\r\n";
    mail += "Olá!\r\n\r\nPara confirmar seu e-mail e entrar no Tarvela, abra o link abaixo:\r\n\r\n";
    mail += link.toString(QUrl::FullyEncoded).toUtf8() + "\r\n\r\n";
    mail += "Se você não criou uma conta, ignore esta mensagem.\r\n";
    // QSaveFile writes to a temporary file and only commit puts it in place, so a reader never
    // sees a half-written mail. Any failing step returns false, and the file is made owner-only.
    QSaveFile f(QDir(dir).filePath(name));
    return f.open(QIODevice::WriteOnly) && f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) && f.write(mail) == mail.size()
        && f.commit();
}

// Checks run in order: address format, password present and a string, minimum length, maximum
// length. The minimum counts UTF-16 units and the maximum counts UTF-8 bytes; for example, 40 'ç'
// pass the 6-character minimum but, at 80 bytes, are refused.
QCoro::Task<HttpResponse> AuthService::signup(HttpRequest req)
{
    auto parsed = jsonBody(req);
    if (auto *err = std::get_if<HttpResponse>(&parsed))
        co_return *err;
    const QJsonObject body = std::get<QJsonObject>(parsed);
    const QString email = body.value(u"email"_qs).toString().trimmed().toLower();
    const QJsonValue passwordValue = body.value(u"password"_qs);
    const QString password = passwordValue.toString();
    if (email.isEmpty() || !plausibleEmail(email))
        co_return authError(req, 400, u"validation_failed"_qs, u"Unable to validate email address: invalid format"_qs);
    if (!passwordValue.isString() || password.isEmpty())
        co_return authError(req, 400, u"validation_failed"_qs, u"Signup requires a valid password"_qs);
    if (password.size() < 6) {
        QJsonObject weak;
        weak.insert(u"reasons"_qs, QJsonArray{u"length"_qs});
        QJsonObject extra;
        extra.insert(u"weak_password"_qs, weak);
        co_return authError(req, 422, u"weak_password"_qs, u"Password should be at least 6 characters."_qs, extra);
    }
    // bcrypt reads at most 72 bytes and stops at a NUL: refuse rather than cut silently.
    if (password.toUtf8().size() > 72 || password.contains(QChar(0)))
        co_return authError(req, 422, u"weak_password"_qs, u"Password cannot be longer than 72 characters"_qs);
    // A missing or non-object "data" gives empty metadata.
    QJsonObject metadata = body.value(u"data"_qs).toObject();

    // The lookup ignores letter case, so a differently cased address matches an existing account.
    PgResult existing = co_await m_ctx.ownerDb.exec(
        QByteArray("select id::text, email_confirmed_at is not null from auth.users where lower(email) = $1"), pgParams(email.toUtf8()));
    if (!existing.ok())
        co_return internalError(req);
    const bool confirm = m_ctx.config.confirmEmail;
    const QString redirectTo = req.queryValue(u"redirect_to"_qs);

    // An existing address leads to one of three outcomes. Without confirmation it is a 422. With a
    // confirmed account, a fake user is returned. With an unconfirmed account, a new link is sent
    // and no account is created.
    if (!existing.rows.isEmpty()) {
        const QByteArray userId = *existing.rows[0][0];
        const bool confirmed = existing.rows[0][1] == QByteArray("t");
        if (!confirm)
            co_return authError(req, 422, u"user_already_exists"_qs, u"User already registered"_qs);
        if (confirmed) {
            // Nothing tells whether the address has an account: a made-up user, no identities.
            QJsonObject fake;
            fake.insert(u"id"_qs, QUuid::createUuid().toString(QUuid::WithoutBraces));
            fake.insert(u"aud"_qs, u"authenticated"_qs);
            fake.insert(u"role"_qs, u"authenticated"_qs);
            fake.insert(u"email"_qs, email);
            fake.insert(u"phone"_qs, u""_qs);
            fake.insert(u"confirmation_sent_at"_qs, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
            fake.insert(u"app_metadata"_qs, QJsonObject());
            fake.insert(u"user_metadata"_qs, QJsonObject());
            fake.insert(u"identities"_qs, QJsonArray());
            fake.insert(u"created_at"_qs, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
            fake.insert(u"updated_at"_qs, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
            fake.insert(u"is_anonymous"_qs, false);
            co_return HttpResponse::json(200, QJsonDocument(fake));
        }
        // Still unconfirmed: send a fresh link.
        const QByteArray token = randomToken(32);
        // Deleting the user's earlier tokens and inserting the new one in one statement leaves
        // only the newest link working.
        PgResult c = co_await m_ctx.ownerDb.exec(
            QByteArray("with gone as (delete from tarvela_server.confirmations where user_id = $2::uuid) "
                       "insert into tarvela_server.confirmations (token_hash, user_id, expires_at) values ($1::bytea, $2::uuid, now() + interval '24 hours')"),
            pgParams(byteaParam(sha256(token)), userId));
        PgResult u = co_await m_ctx.ownerDb.exec(QByteArray("update auth.users set confirmation_sent_at = now() where id = $1::uuid"), pgParams(userId));
        // Both statements are awaited before the check. The mail is written only when both
        // succeeded, because of the short-circuit.
        if (!c.ok() || !u.ok() || !writeConfirmationMail(email, token, redirectTo))
            co_return internalError(req);
        auto user = co_await loadUser(userId);
        if (!user)
            co_return internalError(req);
        co_return HttpResponse::json(200, QJsonDocument(*user));
    }

    // An empty hash means hashing failed.
    const QByteArray hash = co_await hashPassword(password.toUtf8(), m_ctx.config.bcryptCost);
    if (hash.isEmpty())
        co_return internalError(req);
    QJsonObject app;
    app.insert(u"provider"_qs, u"email"_qs);
    app.insert(u"providers"_qs, QJsonArray{u"email"_qs});
    // Like the hosted service, the metadata also carries the address and its state.
    metadata.insert(u"email"_qs, email);
    metadata.insert(u"email_verified"_qs, !confirm);
    metadata.insert(u"phone_verified"_qs, false);

    PgResult ins = co_await m_ctx.ownerDb.exec(
        QByteArray("insert into auth.users (instance_id, id, aud, role, email, encrypted_password, email_confirmed_at, "
                   "confirmation_sent_at, raw_app_meta_data, raw_user_meta_data, created_at, updated_at, is_anonymous) "
                   "values ('00000000-0000-0000-0000-000000000000', gen_random_uuid(), 'authenticated', 'authenticated', $1, $2, "
                   "case when $3::boolean then null else now() end, case when $3::boolean then now() end, $4::jsonb, "
                   "$5::jsonb || jsonb_build_object('sub', null), now(), now(), false) returning id::text"),
        pgParams(email.toUtf8(), hash, QByteArray(confirm ? "true" : "false"), QJsonDocument(app).toJson(QJsonDocument::Compact),
                 QJsonDocument(metadata).toJson(QJsonDocument::Compact)));
    if (!ins.ok()) {
        // 23505 is PostgreSQL's unique-violation state.
        if (ins.error->sqlState == "23505")  // a sign-up of the same address a moment ago
            co_return authError(req, 422, u"user_already_exists"_qs, u"User already registered"_qs);
        qWarning("signup failed: %s", qPrintable(ins.error->message));
        co_return internalError(req);
    }
    const QByteArray userId = *ins.scalar();
    co_await m_ctx.ownerDb.exec(QByteArray("update auth.users set raw_user_meta_data = raw_user_meta_data || jsonb_build_object('sub', id::text) where id = $1::uuid"),
                                pgParams(userId));

    // With confirmation on, the user is returned without any session; tokens come only from a
    // later password sign-in after the link is opened. Without it, the account is signed in at
    // once with a new session.
    if (confirm) {
        const QByteArray token = randomToken(32);
        PgResult c = co_await m_ctx.ownerDb.exec(
            QByteArray("insert into tarvela_server.confirmations (token_hash, user_id, expires_at) values ($1::bytea, $2::uuid, now() + interval '24 hours')"),
            pgParams(byteaParam(sha256(token)), userId));
        if (!c.ok() || !writeConfirmationMail(email, token, redirectTo))
            co_return internalError(req);
        auto user = co_await loadUser(userId);
        if (!user)
            co_return internalError(req);
        co_return HttpResponse::json(200, QJsonDocument(*user));
    }
    co_await m_ctx.ownerDb.exec(QByteArray("update auth.users set last_sign_in_at = now() where id = $1::uuid"), pgParams(userId));
    auto session = co_await issueSession(userId, QByteArray(), std::nullopt);
    if (!session)
        co_return internalError(req);
    co_return HttpResponse::json(200, QJsonDocument(*session));
}

// The body is parsed before the grant type is checked, so malformed JSON gives bad_json even for
// an unsupported grant.
QCoro::Task<HttpResponse> AuthService::token(HttpRequest req)
{
    const QString grant = req.queryValue(u"grant_type"_qs);
    auto parsed = jsonBody(req);
    if (auto *err = std::get_if<HttpResponse>(&parsed))
        co_return *err;
    if (grant == u"password") {
        HttpResponse response = co_await passwordGrant(std::move(req), std::get<QJsonObject>(parsed));
        co_return response;
    }
    if (grant == u"refresh_token") {
        HttpResponse response = co_await refreshGrant(std::move(req), std::get<QJsonObject>(parsed));
        co_return response;
    }
    co_return authError(req, 400, u"validation_failed"_qs, u"unsupported_grant_type"_qs);
}

// Failures are counted per address and per client IP within the last signInWindowSeconds. For
// example, with signInMaxAttempts = 5, an account is blocked after 5 failures and an IP after 20,
// until older failures leave the window.
QCoro::Task<HttpResponse> AuthService::passwordGrant(HttpRequest req, QJsonObject body)
{
    const QString email = body.value(u"email"_qs).toString().trimmed().toLower();
    const QString password = body.value(u"password"_qs).toString();
    if (email.isEmpty())
        co_return authError(req, 400, u"validation_failed"_qs, u"missing email or phone"_qs);

    const QByteArray accountKey = "email:" + email.toUtf8();
    const QByteArray addressKey = "ip:" + req.remoteAddress.toString().toUtf8();
    const int window = m_ctx.config.signInWindowSeconds;
    PgResult counts = co_await m_ctx.ownerDb.exec(
        QByteArray("select count(*) filter (where key = $1), count(*) filter (where key = $2) from tarvela_server.sign_in_failures "
                   "where key in ($1, $2) and failed_at > now() - make_interval(secs => $3::int)"),
        pgParams(accountKey, addressKey, QByteArray::number(window)));
    if (!counts.ok())
        co_return internalError(req);
    const int perAccount = counts.rows[0][0]->toInt();
    const int perAddress = counts.rows[0][1]->toInt();
    // An office shares one address: it gets more attempts than a single account.
    if (perAccount >= m_ctx.config.signInMaxAttempts || perAddress >= 4 * m_ctx.config.signInMaxAttempts)
        co_return authError(req, 429, u"over_request_rate_limit"_qs, u"Request rate limit reached"_qs);

    PgResult found = co_await m_ctx.ownerDb.exec(
        QByteArray("select id::text, encrypted_password, email_confirmed_at is not null from auth.users "
                   "where lower(email) = $1 and deleted_at is null and (banned_until is null or banned_until < now())"),
        pgParams(email.toUtf8()));
    if (!found.ok())
        co_return internalError(req);
    // Computed once, on the first password grant, from a random password. Unknown addresses then
    // still cost one bcrypt check.
    if (m_dummyHash.isEmpty())
        m_dummyHash = co_await hashPassword(randomToken(16), m_ctx.config.bcryptCost);
    // An account counts as known only with a row and a stored hash.
    const bool known = !found.rows.isEmpty() && found.rows[0][1].has_value();
    const QByteArray hash = known ? *found.rows[0][1] : m_dummyHash;
    // verifyPassword comes first, so the bcrypt check runs for known and unknown addresses alike.
    // A password containing NUL is refused because bcrypt would compare only the part before it.
    const bool good = co_await verifyPassword(password.toUtf8(), hash) && known && !password.contains(QChar(0));
    if (!good) {
        // Each failure adds one row for the address key and one for the IP key. Rows older than a
        // day are pruned in the same statement.
        co_await m_ctx.ownerDb.exec(
            QByteArray("with old as (delete from tarvela_server.sign_in_failures where failed_at < now() - interval '1 day') "
                       "insert into tarvela_server.sign_in_failures (key) values ($1), ($2)"),
            pgParams(accountKey, addressKey));
        co_return authError(req, 400, u"invalid_credentials"_qs, u"Invalid login credentials"_qs);
    }
    // Reached only with the right password, so an unconfirmed account is revealed only to someone
    // who knows it.
    if (found.rows[0][2] != QByteArray("t"))
        co_return authError(req, 400, u"email_not_confirmed"_qs, u"Email not confirmed"_qs);
    const QByteArray userId = *found.rows[0][0];
    // Only the account's failures are cleared; the IP's failures keep counting.
    co_await m_ctx.ownerDb.exec(QByteArray("delete from tarvela_server.sign_in_failures where key = $1"), pgParams(accountKey));
    co_await m_ctx.ownerDb.exec(QByteArray("update auth.users set last_sign_in_at = now() where id = $1::uuid"), pgParams(userId));
    auto session = co_await issueSession(userId, QByteArray(), std::nullopt);
    if (!session)
        co_return internalError(req);
    co_return HttpResponse::json(200, QJsonDocument(*session));
}

// The token is looked up only by its hash. On success it becomes the parent of the new token
// within the same session.
QCoro::Task<HttpResponse> AuthService::refreshGrant(HttpRequest req, QJsonObject body)
{
    const QByteArray refresh = body.value(u"refresh_token"_qs).toString().toUtf8();
    if (refresh.isEmpty())
        co_return authError(req, 400, u"validation_failed"_qs, u"Refresh Token not found"_qs);
    const QByteArray hash = byteaParam(sha256(refresh));
    // Using a token revokes it in the same statement, so two concurrent uses cannot both win.
    PgResult used = co_await m_ctx.ownerDb.exec(
        QByteArray("update tarvela_server.refresh_tokens t set revoked = true, revoked_at = now() "
                   "from tarvela_server.sessions s where t.token_hash = $1::bytea and not t.revoked and s.id = t.session_id "
                   "returning t.id, t.session_id::text, s.user_id::text"),
        pgParams(hash));
    if (!used.ok())
        co_return internalError(req);
    // No row means the token was never issued or is already revoked, or has no live session. The
    // second lookup tells these apart.
    if (used.rows.isEmpty()) {
        PgResult old = co_await m_ctx.ownerDb.exec(
            QByteArray("select session_id::text from tarvela_server.refresh_tokens where token_hash = $1::bytea"), pgParams(hash));
        if (old.ok() && old.scalar()) {
            // A token presented twice may have been stolen: end the whole session.
            co_await m_ctx.ownerDb.exec(QByteArray("delete from tarvela_server.sessions where id = $1::uuid"), pgParams(*old.scalar()));
            co_return authError(req, 400, u"refresh_token_already_used"_qs, u"Invalid Refresh Token: Already Used"_qs);
        }
        co_return authError(req, 400, u"refresh_token_not_found"_qs, u"Invalid Refresh Token: Refresh Token Not Found"_qs);
    }
    // The used token's id becomes the parent of its replacement.
    const qint64 tokenId = used.rows[0][0]->toLongLong();
    const QByteArray sessionId = *used.rows[0][1];
    const QByteArray userId = *used.rows[0][2];
    co_await m_ctx.ownerDb.exec(QByteArray("update tarvela_server.sessions set refreshed_at = now() where id = $1::uuid"), pgParams(sessionId));
    auto session = co_await issueSession(userId, sessionId, tokenId);
    if (!session)
        co_return authError(req, 400, u"refresh_token_not_found"_qs, u"Invalid Refresh Token: Refresh Token Not Found"_qs);
    co_return HttpResponse::json(200, QJsonDocument(*session));
}

// A missing token gives 401; a bad signature or claims give 403. sub and session_id must parse as
// UUIDs before they reach the ::uuid casts. The session must still exist for that user, so ending
// a session refuses its access tokens before they expire.
QCoro::Task<std::variant<QJsonObject, HttpResponse>> AuthService::authenticate(HttpRequest req)
{
    const QByteArray token = req.bearerToken();
    if (token.isEmpty())
        co_return authError(req, 401, u"no_authorization"_qs, u"This endpoint requires a valid Bearer token"_qs);
    const Jwt::Verified v = m_ctx.jwt.verify(token);
    if (!v.ok)
        co_return authError(req, 403, u"bad_jwt"_qs, u"invalid JWT: unable to parse or verify signature, "_qs + v.error);
    const QString sessionId = v.claims.value(u"session_id"_qs).toString();
    const QString sub = v.claims.value(u"sub"_qs).toString();
    if (sessionId.isEmpty() || sub.isEmpty() || QUuid::fromString(sessionId).isNull() || QUuid::fromString(sub).isNull())
        co_return authError(req, 403, u"bad_jwt"_qs, u"invalid claim: missing sub claim"_qs);
    PgResult s = co_await m_ctx.ownerDb.exec(
        QByteArray("select 1 from tarvela_server.sessions where id = $1::uuid and user_id = $2::uuid"), pgParams(sessionId.toUtf8(), sub.toUtf8()));
    if (!s.ok())
        co_return internalError(req);
    if (s.rows.isEmpty())
        co_return authError(req, 403, u"session_not_found"_qs, u"Session from session_id claim in JWT does not exist"_qs);
    co_return v.claims;
}

QCoro::Task<HttpResponse> AuthService::logout(HttpRequest req)
{
    // An empty or missing scope means global. The scope is validated before authentication, so a
    // bad scope gives 400 even without a token.
    const QString scope = req.queryValue(u"scope"_qs).isEmpty() ? u"global"_qs : req.queryValue(u"scope"_qs);
    if (scope != u"global" && scope != u"local" && scope != u"others")
        co_return authError(req, 400, u"validation_failed"_qs, u"Unsupported logout scope \""_qs + scope + u"\""_qs);
    auto who = co_await authenticate(req);
    if (auto *err = std::get_if<HttpResponse>(&who))
        co_return *err;
    const QJsonObject claims = std::get<QJsonObject>(who);
    const QByteArray sessionId = claims.value(u"session_id"_qs).toString().toUtf8();
    const QByteArray userId = claims.value(u"sub"_qs).toString().toUtf8();
    PgResult r;
    // local deletes only the caller's session, others deletes every session but the caller's, and
    // global deletes all of the user's sessions.
    if (scope == u"local")
        r = co_await m_ctx.ownerDb.exec(QByteArray("delete from tarvela_server.sessions where id = $1::uuid"), pgParams(sessionId));
    else if (scope == u"others")
        r = co_await m_ctx.ownerDb.exec(QByteArray("delete from tarvela_server.sessions where user_id = $1::uuid and id <> $2::uuid"),
                                        pgParams(userId, sessionId));
    else
        r = co_await m_ctx.ownerDb.exec(QByteArray("delete from tarvela_server.sessions where user_id = $1::uuid"), pgParams(userId));
    if (!r.ok())
        co_return internalError(req);
    // Answers 204 even when there was nothing left to delete.
    co_return HttpResponse::empty(204);
}

QCoro::Task<HttpResponse> AuthService::user(HttpRequest req)
{
    auto who = co_await authenticate(req);
    if (auto *err = std::get_if<HttpResponse>(&who))
        co_return *err;
    // The sub claim has already been checked as a UUID and matched to a live session by
    // authenticate.
    auto user = co_await loadUser(std::get<QJsonObject>(who).value(u"sub"_qs).toString().toUtf8());
    if (!user)
        co_return authError(req, 404, u"user_not_found"_qs, u"User from sub claim in JWT does not exist"_qs);
    co_return HttpResponse::json(200, QJsonDocument(*user));
}

QCoro::Task<HttpResponse> AuthService::verify(HttpRequest req)
{
    const QByteArray token = req.queryValue(u"token"_qs).toUtf8();
    const QString type = req.queryValue(u"type"_qs);
    // Only back to our own site: the link must not send people elsewhere.
    QString target = m_ctx.config.siteUrl;
    const QString redirectTo = req.queryValue(u"redirect_to"_qs);
    // The redirect is accepted only when it is the site address itself or starts with that address
    // plus '/'. With site S, S + "/painel" is accepted and S + ".outro" is refused; anything else
    // goes to the site address.
    if (!redirectTo.isEmpty() && (redirectTo == m_ctx.config.siteUrl || redirectTo.startsWith(m_ctx.config.siteUrl + u'/')))
        target = redirectTo;

    PgResult r;
    // The confirmation row is deleted in the same statement even when it has expired. An expired
    // link is therefore used up and returns no row.
    if (!token.isEmpty() && (type == u"signup" || type == u"email")) {
        r = co_await m_ctx.ownerDb.exec(
            QByteArray("with c as (delete from tarvela_server.confirmations where token_hash = $1::bytea returning user_id, expires_at) "
                       "update auth.users u set email_confirmed_at = coalesce(u.email_confirmed_at, now()), updated_at = now(), "
                       "raw_user_meta_data = coalesce(u.raw_user_meta_data, '{}'::jsonb) || '{\"email_verified\": true}'::jsonb "
                       "from c where u.id = c.user_id and c.expires_at > now() returning u.id::text"),
            pgParams(byteaParam(sha256(token))));
    }
    // 303 makes the browser follow the Location with a GET. Failure is reported in the URL
    // fragment.
    HttpResponse resp = HttpResponse::empty(303);
    if (!r.ok() || r.rows.isEmpty()) {
        resp.withHeader("Location", (target + u"#error=access_denied&error_code=otp_expired&error_description=Email+link+is+invalid+or+has+expired"_qs).toUtf8());
        co_return resp;
    }
    resp.withHeader("Location", target.toUtf8());
    co_return resp;
}

// The service lives until the context's root object is destroyed. Both routes hand requests to the
// same handle, which dispatches on the path without the prefix.
void install(ServerContext &ctx)
{
    auto *service = new AuthService(ctx);
    QObject::connect(ctx.root, &QObject::destroyed, [service] { delete service; });
    ctx.http.addRoute(u"/auth/v1/"_qs, [service](HttpRequest req) { return service->handle(std::move(req)); });
    // The confirmation link is opened from an e-mail, without any key.
    ctx.http.addRoute(u"/auth/v1/verify"_qs, [service](HttpRequest req) { return service->handle(std::move(req)); }, HttpServer::Public);
}

} // namespace

TARVELA_SERVER_MODULE(auth, 10, install)
