#pragma once
// The outcome of one statement: rows as text (libpq text format) or an error carrying
// PostgreSQL's fields (SQLSTATE, message, detail, hint, constraint).
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct PgError {
    QByteArray sqlState;   // e.g. "23505"; "08006" when the connection failed
    QString message;
    QString detail;
    QString hint;
    QString constraint;
    bool isConnectionError() const { return sqlState.startsWith("08"); }
    static PgError connection(const QString &message)
    {
        PgError e;
        e.sqlState = QByteArrayLiteral("08006");
        e.message = message;
        return e;
    }
};

struct PgResult {
    std::optional<PgError> error;
    QList<QByteArray> columns;
    // rows[r][c]; a null field is an unset optional.
    QList<QList<std::optional<QByteArray>>> rows;
    qint64 affected = 0;  // rows touched by INSERT/UPDATE/DELETE

    bool ok() const { return !error.has_value(); }
    // First field of the first row, or nullopt (no row or NULL).
    std::optional<QByteArray> scalar() const
    {
        if (rows.isEmpty() || rows.first().isEmpty())
            return std::nullopt;
        return rows.first().first();
    }
};

// A statement parameter: text form, or SQL NULL.
using PgParam = std::optional<QByteArray>;
using PgParams = QList<PgParam>;

// Builds parameters without a braced list: g++ 12 miscompiles braced initializer lists
// inside co_await expressions ("array used as initializer"). Use pgParams(a, b) there.
template<typename... T>
PgParams pgParams(T &&...values)
{
    PgParams p;
    p.reserve(sizeof...(T));
    (p.append(PgParam(std::forward<T>(values))), ...);
    return p;
}
