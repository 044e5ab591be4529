/*
 * Serves HTTP through QAbstractHttpServer while screening each connection's raw bytes first.
 * GuardedTcpServer attaches a RequestGuard to every accepted socket; the guard parses request
 * heads itself and answers 400, 411, 413 or 431 before QtHttpServer buffers a body. Requests that
 * pass reach handleRequest, which copies them into HttpRequest, settles WebSocket upgrades, picks
 * the longest matching route prefix, applies the apikey check and runs the handler as a detached
 * coroutine that writes the response when it finishes. Requests that no route takes fall through
 * to missingHandler for a 404, and every response written here goes through serialize.
 */
#include "core/http_server.h"

#include <QHttpServerRequest>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Codes not listed still produce a well-formed status line, using the generic phrase "Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 302: return "Found";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 416: return "Range Not Satisfiable";
    case 422: return "Unprocessable Entity";
    case 426: return "Upgrade Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

QByteArray serialize(const HttpResponse &r, bool close)
{
    // Example: status 404 gives the line "HTTP/1.1 404 Not Found\r\n".
    QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonPhrase(r.status) + "\r\n";
    for (const auto &[k, v] : r.headers) {
        // Header values come from our own code, but never let a CR/LF split the head.
        if (k.contains('\r') || k.contains('\n') || v.contains('\r') || v.contains('\n'))
            continue;
        out += k + ": " + v + "\r\n";
    }
    // Content-Length is computed here from the body, so the client can find where the next
    // response begins on a connection that stays open.
    out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    // The caller still has to disconnect the socket itself; this only announces the close to the
    // client.
    if (close)
        out += "Connection: close\r\n";
    out += "\r\n";
    out += r.body;
    return out;
}

HttpResponse errorJson(int status, const char *message)
{
    // Builds a JSON object with a single message field, the shape used by every refusal this file
    // writes on its own.
    return HttpResponse::json(status, QJsonDocument(QJsonObject{{u"message"_qs, QString::fromUtf8(message)}}));
}

// Watches the raw bytes of one connection ahead of QtHttpServer (its readyRead slot is
// connected first) and refuses a request whose declared body is too large before the body
// is buffered: QtHttpServer itself would read any body whole into memory.
class RequestGuard : public QObject {
public:
    // The guard is parented to the socket, so it is destroyed with the socket and needs no other
    // owner. Because it connects in the constructor, before the socket is handed on, its slot runs
    // ahead of QtHttpServer's.
    RequestGuard(QTcpSocket *socket, qint64 maxBody) : QObject(socket), m_socket(socket), m_maxBody(maxBody)
    {
        connect(socket, &QTcpSocket::readyRead, this, &RequestGuard::onReadyRead);
    }

private:
    // Head collects a request head. Body skips the declared body of an accepted request so that
    // the next head is found after it. PassThrough stops all checking once an upgrade is seen.
    // Rejected discards everything that arrives.
    enum class State { Head, Body, PassThrough, Rejected };

    void onReadyRead()
    {
        if (m_state == State::PassThrough)
            return;
        if (m_state == State::Rejected) {
            drain();
            return;
        }
        // New bytes only: QtHttpServer reads everything it is given inside a transaction, so
        // what remains after its read position is what arrived since.
        const QByteArray fresh = m_socket->peek(m_socket->bytesAvailable());
        qsizetype pos = 0;
        while (pos < fresh.size() && m_state != State::Rejected && m_state != State::PassThrough) {
            if (m_state == State::Body) {
                // A body may span several reads, so only the bytes still owed are consumed here;
                // anything after them in fresh is parsed as the next pipelined head.
                const qint64 take = std::min<qint64>(m_bodyLeft, fresh.size() - pos);
                m_bodyLeft -= take;
                pos += take;
                if (m_bodyLeft == 0)
                    m_state = State::Head;
                continue;
            }
            // Head: gather up to the blank line.
            const qsizetype before = m_head.size();
            m_head += fresh.mid(pos);
            const qsizetype end = m_head.indexOf("\r\n\r\n");
            if (end < 0) {
                // A head that still lacks its blank line after 64 KiB is refused with 431 instead
                // of being buffered without bound.
                if (m_head.size() > 64 * 1024)
                    reject(431, "Cabeçalhos da requisição grandes demais.");
                return;
            }
            // Worked example: 10 head bytes were kept from an earlier read (before = 10), pos is
            // 0, and the blank line now starts at 16 in m_head. Then pos becomes 16 + 4 - 10 = 10,
            // so fresh from index 10 onward is body or the next request.
            pos += end + 4 - before;
            // The bytes already past the head in this read are passed along, so they count toward
            // a refused body and are not waited for twice.
            examineHead(m_head.left(end), fresh.size() - pos);
            m_head.clear();
        }
    }

