/*
 * Sends one HTTP request through its own network manager and runs a local event loop until the
 * reply finishes, then copies status, body and error text into an HttpReply; status is 0 when no
 * HTTP status came, and json() gives an empty object for a non-object body.
 */
#include "support/http_blocking.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

QJsonObject HttpReply::json() const
{
    return QJsonDocument::fromJson(body).object();
}

HttpReply sendBlocking(const QByteArray &method, const QString &url, const QByteArray &body,
                       const Headers &headers)
{
    QNetworkAccessManager nam;
    QNetworkRequest req{QUrl(url)};
    for (const auto &[k, v] : headers)
        req.setRawHeader(k, v);
    QNetworkReply *reply = nam.sendCustomRequest(req, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    HttpReply r{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                reply->errorString()};
    reply->deleteLater();
    return r;
}
