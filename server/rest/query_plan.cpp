/*
 * Turns a REST request on one table into a Plan, checking every name against the Catalog.
 * buildPlan checks the profile header and finds the table, then reads Prefer. It walks the query
 * parameters into order terms, limit and offset, on_conflict columns and column filters. Next it
 * parses select into a tree whose embeds resolveEmbeds ties to foreign keys. For POST and PATCH it
 * validates the JSON body and its column names. The first problem found is returned as a RestError
 * carrying an HTTP status and a code.
 */
#include "rest/query_plan.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Every parse failure made here is a 400 with code PGRST100; details are omitted when empty.
RestError parseError(const QString &message, const QString &details = {})
{
    RestError e;
    e.status = 400;
    e.code = u"PGRST100"_qs;
    e.message = message;
    if (!details.isEmpty())
        e.details = details;
    return e;
}

// A recursive-descent parser for select. An item is *, or a name with an optional alias before a
// single colon, an optional !hint and an optional parenthesised child list, and items are
// separated by commas. Example: "author:users!posts_author_fkey(name)" gives alias author, name
// users, hint posts_author_fkey and one child column, name.
class SelectParser {
public:
    explicit SelectParser(const QString &text) : m_s(text) {}

    std::variant<QList<SelectItem>, RestError> parse()
    {
        auto items = list();
        if (m_error)
            return *m_error;
        skipSpaces();
        // Anything left after the top-level list is an error; for example, "a)" reports unexpected
        // ")".
        if (m_i != m_s.size())
            return fail(u"unexpected \""_qs + m_s.mid(m_i, 1) + u"\""_qs), *m_error;
        return items;
    }

private:
    void skipSpaces()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
    }
    RestError &fail(const QString &what)
    {
        // Only the first failure is kept, because the innermost failure carries the precise cause
        // and outer callers fail after it.
        if (!m_error)
            m_error = parseError(u"\"failed to parse select parameter ("_qs + m_s + u")\""_qs, what);
        return *m_error;
    }
    QString name()
    {
        skipSpaces();
        QString out;
        // A quoted name may hold any character, with a backslash escaping the next one. An
        // unquoted name is a run of letters, digits, _ and $, and is empty when none follows.
        if (m_i < m_s.size() && m_s[m_i] == u'"') {
            ++m_i;
            while (m_i < m_s.size() && m_s[m_i] != u'"') {
                if (m_s[m_i] == u'\\' && m_i + 1 < m_s.size())
                    ++m_i;
                out += m_s[m_i++];
            }
            if (m_i >= m_s.size()) {
                fail(u"unterminated quoted name"_qs);
                return {};
            }
            ++m_i;
            return out;
        }
        while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == u'_' || m_s[m_i] == u'$'))
            out += m_s[m_i++];
        return out;
    }
    QList<SelectItem> list()
    {
        QList<SelectItem> items;
        for (;;) {
            skipSpaces();
            SelectItem item;
            // A star takes no alias, hint or children and keeps kind Star.
            if (m_i < m_s.size() && m_s[m_i] == u'*') {
                ++m_i;
                item.kind = SelectItem::Star;
            } else {
                QString first = name();
                if (m_error)
                    return {};
                // An empty name means the item has no identifier, as with a leading comma or ",,".
                if (first.isEmpty()) {
                    fail(u"expected a column name"_qs);
                    return {};
                }
                skipSpaces();
                // A double colon is left in place, so a cast such as a::text reaches the cast
                // check below instead of being read as an alias.
                if (m_i < m_s.size() && m_s[m_i] == u':' && !(m_i + 1 < m_s.size() && m_s[m_i + 1] == u':')) {
                    ++m_i;
                    item.alias = first;
                    first = name();
                    if (first.isEmpty()) {
                        fail(u"expected a name after the alias"_qs);
                        return {};
                    }
                    skipSpaces();
                }
                item.name = first;
                if (m_i < m_s.size() && m_s[m_i] == u'!') {
                    ++m_i;
                    item.hint = name();
                    skipSpaces();
                }
                if (m_i < m_s.size() && m_s[m_i] == u'(') {
                    ++m_i;
                    // Children are parsed recursively; the closing parenthesis is consumed here,
                    // by the level that opened it.
                    item.kind = SelectItem::Embed;
                    item.children = list();
                    if (m_error)
                        return {};
                    skipSpaces();
                    if (m_i >= m_s.size() || m_s[m_i] != u')') {
                        fail(u"expected \")\""_qs);
                        return {};
                    }
                    ++m_i;
                } else if (!item.hint.isEmpty()) {
                    fail(u"a hint needs an embedded resource"_qs);
                    return {};
                }
                // After an item, ':' (as in a::text) or '-' (as in data->x) marks a cast or a JSON
                // path, and both are refused.
                if (m_i < m_s.size() && (m_s[m_i] == u':' || m_s[m_i] == u'-')) {
                    fail(u"casts and JSON paths are not supported"_qs);
                    return {};
                }
                // Without an alias, the output name is the column or embed name.
                if (item.alias.isEmpty())
                    item.alias = item.name;
            }
            items.append(item);
            skipSpaces();
            if (m_i < m_s.size() && m_s[m_i] == u',') {
                ++m_i;
                continue;
            }
            // Any other character ends this list and is left for the caller, which expects ")"
            // inside an embed, or the end of the text at top level.
            return items;
        }
    }

    const QString &m_s;
    qsizetype m_i = 0;
    std::optional<RestError> m_error;
};

