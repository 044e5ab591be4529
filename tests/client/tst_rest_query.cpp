// How table requests are rendered for the REST interface, and how a live list follows changes.
#include "backend/live_rows.h"
#include "backend/rest_query.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// Returns the value of the first header whose name matches byte for byte; an absent header yields
// an empty array, so an empty expected Prefer in the table means the request carries no such
// header, or an empty one.
QByteArray header(const RestRequest &r, const QByteArray &name)
{
    for (const auto &[key, value] : r.headers)
        if (key == name)
            return value;
    return {};
}

// The query as the REST interface decodes it: name → values, in order.
QList<QPair<QString, QString>> decoded(const QByteArray &query)
{
    QList<QPair<QString, QString>> result;
    // Splits on '&', then each part at its first '='. QUrl::fromPercentEncoding decodes only %XX
    // sequences and leaves '+' as it is, so a value containing '+' comes back intact only if that
    // '+' was percent-encoded.
    for (const QByteArray &part : query.split('&')) {
        const qsizetype eq = part.indexOf('=');
        result.append({QUrl::fromPercentEncoding(part.left(eq)),
                       QUrl::fromPercentEncoding(part.mid(eq + 1))});
    }
    return result;
}

// Builds a row keyed by "id" with its start under "inicio", the sort column used by the live-list
// test; the event defaults to "e1".
QJsonObject row(const QString &id, const QJsonValue &key, const QString &evento = u"e1"_s)
{
    return {{u"id"_s, id}, {u"inicio"_s, key}, {u"evento_id"_s, evento}};
}

// Collects the ids in the list's current order, so comparisons check the ordering as well as
// membership.
QStringList ids(const LiveRows &rows)
{
    QStringList result;
    for (const QJsonObject &r : rows.rows())
        result.append(r.value(u"id"_s).toString());
    return result;
}

// Builds a change message in which record and old_record are left out when empty, so a DELETE
// carries only the old row's key and an INSERT only the new row.
QJsonObject change(const QString &type, const QJsonObject &record, const QJsonObject &old = {})
{
    QJsonObject c{{u"type"_s, type}};
    if (!record.isEmpty())
        c.insert(u"record"_s, record);
    if (!old.isEmpty())
        c.insert(u"old_record"_s, old);
    return c;
}

} // namespace

