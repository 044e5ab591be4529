/*
 * Renders a checked Plan into one SQL statement and its bound parameters. A Renderer appends each
 * value to params as its text is produced and hands back the matching $n placeholder.
 * renderStatement builds either a plain select or a data-modifying CTE, and wrap puts both inside
 * the same count plus json_agg outer select. Embeds recurse through projection, each nesting level
 * taking the aliases _tN and _eN for its depth.
 */
#include "rest/sql_render.h"

#include <QJsonDocument>
#include <QJsonObject>

// Embedded double quotes are doubled before wrapping: a"b becomes "a""b".
QString quoteIdentifier(const QString &name)
{
    QString q = name;
    q.replace(u'"', u"\"\""_qs);
    return u'"' + q + u'"';
}

namespace {

class Renderer {
public:
    PgParams params;

    // Returns the 1-based position of the value just appended, so the third parameter yields $3.
    QString param(const QString &value)
    {
        params.append(value.toUtf8());
        return u'$' + QString::number(params.size());
    }
    QString param(const QByteArray &value)
    {
        params.append(value);
        return u'$' + QString::number(params.size());
    }

    // Every table is addressed in the public schema.
    QString table(const QString &name) { return u"public."_qs + quoteIdentifier(name); }

    // An empty item list selects alias.*; depth names the nested aliases, so an embed inside a
    // depth-1 embed uses _t2 and _e2 and never shadows its parent's alias.
    QString projection(const QList<SelectItem> &items, const QString &alias, int depth)
    {
        if (items.isEmpty())
            return alias + u".*"_qs;
        QStringList parts;
        for (const SelectItem &item : items) {
            if (item.kind == SelectItem::Star) {
                parts.append(alias + u".*"_qs);
            } else if (item.kind == SelectItem::Column) {
                parts.append(alias + u'.' + quoteIdentifier(item.name) + u" as "_qs + quoteIdentifier(item.alias));
            } else {
                const QString inner = u"_t"_qs + QString::number(depth + 1);
                const QString row = u"_e"_qs + QString::number(depth + 1);
                QStringList join;
                // Column i of the key pairs with foreign column i, so a composite key gives one
                // equality per pair, joined by and.
                for (qsizetype i = 0; i < item.fk.columns.size(); ++i) {
                    if (item.toOne)  // we hold the key: the target's referenced columns
                        join.append(inner + u'.' + quoteIdentifier(item.fk.foreignColumns[i]) + u" = "_qs + alias + u'.' + quoteIdentifier(item.fk.columns[i]));
                    else             // they hold the key
                        join.append(inner + u'.' + quoteIdentifier(item.fk.columns[i]) + u" = "_qs + alias + u'.' + quoteIdentifier(item.fk.foreignColumns[i]));
                }
                const QString from = u"select "_qs + projection(item.children, inner, depth + 1) + u" from "_qs + table(item.targetTable)
                    + u' ' + inner + u" where "_qs + join.join(u" and "_qs);
                // A to-one embed takes at most one row as a JSON object, null when none matches; a
                // to-many embed aggregates into an array, '[]' when empty.
                if (item.toOne)
                    parts.append(u"(select row_to_json("_qs + row + u") from ("_qs + from + u" limit 1) "_qs + row + u") as "_qs + quoteIdentifier(item.alias));
                else
                    parts.append(u"(select coalesce(json_agg("_qs + row + u"), '[]'::json) from ("_qs + from + u") "_qs + row + u") as "_qs
                                 + quoteIdentifier(item.alias));
            }
        }
        return parts.join(u", "_qs);
    }

    // Every element is double-quoted with backslashes and quotes escaped: a"b and c give
    // {"a\"b","c"}, bound later as a single parameter.
    QString arrayLiteral(const QStringList &items)
    {
        QStringList quoted;
        for (QString v : items) {
            v.replace(u'\\', u"\\\\"_qs).replace(u'"', u"\\\""_qs);
            quoted.append(u'"' + v + u'"');
        }
        return u'{' + quoted.join(u',') + u'}';
    }

    QString where(const QList<Filter> &filters, const QString &alias)
    {
        if (filters.isEmpty())
            return {};
        QStringList parts;
        for (const Filter &f : filters) {
            const QString col = alias + u'.' + quoteIdentifier(f.column);
            QString cond;
            if (f.op == u"is") {
                cond = col + u" is "_qs + f.value;  // one of null/true/false/unknown, checked by the parser
            } else if (f.op == u"in") {
                // The whole list travels as one text parameter compared with = any(...).
                cond = col + u" = any("_qs + param(arrayLiteral(f.list)) + u')';
            } else if (f.op == u"like" || f.op == u"ilike") {
                QString pattern = f.value;
                // An asterisk stands for the % wildcard, and the column is cast to text so
                // non-text columns can be matched too.
                pattern.replace(u'*', u'%');
                cond = col + u"::text "_qs + f.op + u' ' + param(pattern);
            } else {
                static const QHash<QString, QString> ops = {{u"eq"_qs, u"="_qs}, {u"neq"_qs, u"<>"_qs}, {u"gt"_qs, u">"_qs},
                                                            {u"gte"_qs, u">="_qs}, {u"lt"_qs, u"<"_qs}, {u"lte"_qs, u"<="_qs}};
                cond = col + u' ' + ops.value(f.op) + u' ' + param(f.value);
            }
            // Negation wraps the whole condition, and all filters are combined with and.
            parts.append(f.negate ? u"not ("_qs + cond + u')' : cond);
        }
        return u" where "_qs + parts.join(u" and "_qs);
    }