RestError unknownColumn(const TableInfo &t, const QString &column)
{
    RestError e;
    e.status = 400;
    e.code = u"42703"_qs;
    e.message = u"column "_qs + t.name + u'.' + column + u" does not exist"_qs;
    return e;
}

// Finds the foreign key behind an embed and whether it yields one row or many.
std::optional<RestError> resolveEmbeds(QList<SelectItem> &items, const TableInfo &from, const Catalog &catalog)
{
    // Plain columns are checked against the table; stars pass unchecked.
    for (SelectItem &item : items) {
        if (item.kind == SelectItem::Column) {
            if (!from.hasColumn(item.name))
                return unknownColumn(from, item.name);
            continue;
        }
        if (item.kind != SelectItem::Embed)
            continue;
        struct Candidate { ForeignKey fk; bool toOne; QString target; };
        QList<Candidate> candidates;
        // Example: posts has posts_author_id_fkey on author_id, referencing users. From posts,
        // users(...) or author_id(...) matches many-to-one; from users, posts(...) matches
        // one-to-many. Because of the else-if, each key counts at most once.
        for (const ForeignKey &fk : catalog.foreignKeys()) {
            // many-to-one: this table references the named one (by table or by FK column name)
            if (fk.table == from.name && (fk.foreignTable == item.name || (fk.columns.size() == 1 && fk.columns[0] == item.name)))
                candidates.append({fk, true, fk.foreignTable});
            // one-to-many: the named table references this one
            else if (fk.foreignTable == from.name && fk.table == item.name)
                candidates.append({fk, false, fk.table});
        }
        // A hint narrows the candidates to the constraint with that name, or to the key whose
        // single column has that name.
        if (!item.hint.isEmpty()) {
            QList<Candidate> hinted;
            for (const Candidate &c : candidates)
                if (c.fk.name == item.hint || (c.fk.columns.size() == 1 && c.fk.columns[0] == item.hint))
                    hinted.append(c);
            candidates = hinted;
        }
        if (candidates.isEmpty()) {
            RestError e;
            e.status = 400;
            e.code = u"PGRST200"_qs;
            e.message = u"Could not find a relationship between '"_qs + from.name + u"' and '"_qs + item.name + u"' in the schema cache"_qs;
            e.details = u"Searched for a foreign key relationship between '"_qs + from.name + u"' and '"_qs + item.name
                + u"' in the schema 'public', but no matches were found."_qs;
            return e;
        }
        // More than one match gives status 300 with each candidate in details. The hint suggests
        // name!constraint spellings that pick exactly one.
        if (candidates.size() > 1) {
            RestError e;
            e.status = 300;
            e.code = u"PGRST201"_qs;
            e.message = u"Could not embed because more than one relationship was found for '"_qs + from.name + u"' and '"_qs + item.name + u"'"_qs;
            QJsonArray details;
            QStringList hints;
            for (const Candidate &c : candidates) {
                QJsonObject d;
                d.insert(u"cardinality"_qs, c.toOne ? u"many-to-one"_qs : u"one-to-many"_qs);
                d.insert(u"embedding"_qs, from.name + u" with "_qs + item.name);
                d.insert(u"relationship"_qs, c.fk.name + u" using "_qs + c.fk.table + u'(' + c.fk.columns.join(u", "_qs) + u") and "_qs
                                                 + c.fk.foreignTable + u'(' + c.fk.foreignColumns.join(u", "_qs) + u')');
                details.append(d);
                hints.append(u"'"_qs + item.name + u'!' + c.fk.name + u"'"_qs);
            }
            e.details = details;
            e.hint = u"Try changing '"_qs + item.name + u"' to one of the following: "_qs + hints.join(u", "_qs)
                + u". Find the desired relationship in the 'details' key."_qs;
            return e;
        }
        // With exactly one candidate, the embed records its key, its cardinality and its target.
        // Its children are then resolved against the target table, so nested embeds are handled
        // the same way.
        item.fk = candidates[0].fk;
        item.toOne = candidates[0].toOne;
        item.targetTable = candidates[0].target;
        const TableInfo *target = catalog.table(item.targetTable);
        // A referenced table that the catalog does not know is refused as a parse error.
        if (!target)
            return parseError(u"relation "_qs + item.targetTable + u" is not available"_qs);
        if (auto err = resolveEmbeds(item.children, *target, catalog))
            return err;
    }
    return std::nullopt;
}