// Each private slot is one test; a slot named X_data feeds X one row at a time, and X reads the
// columns by name with QFETCH.
class TstRestQuery : public QObject
{
    Q_OBJECT

private slots:
    void shapes_data()
    {
        // The first column is the rendered request, then come the expected verb, decoded query,
        // Prefer and Accept headers and body; an empty Prefer or body means none is expected.
        QTest::addColumn<RestRequest>("request");
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("prefer");
        QTest::addColumn<QByteArray>("accept");
        QTest::addColumn<QByteArray>("body");

        // Order defaults to ascending with nulls last, and spaces in the column list are dropped,
        // inside embedded lists too.
        QTest::newRow("select with embedded rows, filter, order")
            << RestQuery(u"convites"_s)
                   .select(u"id, valor_freela, profissionais(nome), eventos(id, nome)"_s)
                   .eq(u"status"_s, u"confirmado"_s)
                   .order(u"email"_s)
                   .render()
            << QByteArray("GET")
            << QByteArray("select=id,valor_freela,profissionais(nome),eventos(id,nome)"
                          "&status=eq.confirmado&order=email.asc.nullslast")
            << QByteArray() << QByteArray("application/json") << QByteArray();
        // Cardinality::One changes only the Accept type, asking for a single object instead of an
        // array.
        QTest::newRow("exactly one row")
            << RestQuery(u"perfis"_s).select(u"token_agenda"_s).eq(u"id"_s, u"u1"_s).render(Cardinality::One)
            << QByteArray("GET") << QByteArray("select=token_agenda&id=eq.u1") << QByteArray()
            << QByteArray("application/vnd.pgrst.object+json") << QByteArray();
        // An insert followed by select asks for the row back with return=representation; the body
        // is the compact JSON of the object.
        QTest::newRow("insert returning one column")
            << RestQuery(u"profissionais"_s)
                   .insert(QJsonObject{{u"nome"_s, u"Ana"_s}})
                   .select(u"id"_s)
                   .render(Cardinality::One)
            << QByteArray("POST") << QByteArray("select=id") << QByteArray("return=representation")
            << QByteArray("application/vnd.pgrst.object+json") << QByteArray(R"({"nome":"Ana"})");
        // Filters join with '&' in call order; a write without select asks for return=minimal.
        QTest::newRow("update with two filters")
            << RestQuery(u"convites"_s)
                   .update(QJsonObject{{u"status"_s, u"enviado"_s}})
                   .eq(u"id"_s, u"c1"_s)
                   .eq(u"status"_s, u"pendente"_s)
                   .render()
            << QByteArray("PATCH") << QByteArray("id=eq.c1&status=eq.pendente")
            << QByteArray("return=minimal") << QByteArray("application/json")
            << QByteArray(R"({"status":"enviado"})");
        // An empty update still sends "{}" as its body, while the delete below sends none.
        QTest::newRow("update without columns")
            << RestQuery(u"perfis"_s).update({}).eq(u"id"_s, u"p"_s).render() << QByteArray("PATCH")
            << QByteArray("id=eq.p") << QByteArray("return=minimal") << QByteArray("application/json")
            << QByteArray("{}");
        QTest::newRow("delete")
            << RestQuery(u"eventos"_s).remove().eq(u"id"_s, u"e1"_s).render() << QByteArray("DELETE")
            << QByteArray("id=eq.e1") << QByteArray("return=minimal") << QByteArray("application/json")
            << QByteArray();
        // select() with no columns renders "*", the conflict column goes to on_conflict, and the
        // resolution joins Prefer after a comma. The expected body comes from QJsonDocument, so
        // the 'ç' appears as the UTF-8 bytes it writes.
        QTest::newRow("upsert merging, returning the row")
            << RestQuery(u"categorias"_s)
                   .upsert(QJsonObject{{u"nome"_s, u"Garçom"_s}}, u"nome"_s)
                   .select()
                   .render(Cardinality::One)
            << QByteArray("POST") << QByteArray("select=*&on_conflict=nome")
            << QByteArray("return=representation, resolution=merge-duplicates")
            << QByteArray("application/vnd.pgrst.object+json")
            << QJsonDocument(QJsonObject{{u"nome"_s, u"Garçom"_s}}).toJson(QJsonDocument::Compact);
        // The third argument chooses ignore-duplicates; an array body upserts several rows, and
        // the conflict column list loses its spaces just as select does.
        QTest::newRow("upsert ignoring existing rows")
            << RestQuery(u"convites"_s)
                   .upsert(QJsonArray{QJsonObject{{u"evento_id"_s, u"e"_s}}},
                           u"evento_id, profissional_id"_s, true)
                   .render()
            << QByteArray("POST") << QByteArray("on_conflict=evento_id,profissional_id")
            << QByteArray("return=minimal, resolution=ignore-duplicates")
            << QByteArray("application/json") << QByteArray(R"([{"evento_id":"e"}])");
        // Two order calls join into one order parameter separated by a comma; range adds limit and
        // offset, here 1000 each, so rows 1000 to 1999.
        QTest::newRow("page of a stream load")
            << RestQuery(u"eventos"_s).select().order(u"inicio"_s).order(u"id"_s).range(1000, 1000).render()
            << QByteArray("GET")
            << QByteArray("select=*&order=inicio.asc.nullslast,id.asc.nullslast&limit=1000&offset=1000")
            << QByteArray() << QByteArray("application/json") << QByteArray();
    }

