/*
 * Turns one captured row change into the data object of a postgres_changes push, as one role sees
 * it. The columns list carries name and type, the new record holds only those columns, and
 * old_record holds only the primary-key columns that are also readable.
 */
#include "realtime/captured_change.h"

#include <QJsonArray>

QString changeKindName(ChangeKind kind)
{
    switch (kind) {
    case ChangeKind::Insert: return QStringLiteral("INSERT");
    case ChangeKind::Update: return QStringLiteral("UPDATE");
    case ChangeKind::Delete: return QStringLiteral("DELETE");
    }
    // Reached only for a value outside the three enumerators; it yields an empty string.
    return {};
}

QJsonObject changeData(const CapturedChange &change, const TableShape &shape)
{
    QJsonArray columns;
    for (const auto &[name, type] : shape.columns)
        columns.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("type"), type}});

    QJsonObject data{
        {QStringLiteral("schema"), change.schema},
        {QStringLiteral("table"), change.table},
        {QStringLiteral("commit_timestamp"), change.commitTimestamp},
        {QStringLiteral("type"), changeKindName(change.kind)},
        {QStringLiteral("columns"), columns},
        {QStringLiteral("errors"), QJsonValue::Null},
    };
    if (change.kind != ChangeKind::Delete) {
        QJsonObject record;
        for (const auto &column : shape.columns)
            record.insert(column.first, change.record.value(column.first));
        data.insert(QStringLiteral("record"), record);
    }
    if (change.kind != ChangeKind::Insert) {
        QJsonObject old;
        for (const QString &key : shape.primaryKey) {
            // A key column the role cannot read is skipped, so old_record can be empty.
            const bool readable = std::any_of(shape.columns.begin(), shape.columns.end(),
                                              [&](const auto &c) { return c.first == key; });
            if (readable)
                old.insert(key, change.oldRecord.value(key));
        }
        data.insert(QStringLiteral("old_record"), old);
    }
    return data;
}