    void examineHead(const QByteArray &head, qint64 bodyBuffered)
    {
        qint64 length = 0;
        bool chunked = false, upgrade = false, haveLength = false;
        const QList<QByteArray> lines = head.split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                bool ok = false;
                const qint64 n = value.toLongLong(&ok);
                // A repeated Content-Length with the same value is accepted. Differing values,
                // negatives or non-numbers are refused, because the end of the body would
                // otherwise be ambiguous.
                if (!ok || n < 0 || (haveLength && n != length)) {
                    reject(400, "Content-Length inválido.");
                    return;
                }
                length = n;
                haveLength = true;
            } else if (name == "transfer-encoding" && !value.toLower().contains("identity")) {
                chunked = true;
            } else if (name == "upgrade") {
                upgrade = true;
            }
        }
        // Upgrade is tested before the chunked and size rules, so an upgrade request is not
        // refused here because of its framing.
        if (upgrade) {
            m_state = State::PassThrough;  // from here on the bytes are WebSocket frames
            return;
        }
        if (chunked) {
            reject(411, "Envie o corpo com Content-Length.");
            return;
        }
        if (length > m_maxBody) {
            // Most clients read the answer only once they have sent the whole body: swallow
            // (without keeping) a body of sane size, then close; close at once on absurd ones.
            m_discardLeft = length <= kMaxDiscard ? std::max<qint64>(0, length - bodyBuffered) : 0;
            reject(413, "Corpo da requisição grande demais.");
            return;
        }
        m_bodyLeft = length;
        // A request without a body goes straight back to Head, ready for a pipelined next request.
        m_state = length > 0 ? State::Body : State::Head;
    }

    void drain()
    {
        // Committing ends the read transaction, so the bytes skipped below are not restored by a
        // later rollback.
        if (m_socket->isTransactionStarted())
            m_socket->commitTransaction();
        const qint64 n = m_socket->bytesAvailable();
        m_socket->skip(n);
        m_discardLeft -= std::min(m_discardLeft, n);
        // The connection closes gracefully once the expected body has been swallowed, or at once
        // when nothing was owed, so the queued error response is still sent.
        if (m_discardLeft == 0 && m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->disconnectFromHost();
    }

    void reject(int status, const char *message)
    {
        m_state = State::Rejected;
        m_socket->write(serialize(errorJson(status, message), true));
        drain();  // QtHttpServer's slot, which runs next, finds nothing to parse
        QPointer<QTcpSocket> s(m_socket);
        // If the client keeps the connection open or sends more than it declared, the socket is
        // aborted after 10 s. The QPointer covers a socket that was deleted in the meantime.
        QTimer::singleShot(10000, m_socket, [s] { if (s) s->abort(); });
    }

    // Beyond 64 MiB a refused body is not read at all; the connection closes as soon as the error
    // is queued.
    static constexpr qint64 kMaxDiscard = 64 * 1024 * 1024;

    QTcpSocket *m_socket;
    qint64 m_maxBody;
    State m_state = State::Head;
    QByteArray m_head;
    qint64 m_bodyLeft = 0;
    qint64 m_discardLeft = 0;  // body bytes still to swallow after a refusal
};

class GuardedTcpServer : public QTcpServer {
public:
    GuardedTcpServer(qint64 maxBody, QObject *parent) : QTcpServer(parent), m_maxBody(maxBody) {}
    // This runs each time QAbstractHttpServer takes a new connection, so each socket it serves
    // gets a guard before its data is handled.
    QTcpSocket *nextPendingConnection() override
    {
        QTcpSocket *socket = QTcpServer::nextPendingConnection();
        if (socket)
            new RequestGuard(socket, m_maxBody);
        return socket;
    }

private:
    qint64 m_maxBody;
};

} // namespace

