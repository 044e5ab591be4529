#pragma once
// One row change read back from the capture log, with the whole new and old row.
#include <QJsonObject>
#include <QString>

enum class ChangeKind { Insert, Update, Delete };

QString changeKindName(ChangeKind kind);  // "INSERT", "UPDATE", "DELETE"

struct CapturedChange {
    qint64 logId = 0;
    quint32 relid = 0;           // the table's oid
    QString schema;
    QString table;
    ChangeKind kind = ChangeKind::Insert;
    QJsonObject record;          // new row (INSERT, UPDATE)
    QJsonObject oldRecord;       // whole old row (UPDATE, DELETE); only its key is ever sent
    QString commitTimestamp;     // UTC, millisecond precision, ending in "Z"

    // The row that filters and visibility are judged on: the new one, or the deleted one.
    const QJsonObject &subjectRow() const { return kind == ChangeKind::Delete ? oldRecord : record; }
};

// What a subscriber's role may see of a table: its readable columns in attribute order
// (name and type, as sent in "columns") and the primary key.
struct TableShape {
    QList<QPair<QString, QString>> columns;
    QStringList primaryKey;
};

// The "data" object of a postgres_changes push for a subscriber whose role sees `shape`.
// Columns the role may not read are left out of every record; old_record carries only
// the primary key, so a delete tells nothing but which row went away.
QJsonObject changeData(const CapturedChange &change, const TableShape &shape);