std::optional<RestError> parseFilter(const QString &column, const QString &expr, Filter *out)
{
    out->column = column;
    QString rest = expr;
    // A filter reads [not.]op.value. For example, "not.eq.a.b" gives negate, op eq and value
    // "a.b", because only the first dot after the operator splits.
    if (rest.startsWith(u"not.")) {
        out->negate = true;
        rest = rest.mid(4);
    }
    const qsizetype dot = rest.indexOf(u'.');
    const QString op = dot < 0 ? rest : rest.left(dot);
    static const QStringList ops = {u"eq"_qs, u"neq"_qs, u"gt"_qs, u"gte"_qs, u"lt"_qs, u"lte"_qs, u"like"_qs, u"ilike"_qs, u"is"_qs, u"in"_qs};
    // A filter without a dot, or with an operator outside the list, is refused; the details quote
    // the first character after any not. prefix.
    if (dot < 0 || !ops.contains(op))
        return parseError(u"\"failed to parse filter ("_qs + expr + u")\""_qs,
                          u"unexpected \""_qs + rest.left(1) + u"\" expecting \"not\" or operator (eq, gt, ...)"_qs);
    out->op = op;
    out->value = rest.mid(dot + 1);  // the rest of the text, verbatim
    // is accepts null, true, false or unknown in any letter case and stores the value lowercased.
    if (op == u"is") {
        const QString v = out->value.toLower();
        if (v != u"null" && v != u"true" && v != u"false" && v != u"unknown")
            return parseError(u"\"failed to parse filter ("_qs + expr + u")\""_qs, u"is accepts null, true, false or unknown"_qs);
        out->value = v;
    } else if (op == u"in") {
        const QString v = out->value;
        if (!v.startsWith(u'(') || !v.endsWith(u')'))
            return parseError(u"\"failed to parse filter ("_qs + expr + u")\""_qs, u"expected a list in parentheses"_qs);
        // Items end at ',' unless double-quoted; inside quotes \" and \\ are escapes.
        const QString inner = v.mid(1, v.size() - 2);
        QString item;
        bool quoted = false, wasQuoted = false;
        for (qsizetype i = 0; i < inner.size(); ++i) {
            const QChar ch = inner[i];
            if (quoted) {
                if (ch == u'\\' && i + 1 < inner.size())
                    item += inner[++i];
                else if (ch == u'"')
                    quoted = false;
                else
                    item += ch;
            } else if (ch == u'"') {
                quoted = wasQuoted = true;
            } else if (ch == u',') {
                out->list.append(item);
                item.clear();
                wasQuoted = false;
            } else {
                item += ch;
            }
        }
        if (quoted)
            return parseError(u"\"failed to parse filter ("_qs + expr + u")\""_qs, u"unterminated quote"_qs);
        // "()" gives an empty list, while ("") gives one empty item because wasQuoted records that
        // a quote was seen. A trailing comma, as in (a,), adds an empty last item.
        if (!inner.isEmpty() || wasQuoted)
            out->list.append(item);
    }
    return std::nullopt;
}

