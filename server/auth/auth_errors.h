#pragma once
// Error answers of /auth/v1 in the hosted service's shapes: with the request header
// X-Supabase-Api-Version (sent by the official clients) {"code":"<snake>","message":...};
// without it the older {"code":<status>,"error_code":"<snake>","msg":...}.
#include "core/http_types.h"

#include <QJsonObject>

HttpResponse authError(const HttpRequest &request, int status, const QString &code, const QString &message,
                       const QJsonObject &extra = {});
