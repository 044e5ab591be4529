#pragma once
// What a route handler sees and returns. HttpRequest is a copy of the parsed request, so a
// handler may keep it across co_await; HttpResponse is written when the handler finishes.
#include <QByteArray>
#include <QHostAddress>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QUrl>
#include <QUrlQuery>

struct HttpRequest {
    QByteArray method;   // "GET", "POST", "PATCH", ...
    QUrl url;
    QString path;        // decoded path, e.g. /rest/v1/eventos
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QHostAddress remoteAddress;

    // Header value, case-insensitive; repeated headers joined with ", ". Empty when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    // Query items as sent (percent-decoded, '+' read as a space, repeated keys kept).
    QList<QPair<QString, QString>> queryItems() const;
    QString queryValue(const QString &key) const;  // first value, or null string
    // "Bearer <token>" → token, else empty.
    QByteArray bearerToken() const;
};

struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    static HttpResponse json(int status, const QJsonDocument &doc);
    static HttpResponse json(int status, QByteArray jsonBody);
    static HttpResponse empty(int status);
    HttpResponse &withHeader(QByteArray name, QByteArray value)
    {
        headers.append({std::move(name), std::move(value)});
        return *this;
    }
};

// True when `data` is well-formed UTF-8.
bool isValidUtf8(QByteArrayView data);

// The pairs of an application/x-www-form-urlencoded text (a URL query or a form body), in order,
// repeated keys kept; '+' stands for a space, as in form encoding (a literal plus arrives as %2B).
QList<QPair<QString, QString>> parseFormEncoded(const QByteArray &encoded);
