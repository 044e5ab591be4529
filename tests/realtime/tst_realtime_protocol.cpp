// Frames, bindings and change payloads of the live-changes channel protocol.
#include "realtime/captured_change.h"
#include "realtime/phoenix_message.h"
#include "realtime/postgres_binding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using Msg = std::optional<PhoenixMessage>;
// Both types travel through QTest data columns, which store values as QVariant and so need them
// declared as metatypes.
Q_DECLARE_METATYPE(PhoenixVersion)
Q_DECLARE_METATYPE(Msg)

class TstRealtimeProtocol : public QObject {
    Q_OBJECT
private slots:
    void parseFrame_data();
    void parseFrame();
    void serializeFrame();
    void versionParam();
    void bindings_data();
    void bindings();
    void bindingIds();
    void matching_data();
    void matching();
    void payloadShape();
};

// Version 1 frames are JSON objects with named fields. Version 2 frames are arrays ordered
// join_ref, ref, topic, event, payload. Each row gives either the expected message or an empty
// optional when the frame must be rejected.
void TstRealtimeProtocol::parseFrame_data()
{
    QTest::addColumn<PhoenixVersion>("version");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<Msg>("expected");
    const QJsonObject payload{{"access_token", "t"}};

    QTest::newRow("v1 join") << PhoenixVersion::V1
        << QByteArray(R"({"topic":"realtime:a","event":"phx_join","payload":{"access_token":"t"},"ref":"1","join_ref":"1"})")
        << Msg(PhoenixMessage{"realtime:a", "phx_join", payload, "1", "1"});
    QTest::newRow("v1 heartbeat without join_ref") << PhoenixVersion::V1
        << QByteArray(R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"7"})")
        << Msg(PhoenixMessage{"phoenix", "heartbeat", {}, "7", std::nullopt});
    // A numeric ref is accepted and kept as its decimal text, so 12 compares equal to "12".
    QTest::newRow("v1 numeric ref") << PhoenixVersion::V1
        << QByteArray(R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":12})")
        << Msg(PhoenixMessage{"phoenix", "heartbeat", {}, "12", std::nullopt});
    QTest::newRow("v2 join") << PhoenixVersion::V2
        << QByteArray(R"(["3","4","realtime:a","phx_join",{"access_token":"t"}])")
        << Msg(PhoenixMessage{"realtime:a", "phx_join", payload, "4", "3"});
    // A JSON null in the join_ref position reads as no join_ref.
    QTest::newRow("v2 null join_ref") << PhoenixVersion::V2
        << QByteArray(R"([null,"5","phoenix","heartbeat",{}])")
        << Msg(PhoenixMessage{"phoenix", "heartbeat", {}, "5", std::nullopt});
    // The frame shape must match the negotiated version, so a valid v2 array is an error under v1,
    // and the reverse also holds.
    QTest::newRow("v1 given an array") << PhoenixVersion::V1 << QByteArray(R"([null,"5","phoenix","heartbeat",{}])") << Msg();
    QTest::newRow("v2 given an object") << PhoenixVersion::V2
        << QByteArray(R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"7"})") << Msg();
    // Four elements are too few, because v2 needs all five positions, payload included.
    QTest::newRow("v2 short array") << PhoenixVersion::V2 << QByteArray(R"(["1","2","t","e"])") << Msg();
    QTest::newRow("not JSON") << PhoenixVersion::V1 << QByteArray("{topic") << Msg();
    QTest::newRow("topic not text") << PhoenixVersion::V1 << QByteArray(R"({"topic":1,"event":"x","payload":{}})") << Msg();
    QTest::newRow("payload not object") << PhoenixVersion::V1 << QByteArray(R"({"topic":"t","event":"x","payload":[1]})") << Msg();
    // A ref may be text or a number, but an object is rejected.
    QTest::newRow("ref an object") << PhoenixVersion::V1 << QByteArray(R"({"topic":"t","event":"x","payload":{},"ref":{}})") << Msg();
}

void TstRealtimeProtocol::parseFrame()
{
    QFETCH(PhoenixVersion, version);
    QFETCH(QByteArray, frame);
    QFETCH(Msg, expected);
    QString error;
    // A rejected frame must also come with a non-empty error text.
    const Msg got = parsePhoenixMessage(frame, version, &error);
    QCOMPARE(got.has_value(), expected.has_value());
    if (expected)
        QVERIFY(*got == *expected);
    else
        QVERIFY(!error.isEmpty());
}

