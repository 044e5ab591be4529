#pragma once
// The HTTP/WebSocket listener shared by every part of the server.
//
//   http.addRoute(u"/auth/v1/"_qs, [](HttpRequest req) -> QCoro::Task<HttpResponse> { ... });
//   http.addRoute(u"/functions/v1/agenda-ics"_qs, handler, HttpServer::Public);  // no apikey
//   http.setWebSocketHandler(u"/realtime/v1/websocket"_qs, check);  // then newWebSocketConnection()
//
// Routes match by path prefix, longest first. Unless registered Public, a request must carry a
// valid `apikey` (header, or URL parameter) or it is refused as the hosted gateway does (401).
// Bodies larger than ServerConfig::maxBodyBytes are refused with 413 from the Content-Length
// before they are read; chunked bodies (unknown length) get 411.
// WebSocket upgrades go through the same apikey check and then `check`; an accepted socket is
// taken with nextPendingWebSocketConnection() (QAbstractHttpServer), whose request() holds the URL.
#include "core/http_types.h"

#include <QAbstractHttpServer>
#include <QCoroTask>
#include <functional>
#include <optional>

class QTcpServer;

using HttpHandler = std::function<QCoro::Task<HttpResponse>(HttpRequest)>;
// Returns an error response to refuse the upgrade, or nullopt to accept it.
using WebSocketCheck = std::function<std::optional<HttpResponse>(const HttpRequest &)>;

class HttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    enum Access { NeedsApiKey, Public };

    HttpServer(qint64 maxBodyBytes, std::function<bool(const QByteArray &)> apiKeyValid, QObject *parent = nullptr);
    ~HttpServer() override;

    void addRoute(const QString &pathPrefix, HttpHandler handler, Access access = NeedsApiKey);
    void setWebSocketHandler(const QString &path, WebSocketCheck check);

    // Binds and listens; returns the port (0 on failure with `error`).
    quint16 start(const QHostAddress &address, quint16 port, QString *error);

    // The gateway's refusal of a request without a valid key, or nullopt when the key is good.
    std::optional<HttpResponse> checkApiKey(const HttpRequest &request) const;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Route {
        QString prefix;
        HttpHandler handler;
        Access access;
    };
    static HttpRequest copyRequest(const QHttpServerRequest &request);
    static void writeResponse(QTcpSocket *socket, const HttpResponse &response);

    qint64 m_maxBody;
    std::function<bool(const QByteArray &)> m_apiKeyValid;
    QList<Route> m_routes;
    QString m_webSocketPath;
    WebSocketCheck m_webSocketCheck;
    QTcpServer *m_tcp = nullptr;
};