std::optional<RestError> parseOrder(const QString &text, const TableInfo &table, QList<OrderTerm> *out)
{
    // Each comma-separated term is a column followed by dotted modifiers, and later modifiers
    // override earlier ones. For example, "name.desc.nullslast" sorts name descending with nulls
    // last. An unknown column or modifier fails the whole parameter.
    for (const QString &part : text.split(u',')) {
        const QStringList bits = part.trimmed().split(u'.');
        OrderTerm term;
        term.column = bits.value(0);
        if (!table.hasColumn(term.column))
            return unknownColumn(table, term.column);
        for (qsizetype i = 1; i < bits.size(); ++i) {
            const QString &b = bits[i];
            if (b == u"asc")
                term.descending = false;
            else if (b == u"desc")
                term.descending = true;
            else if (b == u"nullsfirst")
                term.nullsFirst = true;
            else if (b == u"nullslast")
                term.nullsFirst = false;
            else
                return parseError(u"\"failed to parse order ("_qs + text + u")\""_qs, u"unexpected \""_qs + b + u"\""_qs);
        }
        out->append(term);
    }
    return std::nullopt;
}

// Prefer: return=..., resolution=..., count=..., missing=... (comma-separated, maybe repeated)
struct Preferences {
    // Only the return and resolution preferences are kept; count, missing and any other keys are
    // parsed and dropped.
    QString returning, resolution;
};
Preferences parsePrefer(const QByteArray &header)
{
    Preferences p;
    // Items without '=' are skipped, and a later value for the same key replaces an earlier one.
    for (const QByteArray &raw : header.split(',')) {
        const QByteArray item = raw.trimmed();
        const qsizetype eq = item.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = item.left(eq).trimmed(), value = item.mid(eq + 1).trimmed();
        if (key == "return")
            p.returning = QString::fromLatin1(value);
        else if (key == "resolution")
            p.resolution = QString::fromLatin1(value);
    }
    return p;
}

std::optional<qint64> parseNonNegative(const QString &s)
{
    bool ok = false;
    // Empty, non-numeric or out-of-range text makes toLongLong fail and gives nullopt, as does a
    // negative number.
    const qint64 n = s.toLongLong(&ok);
    if (!ok || n < 0)
        return std::nullopt;
    return n;
}

} // namespace

std::variant<QList<SelectItem>, RestError> parseSelect(const QString &text)
{
    return SelectParser(text).parse();
}

