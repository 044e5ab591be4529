/*
 * Loads the catalog with two queries on the owner connection. The first reads the columns of every
 * table, view, materialised view, partitioned table and foreign table in schema public. The second
 * reads their primary-key and foreign-key constraints. Constraint key lists arrive as attribute
 * numbers, which a per-table number-to-name map turns into column names. The result is swapped
 * into the catalog in one step.
 */
#include "rest/catalog.h"

#include "core/database.h"

namespace {
// Example: "{1,2}" gives [1,2], and "{}" gives an empty list.
QList<int> parseIntArray(const QByteArray &text)  // "{1,2}"
{
    QList<int> out;
    for (const QByteArray &p : text.mid(1, text.size() - 2).split(','))
        if (!p.isEmpty())
            out.append(p.toInt());
    return out;
}
} // namespace

QCoro::Task<bool> Catalog::load(Database &ownerDb, QString *error)
{
    PgResult cols = co_await ownerDb.exec(QByteArray(
        "select c.relname, a.attname, format_type(a.atttypid, a.atttypmod), a.attnum "
        "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
        "join pg_attribute a on a.attrelid = c.oid "
        "where n.nspname = 'public' and c.relkind in ('r', 'v', 'm', 'p', 'f') and a.attnum > 0 and not a.attisdropped "
        "order by c.relname, a.attnum"));
    PgResult keys = co_await ownerDb.exec(QByteArray(
        "select con.contype, con.conname, c1.relname, con.conkey::text, c2.relname, con.confkey::text "
        "from pg_constraint con join pg_class c1 on c1.oid = con.conrelid join pg_namespace n1 on n1.oid = c1.relnamespace "
        "left join pg_class c2 on c2.oid = con.confrelid left join pg_namespace n2 on n2.oid = c2.relnamespace "
        "where n1.nspname = 'public' and (con.contype = 'p' or (con.contype = 'f' and n2.nspname = 'public')) "
        "order by con.conname"));
    // Both queries run before this check. On failure the columns query's error is reported first,
    // and the previous catalog stays as it was.
    if (!cols.ok() || !keys.ok()) {
        *error = (cols.ok() ? keys : cols).error->message;
        co_return false;
    }
    QHash<QString, TableInfo> tables;
    QHash<QString, QHash<int, QString>> byNumber;
    for (const auto &row : cols.rows) {
        const QString t = QString::fromUtf8(*row[0]);
        TableInfo &info = tables[t];
        info.name = t;
        const QString c = QString::fromUtf8(*row[1]);
        info.columns.append(c);
        info.types.insert(c, QString::fromUtf8(*row[2]));
        // Maps attnum to column name, used below to translate the constraint key arrays.
        byNumber[t].insert(row[3]->toInt(), c);
    }
    QList<ForeignKey> fks;
    for (const auto &row : keys.rows) {
        const QString table = QString::fromUtf8(*row[2]);
        QStringList columns;
        for (int n : parseIntArray(*row[3]))
            columns.append(byNumber[table].value(n));
        // A primary key is stored on its table; foreign keys reach this loop only when the
        // referenced table is also in public.
        if (*row[0] == "p") {
            tables[table].primaryKey = columns;
            continue;
        }
        ForeignKey fk;
        fk.name = QString::fromUtf8(*row[1]);
        fk.table = table;
        fk.columns = columns;
        fk.foreignTable = QString::fromUtf8(*row[4]);
        for (int n : parseIntArray(*row[5]))
            fk.foreignColumns.append(byNumber[fk.foreignTable].value(n));
        fks.append(fk);
    }
    // The maps are replaced only on success, so lookups never see a half-built catalog.
    m_tables = std::move(tables);
    m_foreignKeys = std::move(fks);
    m_loaded = true;
    co_return true;
}

const TableInfo *Catalog::table(const QString &name) const
{
    // The returned pointer stays valid until the next successful load replaces m_tables.
    auto it = m_tables.constFind(name);
    return it == m_tables.constEnd() ? nullptr : &*it;
}
