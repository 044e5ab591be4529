/*
 * Parses the postgres_changes entries of a channel join into bindings and matches captured changes
 * against them. Parsing keeps the client's fields verbatim and derives the change kinds from the
 * event. It checks schema, table and filter and records any refusal in problem instead of dropping
 * the entry. Each binding, refused or not, gets an id hashed from its fields. A filtered binding
 * matches nothing until filterValue is set, because parsing leaves it undefined.
 */
#include "realtime/postgres_binding.h"

namespace {

std::optional<QString> optionalString(const QJsonObject &o, QStringView key)
{
    const QJsonValue v = o.value(key);
    // A key that is present but not a string counts as absent.
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

// FNV-1a over UTF-8: the ids must not change between runs, so Qt's seeded hash won't do.
quint32 fnv1a(const QByteArray &bytes)
{
    quint32 h = 2166136261u;
    for (char c : bytes) {
        h ^= quint8(c);
        h *= 16777619u;
    }
    return h;
}

} // namespace

qint64 postgresBindingId(const QString &event, const QString &schema, const QString &table,
                         const std::optional<QString> &filter)
{
    // The 0x1f separator keeps ("a","bc") and ("ab","c") apart as keys. The event is upper-cased,
    // so "insert" and "INSERT" share an id, while schema, table and filter stay case-sensitive.
    const QByteArray key = (event.toUpper() + u'\x1f' + schema + u'\x1f' + table + u'\x1f'
                            + filter.value_or(QString())).toUtf8();
    // Masking to 31 bits keeps the id positive; a hash of 0x80000005 gives 5.
    const qint64 id = fnv1a(key) & 0x7fffffff;
    // The client treats an id of 0 as "no id".
    return id == 0 ? 1 : id;
}

QJsonObject PostgresBinding::replyEntry() const
{
    QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("event"), event},
                  {QStringLiteral("schema"), schema}, {QStringLiteral("table"), table}};
    if (filter)
        o.insert(QStringLiteral("filter"), *filter);
    return o;
}

bool PostgresBinding::matches(const CapturedChange &change) const
{
    // A binding that carries a problem matches no change at all.
    if (!problem.isEmpty())
        return false;
    switch (change.kind) {
    case ChangeKind::Insert: if (!insert) return false; break;
    case ChangeKind::Update: if (!update) return false; break;
    case ChangeKind::Delete: if (!del) return false; break;
    }
    if (table != u"*" && table != change.table)
        return false;
    // An empty schema matches any schema here; parsing accepts it as meaning public.
    if (!schema.isEmpty() && schema != u"*" && schema != change.schema)
        return false;
    if (filterColumn.isEmpty())
        return true;
    // A filter whose value the database has not vetted yet matches nothing.
    if (filterValue.isUndefined())
        return false;
    const QJsonValue actual = change.subjectRow().value(filterColumn);
    // A null or missing column value never satisfies a filter.
    if (actual.isNull() || actual.isUndefined())
        return false;
    return actual == filterValue;
}

QList<PostgresBinding> parsePostgresBindings(const QJsonArray &entries)
{
    QList<PostgresBinding> out;
    for (const QJsonValue &entry : entries) {
        const QJsonObject o = entry.toObject();
        PostgresBinding b;
        b.event = o.value(u"event").toString();
        b.schema = optionalString(o, u"schema").value_or(QString());
        b.table = optionalString(o, u"table").value_or(QString());
        b.filter = optionalString(o, u"filter");

        // One kind, or every kind for "*" and anything not a kind.
        const QString kind = b.event.toUpper();
        // Any other event, such as "*" or "foo", leaves all three kinds on.
        if (kind == u"INSERT" || kind == u"UPDATE" || kind == u"DELETE") {
            b.insert = kind == u"INSERT";
            b.update = kind == u"UPDATE";
            b.del = kind == u"DELETE";
        }

        // Only the table given: the public schema is meant.
        const QString schema = b.schema.isEmpty() ? QStringLiteral("public") : b.schema;
        if (schema != u"public" && schema != u"*")
            b.problem = QStringLiteral("only the public schema is published");
        if (b.problem.isEmpty() && b.table.isEmpty())
            b.problem = QStringLiteral("a table is required");

        if (b.problem.isEmpty() && b.filter && !b.filter->trimmed().isEmpty()) {
            const QString &f = *b.filter;
            const qsizetype eq = f.indexOf(u'=');
            // op is the three characters after the first '='. For "id=eq.5", eq is 2, op is "eq.",
            // the column is "id" and the text is "5".
            const QString op = eq > 0 ? f.mid(eq + 1, 3) : QString();
            // eq <= 0 refuses both a filter with no '=' and one with an empty column name, such as
            // "=eq.5".
            if (eq <= 0 || op != u"eq.")
                b.problem = QStringLiteral("filter must have the form column=eq.value");
            else if (b.table == u"*")
                b.problem = QStringLiteral("a filter needs a single table");
            else {
                b.filterColumn = f.left(eq);
                b.filterText = f.mid(eq + 4);
            }
        }
        // The id comes from the fields as sent, so a refused binding gets one too.
        b.id = postgresBindingId(b.event, b.schema, b.table, b.filter);
        out.append(b);
    }
    return out;
}
