/*
 * Builds table requests for the backend's REST interface as plain values. The chained setters only
 * record state: the operation kind, the columns, the equality filters, the sort keys, the row
 * window and the body. render() then turns that state into a verb, path, query string, headers and
 * body in one pass, with no I/O. A later insert, update, remove or upsert replaces the kind set by
 * an earlier one, so the last call wins. Filters and sort keys pile up and appear in the query in
 * call order.
 */
#include "backend/rest_query.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Column lists and names keep their punctuation readable; everything that the query-string
// grammar gives a meaning ("&", "=", "+", "#", "%", space, ...) is encoded.
QByteArray encodeName(const QString &text)
{
    // The second argument lists characters that stay unencoded, so "id,profissionais(nome)" passes
    // through as is, while "a&b" becomes "a%26b" and a space becomes "%20".
    return QUrl::toPercentEncoding(text, "(),*:!\"");
}

// Only arrays and objects are serialised, in compact form; any other value gives an empty body,
// including the undefined value left when no body was set.
QByteArray bodyBytes(const QJsonValue &value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return {};
}

} // namespace

RestQuery::RestQuery(QString table) : _table(std::move(table)) {}

RestQuery &RestQuery::select(const QString &columns)
{
    // Blank input selects every column. Otherwise white space outside quotes is dropped, so "id,
    // nome" becomes "id,nome". _hasColumns is set either way, and on a write that makes render()
    // ask for the written rows back.
    _columns = columns.trimmed().isEmpty() ? u"*"_s : compactColumns(columns);
    _hasColumns = true;
    return *this;
}

RestQuery &RestQuery::eq(const QString &column, const QString &value)
{
    _filters.append({column, value});
    return *this;
}

RestQuery &RestQuery::order(const QString &column, bool ascending)
{
    _order.append({column, ascending});
    return *this;
}

// Not validated. render() emits the limit only when it is zero or more, and the offset only when
// it is above zero.
RestQuery &RestQuery::range(qsizetype offset, qsizetype limit)
{
    _offset = offset;
    _limit = limit;
    return *this;
}

RestQuery &RestQuery::insert(const QJsonValue &rows)
{
    _kind = Kind::Insert;
    _body = rows;
    return *this;
}

RestQuery &RestQuery::update(const QJsonObject &values)
{
    _kind = Kind::Update;
    _body = values;
    return *this;
}

RestQuery &RestQuery::remove()
{
    _kind = Kind::Delete;
    return *this;
}

RestQuery &RestQuery::upsert(const QJsonValue &rows, const QString &onConflict,
                             bool ignoreDuplicates)
{
    _kind = Kind::Upsert;
    _body = rows;
    _onConflict = onConflict;
    _ignoreDuplicates = ignoreDuplicates;
    return *this;
}

// Everything outside the unreserved characters is encoded, so "a,b(c)" becomes "a%2Cb%28c%29" and
// commas or parentheses in a value are never read as filter grammar.
QByteArray RestQuery::encodeFilterValue(const QString &value)
{
    return QUrl::toPercentEncoding(value);
}

QString RestQuery::compactColumns(const QString &columns)
{
    QString result;
    result.reserve(columns.size());
    bool quoted = false;
    // Each quote character is kept and flips the state, so `id, "my col"` becomes `id,"my col"`:
    // the space inside the quotes survives.
    for (const QChar c : columns) {
        if (c == u'"')
            quoted = !quoted;
        if (!quoted && c.isSpace())
            continue;
        result.append(c);
    }
    return result;
}

RestRequest RestQuery::render(Cardinality cardinality) const
{
    RestRequest request;
    // The table name is fully percent-encoded, so a "/" or "?" in it cannot leave the "/rest/v1/"
    // path.
    request.path = "/rest/v1/" + QUrl::toPercentEncoding(_table);

    QList<QByteArray> params;
    const bool read = _kind == Kind::Select;
    // A read always sends select and defaults to "*". A write sends it only after select() was
    // called.
    if (read)
        params.append("select=" + encodeName(_hasColumns ? _columns : u"*"_s));
    else if (_hasColumns)
        params.append("select=" + encodeName(_columns));
    if (_kind == Kind::Upsert && !_onConflict.isEmpty())
        params.append("on_conflict=" + encodeName(compactColumns(_onConflict)));
    for (const auto &[column, value] : _filters)
        params.append(encodeName(column) + "=eq." + encodeFilterValue(value));
    if (!_order.isEmpty()) {
        QList<QByteArray> keys;
        // order("email") followed by order("nome", false) gives
        // "order=email.asc.nullslast,nome.desc.nullslast".
        for (const auto &[column, ascending] : _order)
            keys.append(encodeName(column) + (ascending ? ".asc" : ".desc") + ".nullslast");
        params.append("order=" + keys.join(','));
    }
    // range(20, 10) renders "limit=10&offset=20". An offset of 0 is left out.
    if (_limit >= 0)
        params.append("limit=" + QByteArray::number(_limit));
    if (_offset > 0)
        params.append("offset=" + QByteArray::number(_offset));
    request.query = params.join('&');

    switch (_kind) {
    case Kind::Select:
        request.verb = "GET";
        break;
    case Kind::Insert:
    case Kind::Upsert:
        request.verb = "POST";
        break;
    case Kind::Update:
        request.verb = "PATCH";
        break;
    case Kind::Delete:
        request.verb = "DELETE";
        break;
    }

    // The schema goes in Accept-Profile on reads and in Content-Profile on writes.
    if (read) {
        request.headers.append(qMakePair(QByteArray("Accept-Profile"), QByteArray("public")));
    } else {
        request.headers.append(qMakePair(QByteArray("Content-Profile"), QByteArray("public")));
        QList<QByteArray> prefer;
        // The written rows come back only when select() was called; otherwise the answer is
        // minimal.
        prefer.append(_hasColumns ? "return=representation" : "return=minimal");
        if (_kind == Kind::Upsert)
            prefer.append(_ignoreDuplicates ? "resolution=ignore-duplicates"
                                            : "resolution=merge-duplicates");
        request.headers.append(qMakePair(QByteArray("Prefer"), QByteArray(prefer.join(", "))));
        // A DELETE carries neither a body nor a Content-Type.
        if (_kind != Kind::Delete) {
            request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
            request.body = bodyBytes(_body);
        }
    }
    // Only One asks for a single object; Many and AtMostOne both send the plain JSON Accept
    // header.
    if (cardinality == Cardinality::One)
        request.headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/vnd.pgrst.object+json")));
    else
        request.headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
    return request;
}