std::variant<Plan, RestError> buildPlan(const HttpRequest &request, const QString &tableName, const Catalog &catalog)
{
    Plan plan;
    plan.method = request.method;
    plan.headOnly = request.method == "HEAD";
    // Reads use Accept-Profile and writes use Content-Profile. Only an absent header or public
    // passes; any other schema is a 406.
    const QByteArray profile = request.header(request.method == "GET" || request.method == "HEAD" ? "accept-profile" : "content-profile");
    if (!profile.isEmpty() && profile != "public") {
        RestError e;
        e.status = 406;
        e.code = u"PGRST106"_qs;
        e.message = u"The schema must be one of the following: public"_qs;
        return e;
    }
    plan.table = catalog.table(tableName);
    if (!plan.table) {
        RestError e;
        e.status = 404;
        e.code = u"PGRST205"_qs;
        e.message = u"Could not find the table 'public."_qs + tableName + u"' in the schema cache"_qs;
        return e;
    }
    const TableInfo &table = *plan.table;
    // Requesting the object media type asks for one object instead of an array; here it is only
    // recorded.
    plan.singular = request.header("accept").contains("application/vnd.pgrst.object+json");
    const Preferences prefer = parsePrefer(request.header("prefer"));
    plan.representation = prefer.returning == u"representation";
    // Any other resolution value leaves the plan's default.
    if (prefer.resolution == u"merge-duplicates")
        plan.resolution = Plan::Merge;
    else if (prefer.resolution == u"ignore-duplicates")
        plan.resolution = Plan::Ignore;

    std::optional<QString> select;
    QString columnsParam;
    bool haveColumnsParam = false;
    // select is only remembered here and parsed after the loop, so a repeated select keeps its
    // last value; repeated order terms and filters accumulate.
    for (const auto &[key, value] : request.queryItems()) {
        if (key == u"select") {
            select = value;
        } else if (key == u"order") {
            if (auto err = parseOrder(value, table, &plan.order))
                return *err;
        } else if (key == u"limit" || key == u"offset") {
            const auto n = parseNonNegative(value);
            if (!n)
                return parseError(u"\""_qs + key + u" must be a non-negative integer\""_qs);
            (key == u"limit" ? plan.limit : plan.offset) = n;
        } else if (key == u"on_conflict") {
            for (const QString &c : value.split(u',')) {
                if (!table.hasColumn(c.trimmed()))
                    return unknownColumn(table, c.trimmed());
                plan.onConflict.append(c.trimmed());
            }
        } else if (key == u"columns") {
            haveColumnsParam = true;
            columnsParam = value;
        } else if (key == u"apikey") {
            // The API key may also arrive as a query parameter, and it is not a filter.
            continue;
        } else if (key == u"or" || key == u"and" || key.contains(u'.')) {
            // or, and, and dotted keys such as posts.id would build logic trees or filter embeds,
            // and all three are refused.
            return parseError(u"\"failed to parse filter ("_qs + key + u")\""_qs, u"logic trees and embedded filters are not supported"_qs);
        } else {
            // Any other key names a column to filter; the column is checked before the value is
            // parsed.
            if (!table.hasColumn(key))
                return unknownColumn(table, key);
            Filter f;
            if (auto err = parseFilter(key, value, &f))
                return *err;
            plan.filters.append(f);
        }
    }
    // An empty or bare * select leaves plan.select empty.
    if (select && !select->trimmed().isEmpty() && select->trimmed() != u"*") {
        auto parsed = parseSelect(*select);
        if (auto *err = std::get_if<RestError>(&parsed))
            return *err;
        plan.select = std::get<QList<SelectItem>>(parsed);
        if (auto err = resolveEmbeds(plan.select, table, catalog))
            return *err;
    }

    if (request.method == "POST" || request.method == "PATCH") {
        // UTF-8 is checked before JSON parsing, so invalid bytes get their own detail.
        if (!isValidUtf8(request.body)) {
            RestError e;
            e.code = u"PGRST102"_qs;
            e.message = u"Empty or invalid json"_qs;
            e.details = u"invalid UTF-8"_qs;
            return e;
        }
        QJsonParseError perr;
        const QJsonDocument doc = QJsonDocument::fromJson(request.body, &perr);
        // PATCH must send a single object; POST may send an object or an array.
        if (perr.error != QJsonParseError::NoError || (!doc.isObject() && !doc.isArray())
            || (request.method == "PATCH" && !doc.isObject())) {
            RestError e;
            e.code = u"PGRST102"_qs;
            e.message = u"Empty or invalid json"_qs;
            return e;
        }
        // A single object becomes a one-row list, so later code always sees rows.
        if (doc.isObject())
            plan.rows.append(doc.object());
        else
            plan.rows = doc.array();
        QStringList keys;
        // A columns parameter names the columns directly and the body's keys are not compared.
        // Surrounding double quotes are stripped, so "\"a\", b" gives a and b.
        if (haveColumnsParam) {
            for (QString c : columnsParam.split(u',')) {
                c = c.trimmed();
                if (c.startsWith(u'"') && c.endsWith(u'"') && c.size() >= 2)
                    c = c.mid(1, c.size() - 2);
                keys.append(c);
            }
        } else {
            // Otherwise every row must be an object with the same key set. QJsonObject returns its
            // keys sorted, so key order in the text does not matter. An empty array leaves no
            // keys.
            for (qsizetype i = 0; i < plan.rows.size(); ++i) {
                if (!plan.rows[i].isObject()) {
                    RestError e;
                    e.code = u"PGRST102"_qs;
                    e.message = u"Empty or invalid json"_qs;
                    return e;
                }
                const QStringList rowKeys = plan.rows[i].toObject().keys();
                if (i == 0)
                    keys = rowKeys;
                else if (rowKeys != keys) {
                    RestError e;
                    e.code = u"PGRST102"_qs;
                    e.message = u"All object keys must match"_qs;
                    return e;
                }
            }
        }
        // Every key must be a column of the table; otherwise the request fails with PGRST204.
        for (const QString &k : keys) {
            if (!table.hasColumn(k)) {
                RestError e;
                e.code = u"PGRST204"_qs;
                e.message = u"Could not find the '"_qs + k + u"' column of '"_qs + table.name + u"' in the schema cache"_qs;
                return e;
            }
        }
        plan.bodyColumns = keys;
        // An upsert without on_conflict falls back to the table's primary key.
        if (plan.resolution != Plan::None && plan.onConflict.isEmpty())
            plan.onConflict = table.primaryKey;
    }
    return plan;
}
