#pragma once
// REST errors: {"code","details","hint","message"} with the status the hosted REST service
// gives for the code (SQLSTATE or PGRSTxxx).
#include "core/http_types.h"
#include "core/pg_result.h"

#include <QJsonValue>

struct RestError {
    int status = 400;
    QString code;
    QString message;
    QJsonValue details = QJsonValue::Null;
    QJsonValue hint = QJsonValue::Null;

    HttpResponse response() const;
    // A database error; `anonymous` picks 401 over 403 for privilege errors.
    static RestError fromPg(const PgError &e, bool anonymous);
};