void TstRealtimeProtocol::serializeFrame()
{
    // Fields in order: topic, event, payload, ref, join_ref.
    const PhoenixMessage reply{"realtime:a", "phx_reply", {{"status", "ok"}}, "2", "1"};
    // Version 1: no join_ref from the server.
    const QJsonObject v1 = QJsonDocument::fromJson(serializePhoenixMessage(reply, PhoenixVersion::V1)).object();
    // Exact object equality, so any extra key, join_ref included, fails the check.
    QCOMPARE(v1, (QJsonObject{{"topic", "realtime:a"}, {"event", "phx_reply"}, {"payload", QJsonObject{{"status", "ok"}}}, {"ref", "2"}}));
    const QJsonArray v2 = QJsonDocument::fromJson(serializePhoenixMessage(reply, PhoenixVersion::V2)).array();
    // The v2 array puts join_ref first and ref second, in the same order that parsing reads.
    QCOMPARE(v2, (QJsonArray{"1", "2", "realtime:a", "phx_reply", QJsonObject{{"status", "ok"}}}));
    // A push carries a null ref.
    const PhoenixMessage push{"realtime:a", "system", {}, std::nullopt, std::nullopt};
    // value() on an absent key gives Undefined, not Null, so this confirms the ref key is written
    // with JSON null.
    QVERIFY(QJsonDocument::fromJson(serializePhoenixMessage(push, PhoenixVersion::V1)).object().value("ref").isNull());
}

void TstRealtimeProtocol::versionParam()
{
    // An empty parameter means version 1. An unknown version gives an empty result, which the
    // caller has to refuse.
    QCOMPARE(phoenixVersionFromParam(""), PhoenixVersion::V1);
    QCOMPARE(phoenixVersionFromParam("1.0.0"), PhoenixVersion::V1);
    QCOMPARE(phoenixVersionFromParam("2.0.0"), PhoenixVersion::V2);
    QVERIFY(!phoenixVersionFromParam("3.0.0"));
}

// Each row is one subscription entry as a client sends it, plus what it should yield: the change
// kinds, the eq filter column and value, and whether it can be served. An entry that cannot be
// served carries a non-empty problem.
void TstRealtimeProtocol::bindings_data()
{
    QTest::addColumn<QJsonObject>("entry");
    QTest::addColumn<QString>("kinds");     // of I, U, D
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("servable");

    QTest::newRow("all of a table") << QJsonObject{{"event", "*"}, {"schema", "public"}, {"table", "eventos"}} << "IUD" << "" << "" << true;
    // Event names are matched without regard to case.
    QTest::newRow("inserts, lower case") << QJsonObject{{"event", "insert"}, {"schema", "public"}, {"table", "eventos"}} << "I" << "" << "" << true;
    QTest::newRow("deletes") << QJsonObject{{"event", "DELETE"}, {"table", "eventos"}} << "D" << "" << "" << true;
    // An event name other than INSERT, UPDATE or DELETE falls back to all three kinds.
    QTest::newRow("unknown event means all") << QJsonObject{{"event", "TRUNCATE"}, {"table", "eventos"}} << "IUD" << "" << "" << true;
    QTest::newRow("eq filter") << QJsonObject{{"event", "*"}, {"schema", "public"}, {"table", "convites"}, {"filter", "evento_id=eq.abc"}}
                               << "IUD" << "evento_id" << "abc" << true;
    // Only the first = separates the column from the operator, and everything after eq. is the
    // value, so a=b.c stays whole.
    QTest::newRow("value holding = and .") << QJsonObject{{"event", "*"}, {"table", "t"}, {"filter", "nome=eq.a=b.c"}}
                                           << "IUD" << "nome" << "a=b.c" << true;
    // A filter of only whitespace counts as no filter.
    QTest::newRow("blank filter is none") << QJsonObject{{"event", "*"}, {"table", "t"}, {"filter", " "}} << "IUD" << "" << "" << true;
    // Only eq is supported. A gt filter makes the binding unservable instead of being ignored,
    // which would widen what the client receives.
    QTest::newRow("other operator") << QJsonObject{{"event", "*"}, {"table", "t"}, {"filter", "qtd=gt.3"}} << "IUD" << "" << "" << false;
    QTest::newRow("no column") << QJsonObject{{"event", "*"}, {"table", "t"}, {"filter", "=eq.3"}} << "IUD" << "" << "" << false;
    // Only the public schema is served. A missing schema counts as public, as the deletes row
    // shows.
    QTest::newRow("other schema") << QJsonObject{{"event", "*"}, {"schema", "auth"}, {"table", "users"}} << "IUD" << "" << "" << false;
    QTest::newRow("no table") << QJsonObject{{"event", "*"}, {"schema", "public"}} << "IUD" << "" << "" << false;
    // A wildcard table may not carry a filter.
    QTest::newRow("filter on every table") << QJsonObject{{"event", "*"}, {"table", "*"}, {"filter", "id=eq.1"}} << "IUD" << "" << "" << false;
}

