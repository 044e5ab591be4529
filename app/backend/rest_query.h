#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// How many rows the caller expects back.
enum class Cardinality {
    Many,
    // Exactly one row; anything else is an error (the backend checks it).
    One,
    // None (null) or one; more is an error.
    AtMostOne,
};

// One request to the backend's REST interface, rendered exactly as that interface reads it.
struct RestRequest
{
    QByteArray verb;
    QByteArray path;
    // Already percent-encoded, without the leading "?".
    QByteArray query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// A table request under construction: the request shapes the repositories need and nothing
// more. Pure value: rendering does no I/O, so every shape is checkable without a backend.
class RestQuery
{
public:
    explicit RestQuery(QString table);

    // On a read: the columns to return, e.g. "id, nome, profissionais(nome)" (white space
    // outside double quotes is dropped; empty means all). On a write: the columns of the
    // written rows to return.
    RestQuery &select(const QString &columns = {});
    // Equality on a column; several combine with AND. The value is taken literally, whatever
    // characters it holds.
    RestQuery &eq(const QString &column, const QString &value);
    // Ascending (or descending) with nulls last; several keys in call order.
    RestQuery &order(const QString &column, bool ascending = true);
    // Rows `offset` to `offset + limit - 1` of the result.
    RestQuery &range(qsizetype offset, qsizetype limit);

    // One row (an object) or a list of rows (an array).
    RestQuery &insert(const QJsonValue &rows);
    RestQuery &update(const QJsonObject &values);
    RestQuery &remove();
    // Insert, resolving conflicts on `onConflict` (comma-separated columns) by merging into
    // the existing row, or by leaving it untouched when `ignoreDuplicates`.
    RestQuery &upsert(const QJsonValue &rows, const QString &onConflict,
                      bool ignoreDuplicates = false);

    const QString &table() const { return _table; }
    RestRequest render(Cardinality cardinality = Cardinality::Many) const;

    // The value as the REST interface's filter grammar reads it after "eq.": the rest of the
    // parameter is the literal value, so only the query-string encoding applies.
    static QByteArray encodeFilterValue(const QString &value);
    // The column list without white space outside double quotes.
    static QString compactColumns(const QString &columns);

private:
    enum class Kind { Select, Insert, Update, Delete, Upsert };

    QString _table;
    Kind _kind = Kind::Select;
    QString _columns;
    bool _hasColumns = false;
    QList<QPair<QString, QString>> _filters;
    QList<QPair<QString, bool>> _order;
    qsizetype _offset = -1;
    qsizetype _limit = -1;
    QJsonValue _body;
    QString _onConflict;
    bool _ignoreDuplicates = false;
};