    void shapes()
    {
        QFETCH(RestRequest, request);
        QFETCH(QByteArray, verb);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, prefer);
        QFETCH(QByteArray, accept);
        QFETCH(QByteArray, body);
        QCOMPARE(request.verb, verb);
        // The query is compared after decoding, so the test does not fix which characters the
        // renderer percent-encodes.
        QCOMPARE(QUrl::fromPercentEncoding(request.query), QString::fromUtf8(query));
        QCOMPARE(header(request, "Prefer"), prefer);
        QCOMPARE(header(request, "Accept"), accept);
        QCOMPARE(request.body, body);
        // Reads name the schema with Accept-Profile and writes with Content-Profile; both must say
        // public.
        QCOMPARE(header(request, verb == "GET" ? "Accept-Profile" : "Content-Profile"),
                 QByteArray("public"));
    }

    // A filter value is the rest of its parameter: nothing in it may end it early or change
    // its meaning once the query string is decoded.
    void filterValues_data()
    {
        QTest::addColumn<QString>("value");
        // Each value holds something the query string or the filter syntax gives meaning to:
        // comma, dot, parentheses, quotes, '&' and '=', '+', '#', space, '%', a timestamp with
        // '+', non-ASCII text, an operator prefix and a backslash. The row name is the value
        // itself.
        for (const QString &v : {u"a,b"_s, u"a.b"_s, u"(a)"_s, u"\"a\""_s, u"a&b=c"_s, u"1+1 #x%20"_s,
                                 u"2025-01-01T10:00:00+00:00"_s, u"ação ü"_s, u"eq.x"_s, u"\\"_s})
            QTest::newRow(qPrintable(v)) << v;
    }

    void filterValues()
    {
        QFETCH(QString, value);
        // One select plus one filter, so decoding must yield exactly two parameters with the
        // filter second.
        const RestRequest r = RestQuery(u"t"_s).select().eq(u"nome"_s, value).render();
        const auto params = decoded(r.query);
        QCOMPARE(params.size(), 2);
        QCOMPARE(params.at(1).first, u"nome"_s);
        QCOMPARE(params.at(1).second, u"eq."_s + value);
        // Nothing that the query-string grammar reads is left bare.
        const QByteArray raw = r.query.mid(r.query.indexOf("nome=eq.") + 8);
        // A '%' is allowed in raw because the encoding itself uses it; the check then only rejects
        // "%%".
        for (char c : {'&', '=', '+', '#', ' ', '%'})
            if (value.contains(QLatin1Char(c)))
                QVERIFY2(!raw.contains(c) || (c == '%' && raw.count('%') > 0 && !raw.contains("%%")),
                         raw.constData());
    }

    void columnsKeepQuotedSpaces()
    {
        // Spaces outside quotes are removed, also inside the parenthesised embed, while the quoted
        // name keeps its inner space.
        QCOMPARE(RestQuery::compactColumns(u" id , \"nome completo\" ,x( a ,b )"_s),
                 u"id,\"nome completo\",x(a,b)"_s);
    }

    void orderedListFollowsChanges()
    {
        // Keyed by id, ordered by inicio, with no filter.
        LiveRows rows({u"id"_s}, u"inicio"_s);
        rows.reset({row(u"a"_s, u"2025-01-01T10:00:00+00:00"_s), row(u"b"_s, u"2025-01-02T10:00:00+00:00"_s),
                    row(u"c"_s, u"2025-01-03T10:00:00+00:00"_s)});

        // An update that moves a start past the others.
        QCOMPARE(rows.apply(change(u"UPDATE"_s, row(u"a"_s, u"2025-01-04 09:00:00+00"_s), {{u"id"_s, u"a"_s}})),
                 LiveRows::Result::Changed);
        // That start uses a space and the short "+00" offset, yet it still compares as the instant
        // 2025-01-04T09:00Z, later than c.
        QCOMPARE(ids(rows), (QStringList{u"b"_s, u"c"_s, u"a"_s}));
        // Offsets count: 2025-01-02T20:00-03:00 is after 2025-01-02T10:00Z and before the 3rd.
        rows.apply(change(u"INSERT"_s, row(u"d"_s, u"2025-01-02T20:00:00-03:00"_s)));
        QCOMPARE(ids(rows), (QStringList{u"b"_s, u"d"_s, u"c"_s, u"a"_s}));
        // Same start as an existing row: both listed, the newer after it.
        rows.apply(change(u"INSERT"_s, row(u"e"_s, u"2025-01-03T10:00:00Z"_s)));
        QCOMPARE(ids(rows), (QStringList{u"b"_s, u"d"_s, u"c"_s, u"e"_s, u"a"_s}));
        // Null sorts last.
        rows.apply(change(u"INSERT"_s, row(u"f"_s, QJsonValue::Null)));
        // f's start is null, so f goes after a, the row with the latest real start.
        QCOMPARE(ids(rows).last(), u"f"_s);
        // An insert seen again after the load replaces, never duplicates.
        rows.apply(change(u"INSERT"_s, row(u"b"_s, u"2025-01-01T00:00:00Z"_s)));
        // The repeated b also moves its start to 2025-01-01T00:00Z, earlier than before, so b
        // stays first.
        QCOMPARE(ids(rows).count(u"b"_s), 1);
        // Deletes by key; an unknown key changes nothing.
        QCOMPARE(rows.apply(change(u"DELETE"_s, {}, {{u"id"_s, u"c"_s}})), LiveRows::Result::Changed);
        QCOMPARE(rows.apply(change(u"DELETE"_s, {}, {{u"id"_s, u"zz"_s}})), LiveRows::Result::Unchanged);
        QCOMPARE(ids(rows), (QStringList{u"b"_s, u"d"_s, u"e"_s, u"a"_s, u"f"_s}));
        // A change without its row cannot be applied: the list must be reloaded.
        QCOMPARE(rows.apply(QJsonObject{{u"type"_s, u"UPDATE"_s}, {u"errors"_s, QJsonArray{u"Error 413"_s}}}),
                 LiveRows::Result::NeedsReload);
    }

    void unorderedListAndFilter()
    {
        // Composite key (evento_id, categoria_id), no sort column, and a filter that keeps only
        // rows whose evento_id is e1.
        LiveRows rows({u"evento_id"_s, u"categoria_id"_s}, {}, std::pair{u"evento_id"_s, u"e1"_s});
        auto vaga = [](const QString &evento, const QString &categoria, int n) {
            return QJsonObject{{u"evento_id"_s, evento}, {u"categoria_id"_s, categoria}, {u"quantidade"_s, n}};
        };
        rows.reset({vaga(u"e1"_s, u"B"_s, 1), vaga(u"e1"_s, u"A"_s, 2)});
        // There is no old_record here, so the row is found by the key in the new record; A keeps
        // its place with quantidade 5.
        rows.apply(change(u"UPDATE"_s, vaga(u"e1"_s, u"A"_s, 5)));
        rows.apply(change(u"INSERT"_s, vaga(u"e1"_s, u"C"_s, 1)));
        // Another event's row never enters; a row moved to another event leaves.
        QCOMPARE(rows.apply(change(u"INSERT"_s, vaga(u"e2"_s, u"D"_s, 1))), LiveRows::Result::Unchanged);
        // The old record still has event e1, so B is found; its new event fails the filter, so B
        // is removed rather than updated.
        rows.apply(change(u"UPDATE"_s, vaga(u"e2"_s, u"B"_s, 1), vaga(u"e1"_s, u"B"_s, 1)));
        // Each entry is the category followed by the quantity, e.g. A with 5 gives "A5".
        QStringList categorias;
        for (const QJsonObject &r : rows.rows())
            categorias.append(r.value(u"categoria_id"_s).toString() + QString::number(r.value(u"quantidade"_s).toInt()));
        // Updated in place, new rows at the end.
        QCOMPARE(categorias, (QStringList{u"A5"_s, u"C1"_s}));
        // The composite key must match whole.
        QCOMPARE(rows.apply(change(u"DELETE"_s, {}, {{u"evento_id"_s, u"e1"_s}, {u"categoria_id"_s, u"Z"_s}})),
                 LiveRows::Result::Unchanged);
    }

    void compareValues_data()
    {
        // Each row compares a with b, and the expected sign is checked in both directions.
        QTest::addColumn<QJsonValue>("a");
        QTest::addColumn<QJsonValue>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("numbers") << QJsonValue(2) << QJsonValue(10.5) << -1;
        QTest::newRow("texts by collation, not code point") << QJsonValue(u"ana"_s) << QJsonValue(u"Bruno"_s) << -1;
        QTest::newRow("accents") << QJsonValue(u"Álvaro"_s) << QJsonValue(u"Beatriz"_s) << -1;
        QTest::newRow("null last") << QJsonValue(QJsonValue::Null) << QJsonValue(u"a"_s) << 1;
        QTest::newRow("both null") << QJsonValue(QJsonValue::Null) << QJsonValue() << 0;
        // 19:00-03:00 is 22:00 UTC, after 21:00 UTC, hence 1.
        QTest::newRow("instants with offsets")
            << QJsonValue(u"2025-06-14T19:00:00-03:00"_s) << QJsonValue(u"2025-06-14T21:00:00+00:00"_s) << 1;
        // Fractions count across the space and 'T' forms: .000001 s comes before .5 s.
        QTest::newRow("microseconds") << QJsonValue(u"2025-06-14 19:00:00.000001+00"_s)
                                      << QJsonValue(u"2025-06-14T19:00:00.5+00:00"_s) << -1;
        // The number 1 and the text "1" compare as equal.
        QTest::newRow("mixed kinds equal") << QJsonValue(1) << QJsonValue(u"1"_s) << 0;
    }

    void compareValues()
    {
        QFETCH(QJsonValue, a);
        QFETCH(QJsonValue, b);
        QFETCH(int, expected);
        QCOMPARE(LiveRows::compareValues(a, b), expected);
        // Swapping the arguments must flip the sign, so each row also checks that the comparison
        // is antisymmetric.
        QCOMPARE(LiveRows::compareValues(b, a), -expected);
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TstRestQuery)
#include "tst_rest_query.moc"
