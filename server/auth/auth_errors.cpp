/*
 * Builds every /auth/v1 error answer in one of the two shapes described in the header, chosen by
 * whether the client sent a non-blank API-version header. Both shapes copy `extra` first, so its
 * keys are kept unless they clash with the standard ones, and both carry the snake-case code in
 * x-sb-error-code.
 */
#include "auth/auth_errors.h"

HttpResponse authError(const HttpRequest &request, int status, const QString &code, const QString &message, const QJsonObject &extra)
{
    const QByteArray version = request.header("x-supabase-api-version").trimmed();
    QJsonObject body = extra;
    HttpResponse r;
    if (!version.isEmpty()) {
        body.insert(u"code"_qs, code);
        body.insert(u"message"_qs, message);
        r = HttpResponse::json(status, QJsonDocument(body));
        r.withHeader("X-Supabase-Api-Version", "2024-01-01");
    } else {
        body.insert(u"code"_qs, status);
        body.insert(u"error_code"_qs, code);
        body.insert(u"msg"_qs, message);
        r = HttpResponse::json(status, QJsonDocument(body));
    }
    r.withHeader("x-sb-error-code", code.toLatin1());
    return r;
}
