#pragma once
// One HTTP request made to completion, for test set-up and assertions where waiting is the
// point:
//   const HttpReply r = sendBlocking("POST", url, body, {{"apikey", key}});
//   QCOMPARE(r.status, 201);

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct HttpReply {
    int status = 0;  // 0 when no answer came
    QByteArray body;
    QString error;
    QJsonObject json() const;
};

HttpReply sendBlocking(const QByteArray &method, const QString &url, const QByteArray &body = {},
                       const Headers &headers = {});
