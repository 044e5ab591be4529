/*
 * Implements the request accessors and response builders that route handlers use, along with the
 * form decoding shared by query strings and request bodies. queryItems and queryValue both go
 * through parseFormEncoded, and both JSON builders set a UTF-8 JSON Content-Type.
 */
#include "core/http_types.h"

#include <QStringDecoder>

QByteArray HttpRequest::header(QByteArrayView name) const
{
    QByteArray out;
    for (const auto &[k, v] : headers) {
        if (k.compare(name, Qt::CaseInsensitive) == 0) {
            // Repeated headers are joined in arrival order: separate "Accept: a" and "Accept: b"
            // lines give "a, b".
            if (!out.isEmpty())
                out += ", ";
            out += v;
        }
    }
    return out;
}

bool HttpRequest::hasHeader(QByteArrayView name) const
{
    // Unlike header(), this distinguishes a header sent with an empty value from one that is
    // absent.
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<QPair<QString, QString>> HttpRequest::queryItems() const
{
    // The query is taken still percent-encoded, so that parseFormEncoded decodes it exactly once.
    return parseFormEncoded(url.query(QUrl::FullyEncoded).toLatin1());
}

QList<QPair<QString, QString>> parseFormEncoded(const QByteArray &encoded)
{
    QList<QPair<QString, QString>> out;
    for (const QByteArray &part : encoded.split('&')) {
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf('=');
        QByteArray k = eq < 0 ? part : part.left(eq);
        QByteArray v = eq < 0 ? QByteArray() : part.mid(eq + 1);
        // '+' becomes a space before percent-decoding, so "a+b=%2B" yields the key "a b" with the
        // value "+".
        k.replace('+', ' ');
        v.replace('+', ' ');
        out.append({QString::fromUtf8(QByteArray::fromPercentEncoding(k)), QString::fromUtf8(QByteArray::fromPercentEncoding(v))});
    }
    return out;
}

QString HttpRequest::queryValue(const QString &key) const
{
    for (const auto &[k, v] : queryItems())
        if (k == key)
            return v.isNull() ? QString(u""_qs) : v;
    return QString();
}

QByteArray HttpRequest::bearerToken() const
{
    const QByteArray auth = header("authorization").trimmed();
    // The size > 7 test means a bare "Bearer " yields empty. The scheme is matched in any letter
    // case.
    if (auth.size() > 7 && auth.left(7).compare("bearer ", Qt::CaseInsensitive) == 0)
        return auth.mid(7).trimmed();
    return {};
}

HttpResponse HttpResponse::json(int status, const QJsonDocument &doc)
{
    return json(status, doc.toJson(QJsonDocument::Compact));
}

HttpResponse HttpResponse::json(int status, QByteArray jsonBody)
{
    HttpResponse r;
    r.status = status;
    r.body = std::move(jsonBody);
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
    return r;
}

HttpResponse HttpResponse::empty(int status)
{
    HttpResponse r;
    r.status = status;
    return r;
}

bool isValidUtf8(QByteArrayView data)
{
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = dec.decode(data);
    Q_UNUSED(s);
    // hasError reports any malformed byte sequence met while decoding; the decoded text itself is
    // thrown away.
    return !dec.hasError();
}