// maxBodyBytes is handed to every RequestGuard; apiKeyValid decides which apikey values
// checkApiKey accepts.
HttpServer::HttpServer(qint64 maxBodyBytes, std::function<bool(const QByteArray &)> apiKeyValid, QObject *parent)
    : QAbstractHttpServer(parent), m_maxBody(maxBodyBytes), m_apiKeyValid(std::move(apiKeyValid))
{
}

HttpServer::~HttpServer() = default;

void HttpServer::addRoute(const QString &pathPrefix, HttpHandler handler, Access access)
{
    m_routes.append(Route{pathPrefix, std::move(handler), access});
    // The stable sort orders routes by descending prefix length, so "/functions/v1/agenda-ics" is
    // tried before "/functions/v1/". Prefixes of equal length keep their registration order, so
    // routes may be added in any order.
    std::stable_sort(m_routes.begin(), m_routes.end(), [](const Route &a, const Route &b) { return a.prefix.size() > b.prefix.size(); });
}

void HttpServer::setWebSocketHandler(const QString &path, WebSocketCheck check)
{
    m_webSocketPath = path;
    m_webSocketCheck = std::move(check);
}

quint16 HttpServer::start(const QHostAddress &address, quint16 port, QString *error)
{
    m_tcp = new GuardedTcpServer(m_maxBody, this);
    if (!m_tcp->listen(address, port)) {
        *error = m_tcp->errorString();
        return 0;
    }
    bind(m_tcp);
    // Returning serverPort means that a requested port of 0 reports the port the system actually
    // chose.
    return m_tcp->serverPort();
}

HttpRequest HttpServer::copyRequest(const QHttpServerRequest &request)
{
    HttpRequest r;
    // Methods outside this list become "UNKNOWN" rather than failing the request.
    switch (request.method()) {
    case QHttpServerRequest::Method::Get: r.method = "GET"; break;
    case QHttpServerRequest::Method::Put: r.method = "PUT"; break;
    case QHttpServerRequest::Method::Delete: r.method = "DELETE"; break;
    case QHttpServerRequest::Method::Post: r.method = "POST"; break;
    case QHttpServerRequest::Method::Head: r.method = "HEAD"; break;
    case QHttpServerRequest::Method::Options: r.method = "OPTIONS"; break;
    case QHttpServerRequest::Method::Patch: r.method = "PATCH"; break;
    case QHttpServerRequest::Method::Connect: r.method = "CONNECT"; break;
    case QHttpServerRequest::Method::Trace: r.method = "TRACE"; break;
    default: r.method = "UNKNOWN"; break;
    }
    r.url = request.url();
    r.path = r.url.path();
    r.headers = request.headers();
    // Everything is taken by value, so the HttpRequest stays usable after QtHttpServer's request
    // object has gone.
    r.body = request.body();
    r.remoteAddress = request.remoteAddress();
    return r;
}

std::optional<HttpResponse> HttpServer::checkApiKey(const HttpRequest &request) const
{
    // The header takes precedence; the ?apikey= parameter is read only when the header is absent
    // or empty.
    QByteArray key = request.header("apikey");
    if (key.isEmpty())
        key = request.queryValue(u"apikey"_qs).toUtf8();
    if (key.isEmpty())
        return HttpResponse::json(401, QJsonDocument(QJsonObject{
            {u"message"_qs, u"No API key found in request"_qs},
            {u"hint"_qs, u"No `apikey` request header or url param was found."_qs}}));
    // Both refusals are 401 and differ only in message and hint, which tell a missing key from a
    // wrong one.
    if (!m_apiKeyValid(key))
        return HttpResponse::json(401, QJsonDocument(QJsonObject{
            {u"message"_qs, u"Invalid API key"_qs},
            {u"hint"_qs, u"Double check your Supabase `anon` or `service_role` API key."_qs}}));
    return std::nullopt;
}

void HttpServer::writeResponse(QTcpSocket *socket, const HttpResponse &response)
{
    socket->write(serialize(response, false));
}

