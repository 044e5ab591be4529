#pragma once
// A postgres_changes binding of a channel join: which changes of which table a channel
// wants, optionally narrowed by one `column=eq.value` filter.
//
// The reply to the join echoes every binding with its id; the client checks event, schema,
// table and filter of each entry against what it asked for, so they are kept exactly as sent.
#include "realtime/captured_change.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

struct PostgresBinding {
    // As the client sent them.
    QString event;
    QString schema;
    QString table;
    std::optional<QString> filter;

    qint64 id = 0;               // stable for identical parameters, never 0
    bool insert = true, update = true, del = true;   // the change kinds that `event` selects
    QString filterColumn;        // empty without a filter
    QString filterText;          // the value as written after "eq."
    QString problem;             // why the binding cannot be served; empty when it can

    // Set once the database has checked the binding: the filter value converted to the
    // column's type and rendered as JSON, the way captured rows render that column.
    QJsonValue filterValue;

    QJsonObject replyEntry() const;
    // Whether `change` is one this binding asks for (kind, table and filter).
    bool matches(const CapturedChange &change) const;
};

// Reads config.postgres_changes of a join. Never fails as a whole: a binding that cannot be
// served carries its `problem`, so the join is answered and the problem reported apart.
QList<PostgresBinding> parsePostgresBindings(const QJsonArray &entries);

// The id the join reply gives a binding (a positive 31-bit hash of its parameters).
qint64 postgresBindingId(const QString &event, const QString &schema, const QString &table,
                         const std::optional<QString> &filter);
