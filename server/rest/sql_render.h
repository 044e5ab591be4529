#pragma once
// Step 3 of a REST request: one parameterised statement for a checked Plan. Identifiers come
// only from the catalogue (and are quoted); every value is a bound parameter. The statement
// returns one row: (number of rows, JSON array of the rows as PostgreSQL renders them).
#include "core/pg_result.h"
#include "rest/query_plan.h"

struct RenderedSql {
    QByteArray sql;
    PgParams params;
};

RenderedSql renderStatement(const Plan &plan);
QString quoteIdentifier(const QString &name);