void TstRealtimeProtocol::bindings()
{
    QFETCH(QJsonObject, entry);
    QFETCH(QString, kinds);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(bool, servable);
    // One entry gives one binding even when the entry is refused, so each problem is reported
    // against its own entry.
    const QList<PostgresBinding> list = parsePostgresBindings(QJsonArray{entry});
    QCOMPARE(list.size(), 1);
    const PostgresBinding &b = list.first();
    QCOMPARE(b.problem.isEmpty(), servable);
    if (!servable)
        return;
    // Builds a text such as IUD from the three flags, to compare with the kinds column.
    QCOMPARE(QString((b.insert ? "I" : "") + QString(b.update ? "U" : "") + QString(b.del ? "D" : "")), kinds);
    QCOMPARE(b.filterColumn, column);
    QCOMPARE(b.filterText, value);
    // The reply echoes what was sent, so the client's comparison holds.
    QJsonObject echoed = b.replyEntry();
    // replyEntry adds a positive id, which is taken out before the comparison.
    QVERIFY(echoed.take("id").toInteger() > 0);
    QJsonObject sent = entry;
    // The reply fills in schema when the client left it out, so that key is dropped before
    // comparing.
    if (!sent.contains("schema"))
        echoed.remove("schema");
    QCOMPARE(echoed, sent);
}

void TstRealtimeProtocol::bindingIds()
{
    // Collects the ids that parsing assigns, in entry order.
    const auto ids = [](const QJsonArray &entries) {
        QList<qint64> out;
        for (const PostgresBinding &b : parsePostgresBindings(entries))
            out << b.id;
        return out;
    };
    const QJsonObject a{{"event", "*"}, {"schema", "public"}, {"table", "convites"}, {"filter", "evento_id=eq.1"}};
    QJsonObject b = a;
    b["filter"] = "evento_id=eq.2";
    const QList<qint64> first = ids({a, b});
    // Parsing the same entries twice gives the same ids, while entries that differ only in their
    // filter value get different ids.
    QCOMPARE(first, ids({a, b}));  // stable
    QVERIFY(first[0] != first[1]);
    for (qint64 id : first)
        QVERIFY(id > 0 && id <= 0x7fffffff);  // a positive integer the client can keep
}

namespace {
// Builds a change on public.convites. Inserts carry the row as record, deletes as oldRecord, and
// updates as both. A delete can therefore be matched only through its old row.
CapturedChange change(ChangeKind kind, const QJsonObject &row)
{
    CapturedChange c;
    c.schema = "public";
    c.table = "convites";
    c.kind = kind;
    (kind == ChangeKind::Delete ? c.oldRecord : c.record) = row;
    if (kind == ChangeKind::Update)
        c.oldRecord = row;
    return c;
}
} // namespace

