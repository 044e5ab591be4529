/*
 * Turns a RestError into a JSON HTTP response, and maps a PostgreSQL error to a RestError whose
 * status is chosen from its SQLSTATE code.
 */
#include "rest/rest_error.h"

#include <QJsonObject>

HttpResponse RestError::response() const
{
    QJsonObject body;
    body.insert(u"code"_qs, code);
    body.insert(u"details"_qs, details);
    body.insert(u"hint"_qs, hint);
    body.insert(u"message"_qs, message);
    HttpResponse r = HttpResponse::json(status, QJsonDocument(body));
    // Every error response repeats its code in a Proxy-Status header, and only a 401 also carries
    // WWW-Authenticate.
    r.withHeader("Proxy-Status", "PostgREST; error=" + code.toLatin1());
    if (status == 401)
        r.withHeader("WWW-Authenticate", "Bearer");
    return r;
}

RestError RestError::fromPg(const PgError &e, bool anonymous)
{
    RestError r;
    r.code = QString::fromLatin1(e.sqlState);
    r.message = e.message;
    // An empty detail or hint becomes JSON null rather than an empty string.
    r.details = e.detail.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(e.detail);
    r.hint = e.hint.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(e.hint);
    const QByteArray s = e.sqlState;
    if (s == "23505" || s == "23503")
        r.status = 409;
    else if (s == "42501")
        r.status = anonymous ? 401 : 403;
    else if (s == "42P01" || s == "42883")
        r.status = 404;
    else if (s == "25006")
        r.status = 405;
    else if (s.startsWith("08") || s.startsWith("53"))
        r.status = 503;
    else if (s.startsWith("PT") && s.size() == 5 && s.mid(2).toInt() >= 100)
        r.status = s.mid(2).toInt();
    else if (s.startsWith("XX") || s.startsWith("58") || s.startsWith("57") || s.startsWith("F0") || s.startsWith("HV"))
        r.status = 500;
    else
        r.status = 400;
    return r;
}