bool HttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    HttpRequest req = copyRequest(request);
    // Only an Upgrade value of exactly "websocket", in any letter case, counts as a WebSocket
    // handshake.
    const bool upgrade = req.header("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
    if (upgrade) {
        // Returning false leaves the upgrade unhandled, and missingHandler then answers it with
        // 404.
        if (m_webSocketPath.isEmpty() || req.path != m_webSocketPath)
            return false;
        std::optional<HttpResponse> refusal = checkApiKey(req);
        // The apikey is checked first; the custom check runs only for a request that carries a
        // valid key.
        if (!refusal && m_webSocketCheck)
            refusal = m_webSocketCheck(req);
        if (refusal) {
            // Refused before the handshake: answer as plain HTTP and close.
            socket->write(serialize(*refusal, true));
            socket->disconnectFromHost();
            return false;
        }
        return true;  // QAbstractHttpServer completes the handshake
    }
    // Any other kind of Upgrade on the WebSocket path gets 426 instead of being routed.
    if (!req.header("upgrade").isEmpty() && req.path == m_webSocketPath) {
        writeResponse(socket, errorJson(426, "Use WebSocket."));
        return true;
    }

    const Route *route = nullptr;
    for (const Route &r : m_routes) {
        // The second test lets a prefix registered with a trailing slash also take the bare path,
        // so "/auth/v1/" matches a request for "/auth/v1".
        if (req.path.startsWith(r.prefix) || req.path + u'/' == r.prefix) {
            route = &r;
            break;
        }
    }
    // The same flag decides whether the response announces Connection: close and whether the
    // socket is then disconnected.
    const bool close = req.header("connection").toLower().contains("close");
    if (!route) {
        // Like the hosted gateway, an unknown path under a service prefix is still keyed.
        static const QStringList services = {u"/auth/v1"_qs, u"/rest/v1"_qs, u"/functions/v1"_qs, u"/realtime/v1"_qs};
        const bool underService = std::any_of(services.begin(), services.end(), [&](const QString &p) { return req.path.startsWith(p); });
        // Outside the service prefixes, or with a valid key, false lets missingHandler answer 404;
        // a missing or bad key under a prefix gets 401 instead.
        auto refusal = underService ? checkApiKey(req) : std::nullopt;
        if (!refusal)
            return false;
        socket->write(serialize(*refusal, close));
        return true;
    }
    if (route->access == NeedsApiKey) {
        if (auto refusal = checkApiKey(req)) {
            socket->write(serialize(*refusal, close));
            if (close)
                socket->disconnectFromHost();
            return true;
        }
    }

    QPointer<QTcpSocket> target(socket);
    // The coroutine is a captureless lambda whose parameters are taken by value, so its frame owns
    // the handler, request, socket pointer and flag. Lambda captures would live in a temporary
    // that is destroyed while the coroutine is suspended. handleRequest returns true at once, and
    // the response is written whenever the handler completes.
    [](HttpHandler handler, HttpRequest req, QPointer<QTcpSocket> target, bool close) -> QCoro::Task<> {
        HttpResponse response;
        try {
            response = co_await handler(std::move(req));
        } catch (const std::exception &e) {
            qWarning("request failed: %s", e.what());
            // A throwing handler becomes a 500 instead of leaving the client without an answer.
            response = errorJson(500, "Erro interno do servidor.");
        }
        // The QPointer turns null if the socket object was deleted while the handler ran; the
        // state test covers a socket that still exists but is no longer connected.
        if (!target || target->state() != QAbstractSocket::ConnectedState)
            co_return;  // the client went away meanwhile
        target->write(serialize(response, close));
        if (close)
            target->disconnectFromHost();
    }(route->handler, std::move(req), target, close);
    return true;
}

void HttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // A socket that was already closed, for example by RequestGuard or by a WebSocket refusal,
    // gets no second answer.
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    const HttpRequest req = copyRequest(request);
    if (req.header("upgrade").compare("websocket", Qt::CaseInsensitive) == 0 && req.path == m_webSocketPath)
        return;  // already answered in handleRequest
    writeResponse(socket, errorJson(404, "Caminho não encontrado."));
}
