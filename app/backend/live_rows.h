#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The rows of a live stream, kept current from table changes: rows are matched by their
// primary key, the list keeps the order column's ascending order (nulls last), and a row that
// no longer matches the equality filter leaves the list.
class LiveRows
{
public:
    enum class Result {
        Unchanged,
        Changed,
        // The change could not be applied (it came without its row): reload the list.
        NeedsReload,
    };

    LiveRows(QStringList primaryKey, QString orderColumn = {},
             std::optional<std::pair<QString, QString>> filter = {});

    // The rows as the backend returned them (already filtered and ordered).
    void reset(QList<QJsonObject> rows);
    // One "data" object of a table change (INSERT, UPDATE or DELETE).
    Result apply(const QJsonObject &change);

    const QList<QJsonObject> &rows() const { return _rows; }

    // Order of two column values: numbers by value, instants by time, texts by collation,
    // false before true; null (or missing) after everything; mixed kinds compare equal.
    static int compareValues(const QJsonValue &a, const QJsonValue &b);

private:
    qsizetype indexOf(const QJsonObject &row) const;
    bool temChave(const QJsonObject &row) const;
    bool sameKey(const QJsonObject &a, const QJsonObject &b) const;
    bool matchesFilter(const QJsonObject &row) const;
    void place(QJsonObject row, qsizetype previous);

    QStringList _primaryKey;
    QString _orderColumn;
    std::optional<std::pair<QString, QString>> _filter;
    QList<QJsonObject> _rows;
};