    QString orderLimit(const Plan &plan, const QString &alias)
    {
        QString out;
        if (!plan.order.isEmpty()) {
            QStringList terms;
            for (const OrderTerm &t : plan.order) {
                QString term = alias + u'.' + quoteIdentifier(t.column) + (t.descending ? u" desc"_qs : u" asc"_qs);
                // Without nullsFirst the database's default null ordering for that direction
                // applies.
                if (t.nullsFirst)
                    term += *t.nullsFirst ? u" nulls first"_qs : u" nulls last"_qs;
                terms.append(term);
            }
            out += u" order by "_qs + terms.join(u", "_qs);
        }
        // Limit and offset are bound as parameters and cast to bigint.
        if (plan.limit)
            out += u" limit "_qs + param(QByteArray::number(*plan.limit)) + u"::bigint"_qs;
        if (plan.offset)
            out += u" offset "_qs + param(QByteArray::number(*plan.offset)) + u"::bigint"_qs;
        return out;
    }
};

// count(*) and json_agg over the same subquery give the single result row; an empty result gives 0
// and '[]'.
QString wrap(const QString &inner)
{
    return u"select count(*), coalesce(json_agg(_r), '[]'::json)::text from ("_qs + inner + u") _r"_qs;
}

} // namespace

RenderedSql renderStatement(const Plan &plan)
{
    Renderer r;
    const QString t = r.table(plan.table->name);
    QString sql;
    // A PATCH with no body columns is not a write: it selects the rows its filters match.
    const bool write = plan.method == "POST" || (plan.method == "PATCH" && !plan.bodyColumns.isEmpty()) || plan.method == "DELETE";
    if (!write) {
        // GET, HEAD, and an update without columns (it changes nothing and shows the rows).
        const QString filters = r.where(plan.filters, u"_t0"_qs);
        sql = wrap(u"select "_qs + r.projection(plan.select, u"_t0"_qs, 0) + u" from "_qs + t + u" _t0"_qs + filters + r.orderLimit(plan, u"_t0"_qs));
    } else {
        QString cte;
        if (plan.method == "POST") {
            if (plan.bodyColumns.isEmpty()) {
                // With no body columns the insert adds one row of column defaults.
                cte = u"insert into "_qs + t + u" as _t0 default values"_qs;
            } else {
                QStringList cols;
                for (const QString &c : plan.bodyColumns)
                    cols.append(quoteIdentifier(c));
                // All rows go as one compact JSON parameter; json_populate_recordset turns them
                // into records of the table's type, so a key missing from a row becomes null for
                // that column.
                const QString body = r.param(QJsonDocument(plan.rows).toJson(QJsonDocument::Compact));
                cte = u"insert into "_qs + t + u" as _t0 ("_qs + cols.join(u", "_qs) + u") select "_qs + cols.join(u", "_qs)
                    + u" from json_populate_recordset(null::"_qs + t + u", "_qs + body + u"::json)"_qs;
                if (plan.resolution != Plan::None) {
                    QStringList target;
                    for (const QString &c : plan.onConflict)
                        target.append(quoteIdentifier(c));
                    // The conflict target is the onConflict columns; merge overwrites every body
                    // column with the incoming value from excluded.
                    cte += u" on conflict ("_qs + target.join(u", "_qs) + u')';
                    if (plan.resolution == Plan::Ignore) {
                        cte += u" do nothing"_qs;
                    } else {
                        QStringList sets;
                        for (const QString &c : plan.bodyColumns)
                            sets.append(quoteIdentifier(c) + u" = excluded."_qs + quoteIdentifier(c));
                        cte += u" do update set "_qs + sets.join(u", "_qs);
                    }
                }
            }
        } else if (plan.method == "PATCH") {
            QStringList sets;
            for (const QString &c : plan.bodyColumns)
                sets.append(quoteIdentifier(c) + u" = _b."_qs + quoteIdentifier(c));
            // Only the first row object is used, so every row matched by the filters gets the same
            // values.
            const QString body = r.param(QJsonDocument(plan.rows.first().toObject()).toJson(QJsonDocument::Compact));
            cte = u"update "_qs + t + u" as _t0 set "_qs + sets.join(u", "_qs) + u" from json_populate_record(null::"_qs + t + u", "_qs + body
                + u"::json) _b"_qs + r.where(plan.filters, u"_t0"_qs);
        } else {
            cte = u"delete from "_qs + t + u" as _t0"_qs + r.where(plan.filters, u"_t0"_qs);
        }
        // Each write returns _t0.* into _w, and the projection, order and limit then apply to
        // those returned rows.
        sql = u"with _w as ("_qs + cte + u" returning _t0.*) "_qs
            + wrap(u"select "_qs + r.projection(plan.select, u"_t0"_qs, 0) + u" from _w _t0"_qs + r.orderLimit(plan, u"_t0"_qs));
    }
    return RenderedSql{sql.toUtf8(), r.params};
}
