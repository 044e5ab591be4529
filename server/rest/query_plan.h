#pragma once
// Step 1 and 2 of a REST request: the URL, headers and body become a Plan, and every name
// in it is checked against the Catalog. Nothing here builds SQL.
#include "core/http_types.h"
#include "rest/catalog.h"
#include "rest/rest_error.h"

#include <QJsonArray>
#include <variant>

struct SelectItem {
    enum Kind { Star, Column, Embed } kind = Column;
    QString alias;   // output key
    QString name;    // column, or relation for an embed
    QString hint;    // rel!hint
    QList<SelectItem> children;
    // Embeds, once resolved:
    ForeignKey fk;
    bool toOne = true;  // many-to-one: object or null; one-to-many: array
    QString targetTable;
};

struct Filter {
    QString column;
    QString op;       // eq neq gt gte lt lte like ilike is in
    bool negate = false;
    QString value;
    QStringList list;  // for in
};

struct OrderTerm {
    QString column;
    bool descending = false;
    std::optional<bool> nullsFirst;
};

struct Plan {
    QByteArray method;
    const TableInfo *table = nullptr;
    QList<SelectItem> select;      // empty = "*"
    QList<Filter> filters;
    QList<OrderTerm> order;
    std::optional<qint64> limit, offset;
    bool singular = false;         // Accept: application/vnd.pgrst.object+json
    bool representation = false;   // Prefer: return=representation
    enum Resolution { None, Merge, Ignore } resolution = None;
    QStringList onConflict;
    QStringList bodyColumns;       // insert/update columns
    QJsonArray rows;               // insert: every row; update: one object
    bool headOnly = false;
};

std::variant<Plan, RestError> buildPlan(const HttpRequest &request, const QString &tableName, const Catalog &catalog);

// Exposed for tests: the select grammar alone.
std::variant<QList<SelectItem>, RestError> parseSelect(const QString &text);