// matching assigns filterValue directly, standing in for the filter value as the database renders
// it. Undefined means it has not been rendered yet, and a filtered binding then matches nothing.
void TstRealtimeProtocol::matching_data()
{
    QTest::addColumn<QJsonObject>("entry");
    QTest::addColumn<QJsonValue>("filterValue");  // as the database renders the filter value
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonObject>("row");
    QTest::addColumn<bool>("matches");
    const QJsonObject byEvento{{"event", "*"}, {"table", "convites"}, {"filter", "evento_id=eq.E1"}};
    const QJsonObject byQtd{{"event", "*"}, {"table", "convites"}, {"filter", "qtd=eq.5"}};
    const QJsonObject updates{{"event", "UPDATE"}, {"table", "convites"}};
    const QJsonObject other{{"event", "*"}, {"table", "eventos"}};
    const int I = int(ChangeKind::Insert), U = int(ChangeKind::Update), D = int(ChangeKind::Delete);

    QTest::newRow("filter equal") << byEvento << QJsonValue("E1") << I << QJsonObject{{"evento_id", "E1"}} << true;
    QTest::newRow("filter other value") << byEvento << QJsonValue("E1") << I << QJsonObject{{"evento_id", "E2"}} << false;
    // A null column never equals the filter value.
    QTest::newRow("filter null column") << byEvento << QJsonValue("E1") << U << QJsonObject{{"evento_id", QJsonValue::Null}} << false;
    // Deletes are judged against the old row, since change() stores no record for them.
    QTest::newRow("delete judged on old row") << byEvento << QJsonValue("E1") << D << QJsonObject{{"evento_id", "E1"}} << true;
    QTest::newRow("delete of another") << byEvento << QJsonValue("E1") << D << QJsonObject{{"evento_id", "E2"}} << false;
    // JSON numbers compare by value, so 5.0 equals the integer 5.
    QTest::newRow("number as integer and double") << byQtd << QJsonValue(5.0) << I << QJsonObject{{"qtd", 5}} << true;
    // There is no conversion across types, so the number 5 does not equal the text "5".
    QTest::newRow("number against text") << byQtd << QJsonValue(5) << I << QJsonObject{{"qtd", "5"}} << false;
    QTest::newRow("filter not vetted yet") << byEvento << QJsonValue(QJsonValue::Undefined) << I << QJsonObject{{"evento_id", "E1"}} << false;
    // Without a filter, an Undefined filterValue does no harm, and only the change kind decides.
    QTest::newRow("kind not asked") << updates << QJsonValue(QJsonValue::Undefined) << I << QJsonObject{{"id", 1}} << false;
    QTest::newRow("kind asked") << updates << QJsonValue(QJsonValue::Undefined) << U << QJsonObject{{"id", 1}} << true;
    // A binding for eventos ignores changes to convites.
    QTest::newRow("other table") << other << QJsonValue(QJsonValue::Undefined) << I << QJsonObject{{"id", 1}} << false;
}

void TstRealtimeProtocol::matching()
{
    QFETCH(QJsonObject, entry);
    QFETCH(QJsonValue, filterValue);
    QFETCH(int, kind);
    QFETCH(QJsonObject, row);
    QFETCH(bool, matches);
    // Freshly parsed bindings have no filterValue, so the row's value is put in for this case.
    PostgresBinding b = parsePostgresBindings(QJsonArray{entry}).first();
    QVERIFY(b.problem.isEmpty());
    b.filterValue = filterValue;
    QCOMPARE(b.matches(change(ChangeKind(kind), row)), matches);
}

// changeData builds the payload for one change from the table's readable columns and primary key,
// held in TableShape.
void TstRealtimeProtocol::payloadShape()
{
    TableShape shape;
    shape.columns = {{"id", "uuid"}, {"evento_id", "uuid"}, {"status", "text"}};  // "token" not readable
    shape.primaryKey = {"id"};
    // token is in the row but not in the shape, so it must not reach the client.
    const QJsonObject row{{"id", "C1"}, {"evento_id", "E1"}, {"status", "enviado"}, {"token", "secret"}};

    const QJsonObject insert = changeData(change(ChangeKind::Insert, row), shape);
    QCOMPARE(insert.value("type").toString(), "INSERT");
    // record keeps only the columns listed in the shape, so token is dropped.
    QCOMPARE(insert.value("record").toObject(), (QJsonObject{{"id", "C1"}, {"evento_id", "E1"}, {"status", "enviado"}}));
    QVERIFY(!insert.contains("old_record"));
    // columns lists each name and type in shape order, so index 2 is status.
    QCOMPARE(insert.value("columns").toArray().at(2).toObject(), (QJsonObject{{"name", "status"}, {"type", "text"}}));
    // errors is present with a null value, because an absent key would read as Undefined.
    QVERIFY(insert.value("errors").isNull());

    const QJsonObject update = changeData(change(ChangeKind::Update, row), shape);
    // On an update, old_record carries only the primary key, even though change() set the whole
    // row as oldRecord.
    QCOMPARE(update.value("old_record").toObject(), (QJsonObject{{"id", "C1"}}));
    QVERIFY(update.contains("record"));

    // A delete says only which row went away.
    const QJsonObject del = changeData(change(ChangeKind::Delete, row), shape);
    QVERIFY(!del.contains("record"));
    // The same key-only old_record as for an update.
    QCOMPARE(del.value("old_record").toObject(), (QJsonObject{{"id", "C1"}}));
}

QTEST_GUILESS_MAIN(TstRealtimeProtocol)
#include "tst_realtime_protocol.moc"
