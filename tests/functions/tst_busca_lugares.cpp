/*
 * Tests the static mappers that turn place-provider JSON into the objects the dialog reads,
 * feeding them hand-written responses and no network. mapearSugestoes keeps only place predictions
 * as id/nome/descricao entries. mapearDetalhes builds a "local" object, or an "erro" when there is
 * nothing to map. mensagemDeErro turns an HTTP status and a body into user text, and placeIdValido
 * screens ids.
 */
#include "functions/busca_lugares.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// The provider's answers mapped to the shapes the place-search dialog reads.
class TstBuscaLugares : public QObject
{
    Q_OBJECT
private slots:
    // The query prediction between the two places is dropped, and the places keep their order, so
    // two entries remain. A place without structuredFormat takes its nome from the full text and
    // gets an empty descricao. An empty response still yields an empty list.
    void sugestoes()
    {
        const QJsonObject resposta = QJsonDocument::fromJson(R"({"suggestions":[
          {"placePrediction":{"placeId":"ChIJ1","text":{"text":"Praça da Sé, São Paulo - SP, Brasil"},
            "structuredFormat":{"mainText":{"text":"Praça da Sé"},"secondaryText":{"text":"São Paulo - SP, Brasil"}}}},
          {"queryPrediction":{"text":{"text":"praça perto de mim"}}},
          {"placePrediction":{"placeId":"ChIJ2","text":{"text":"Praça XV"}}}
        ]})").object();
        const QJsonObject m = BuscaLugares::mapearSugestoes(resposta);
        QCOMPARE(m.value("configurado"), QJsonValue(true));
        const QJsonArray s = m.value("sugestoes").toArray();
        QCOMPARE(s.size(), 2);
        QCOMPARE(s[0].toObject(), (QJsonObject{{"id", "ChIJ1"}, {"nome", QStringLiteral("Praça da Sé")}, {"descricao", QStringLiteral("São Paulo - SP, Brasil")}}));
        QCOMPARE(s[1].toObject(), (QJsonObject{{"id", "ChIJ2"}, {"nome", QStringLiteral("Praça XV")}, {"descricao", ""}}));
        QCOMPARE(BuscaLugares::mapearSugestoes({}).value("sugestoes").toArray().size(), 0);
    }

    // displayName.text becomes nome, formattedAddress becomes endereco, and location becomes lat
    // and lng. Without a location the lat and lng keys are left out, not set to zero, and a
    // missing displayName gives an empty nome. An empty object gives no "local", only a string
    // "erro".
    void detalhes()
    {
        const QJsonObject completo = BuscaLugares::mapearDetalhes(QJsonDocument::fromJson(R"({
          "id":"ChIJ1","displayName":{"text":"Praça da Sé","languageCode":"pt"},
          "formattedAddress":"Praça da Sé - Sé, São Paulo - SP, 01001-000, Brasil",
          "location":{"latitude":-23.5503,"longitude":-46.6339}})").object());
        const QJsonObject local = completo.value("local").toObject();
        QCOMPARE(local.value("id").toString(), QStringLiteral("ChIJ1"));
        QCOMPARE(local.value("nome").toString(), QStringLiteral("Praça da Sé"));
        QCOMPARE(local.value("endereco").toString(), QStringLiteral("Praça da Sé - Sé, São Paulo - SP, 01001-000, Brasil"));
        QCOMPARE(local.value("lat").toDouble(), -23.5503);
        QCOMPARE(local.value("lng").toDouble(), -46.6339);

        const QJsonObject semPosicao = BuscaLugares::mapearDetalhes(QJsonObject{{"id", "X"}}).value("local").toObject();
        QVERIFY(!semPosicao.contains("lat"));
        QVERIFY(!semPosicao.contains("lng"));
        QCOMPARE(semPosicao.value("nome").toString(), QString());

        const QJsonObject vazio = BuscaLugares::mapearDetalhes({});
        QVERIFY(!vazio.contains("local"));
        QVERIFY(vazio.value("erro").isString());
    }

    // The provider's error.message is shown after the status code. Status 0 with an empty body
    // gives the generic "could not reach the service" text.
    void mensagemDeErro()
    {
        QCOMPARE(BuscaLugares::mensagemDeErro(403, R"({"error":{"code":403,"message":"API key not valid.","status":"PERMISSION_DENIED"}})"),
                 QStringLiteral("A busca de lugares falhou (HTTP 403): API key not valid."));
        QCOMPARE(BuscaLugares::mensagemDeErro(0, {}), QStringLiteral("Não foi possível falar com o serviço de busca de lugares."));
    }

    // Empty ids and ids containing "/", "?" or ".." are rejected. The typical id of letters,
    // digits and underscores passes.
    void placeIdValido_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valido");
        QTest::newRow("typical") << QStringLiteral("ChIJN1t_tDeuEmsRUsoyG83frY4") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("path") << QStringLiteral("../x") << false;
        QTest::newRow("query") << QStringLiteral("a?key=b") << false;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
    }
    void placeIdValido()
    {
        QFETCH(QString, id);
        QFETCH(bool, valido);
        QCOMPARE(BuscaLugares::placeIdValido(id), valido);
    }
};

// Creates no application object, since these cases use only JSON and strings.
QTEST_APPLESS_MAIN(TstBuscaLugares)
#include "tst_busca_lugares.moc"
