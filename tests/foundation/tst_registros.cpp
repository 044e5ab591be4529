// Conversions between backend rows and records. Runs under more than one TZ (see
// CMakeLists.txt): instants must come out right whatever the machine's zone.
#include "models/equipe.h"
#include "models/erro_conversao.h"
#include "models/evento.h"
#include "models/pagamento.h"

#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>

#include <functional>

namespace {

// A broken fixture is a mistake in the test itself, so qFatal stops the run instead of failing one
// row.
QJsonObject json(const char *texto)
{
    QJsonParseError erro;
    const auto doc = QJsonDocument::fromJson(QByteArray(texto), &erro);
    if (erro.error != QJsonParseError::NoError)
        qFatal("fixture JSON inválido: %s", qPrintable(erro.errorString()));
    return doc.object();
}

// A row that converts without error. The failure rows change one column of it at a time, through
// com.
QJsonObject eventoValido()
{
    return json(R"({"id":"e1","nome":"Casamento","local":"Sítio","inicio":"2025-06-14T22:00:00+00:00",
                    "termino":"2025-06-15T04:00:00+00:00","qtd_profissionais":12,"observacoes":null,
                    "coordenador_id":"p1","local_lat":-23.5,"local_lng":-46})");
}

// Returns a copy with one column replaced. QJsonValue::Undefined removes the column instead, so
// "absent" and "null" can be tested separately.
QJsonObject com(QJsonObject linha, const QString &coluna, const QJsonValue &valor)
{
    if (valor.isUndefined())
        linha.remove(coluna);
    else
        linha.insert(coluna, valor);
    return linha;
}

using Conversao = std::function<void(const QJsonObject &)>;

} // namespace

class TstRegistros : public QObject
{
    Q_OBJECT

private slots:
    void falhas_data();
    void falhas();
    void inteiros_data();
    void inteiros();
    void instantesLidos_data();
    void instantesLidos();
    void eventoIdaEVolta();
    void eventoVinteHorasTresAtrasDeUtc();
    void eventoToMap();
    void perfil_data();
    void perfil();
    void exibicao_data();
    void exibicao();
    void profissionalLeituraPadroes();
    void profissionalToMap();
    void nascimentoSemDeslocamento_data();
    void nascimentoSemDeslocamento();
    void conviteEStatus();
    void checklist();
    void equipamentoToMap();
    void pagamento();
    void lidoNoQml();
};

void TstRegistros::falhas_data()
{
    QTest::addColumn<QString>("registro");
    QTest::addColumn<QJsonObject>("linha");
    QTest::addColumn<QString>("mensagem");

    const QJsonObject ev = eventoValido();
    // An absent column and a null one, in the next row, give the same "ausente ou inválida"
    // message.
    QTest::newRow("evento sem inicio") << "Evento" << com(ev, "inicio", QJsonValue::Undefined)
                                       << "Evento: coluna \"inicio\" ausente ou inválida";
    QTest::newRow("evento nome nulo") << "Evento" << com(ev, "nome", QJsonValue::Null)
                                      << "Evento: coluna \"nome\" ausente ou inválida";
    // There is no coercion: an integer written as JSON text is rejected.
    QTest::newRow("evento qtd texto") << "Evento" << com(ev, "qtd_profissionais", "12")
                                      << "Evento: coluna \"qtd_profissionais\" ausente ou inválida";
    QTest::newRow("evento data ilegível") << "Evento" << com(ev, "termino", "amanhã")
                                          << "Evento: coluna \"termino\" ausente ou inválida";
    // The timestamp must name a real day, so 30 February fails even though it has the right shape.
    QTest::newRow("evento dia inexistente") << "Evento" << com(ev, "inicio", "2025-02-30T10:00:00Z")
                                            << "Evento: coluna \"inicio\" ausente ou inválida";
    // An optional column may be null or absent, but a value of the wrong type is still an error.
    QTest::newRow("opcional de outro tipo") << "Evento" << com(ev, "observacoes", 5)
                                            << "Evento: coluna \"observacoes\" ausente ou inválida";
    QTest::newRow("real como texto") << "Evento" << com(ev, "local_lat", "-23.5")
                                     << "Evento: coluna \"local_lat\" ausente ou inválida";
    QTest::newRow("checklist entrada_ok nulo")
        << "ItemChecklist"
        << json(R"({"id":"i","descricao":"Caixa","quantidade":2,"entrada_ok":null,"saida_ok":false})")
        << "ItemChecklist: coluna \"entrada_ok\" ausente ou inválida";
    // Status names are matched case-sensitively, and the message quotes the rejected value.
    QTest::newRow("convite status desconhecido")
        << "Convite"
        << json(R"({"id":"c","profissional_id":"p","status":"Confirmado","token":"t"})")
        << "Convite: coluna \"status\" com valor desconhecido \"Confirmado\"";
    QTest::newRow("convite sem token")
        << "Convite" << json(R"({"id":"c","profissional_id":"p","status":"pendente"})")
        << "Convite: coluna \"token\" ausente ou inválida";
    QTest::newRow("perfil sem id") << "Perfil" << json(R"({"nome":"Ana","papel":"admin"})")
                                   << "Perfil: coluna \"id\" ausente ou inválida";
    QTest::newRow("vaga quantidade fracionária")
        << "Vaga" << json(R"({"categoria_id":"k","quantidade":2.5})")
        << "Vaga: coluna \"quantidade\" ausente ou inválida";
    // The birth date must use the yyyy-MM-dd form.
    QTest::newRow("profissional nascimento fora do formato")
        << "Profissional" << json(R"({"nome":"Ana","data_nascimento":"07/05/1990"})")
        << "Profissional: coluna \"data_nascimento\" ausente ou inválida";
    // Pagamento needs the embedded eventos object. Errors inside it are reported with a dotted
    // path such as "eventos.inicio".
    QTest::newRow("pagamento sem evento embutido")
        << "Pagamento" << json(R"({"id":"c","profissionais":{"nome":"Ana"},"eventos":null})")
        << "Pagamento: coluna \"eventos\" ausente ou inválida";
    QTest::newRow("pagamento evento sem inicio")
        << "Pagamento" << json(R"({"id":"c","eventos":{"id":"e","nome":"X"}})")
        << "Pagamento: coluna \"eventos.inicio\" ausente ou inválida";
    QTest::newRow("pagamento pago texto")
        << "Pagamento"
        << json(R"({"id":"c","pago":"sim","eventos":{"id":"e","nome":"X","inicio":"2025-01-01T00:00:00Z"}})")
        << "Pagamento: coluna \"pago\" ausente ou inválida";
    QTest::newRow("equipamento sem nome") << "Equipamento" << json(R"({"id":"q"})")
                                          << "Equipamento: coluna \"nome\" ausente ou inválida";
    QTest::newRow("categoria nome número") << "Categoria" << json(R"({"id":"k","nome":3})")
                                           << "Categoria: coluna \"nome\" ausente ou inválida";
}

void TstRegistros::falhas()
{
    QFETCH(QString, registro);
    QFETCH(QJsonObject, linha);
    QFETCH(QString, mensagem);

    // Each lambda runs one fromMap and discards the result. Every registro used in falhas_data
    // must be a key here.
    const QHash<QString, Conversao> conversoes{
        {"Evento", [](const QJsonObject &l) { Evento::fromMap(l); }},
        {"Perfil", [](const QJsonObject &l) { Perfil::fromMap(l); }},
        {"Profissional", [](const QJsonObject &l) { Profissional::fromMap(l); }},
        {"Categoria", [](const QJsonObject &l) { Categoria::fromMap(l); }},
        {"Vaga", [](const QJsonObject &l) { Vaga::fromMap(l); }},
        {"Convite", [](const QJsonObject &l) { Convite::fromMap(l); }},
        {"ItemChecklist", [](const QJsonObject &l) { ItemChecklist::fromMap(l); }},
        {"Equipamento", [](const QJsonObject &l) { Equipamento::fromMap(l); }},
        {"Pagamento", [](const QJsonObject &l) { Pagamento::fromMap(l); }},
    };
    try {
        conversoes.value(registro)(linha);
        QFAIL("a conversão deveria ter falhado");
    } catch (const ErroConversao &erro) {
        QCOMPARE(erro.mensagem(), mensagem);
        // The same text must also come out of what(), as UTF-8.
        QCOMPARE(QString::fromUtf8(erro.what()), mensagem);
        QCOMPARE(erro.registro(), registro);
    }
}

void TstRegistros::inteiros_data()
{
    QTest::addColumn<QByteArray>("valor");
    QTest::addColumn<bool>("aceito");
    QTest::addColumn<int>("esperado");

    QTest::newRow("inteiro") << QByteArray("7") << true << 7;
    QTest::newRow("zero") << QByteArray("0") << true << 0;
    QTest::newRow("negativo") << QByteArray("-3") << true << -3;
    QTest::newRow("inteiro escrito com fração zero") << QByteArray("2.0") << true << 2;
    QTest::newRow("máximo de int") << QByteArray("2147483647") << true << 2147483647;
    // 2147483648 is one past the largest int, so it is rejected rather than wrapped around.
    QTest::newRow("além de int") << QByteArray("2147483648") << false << 0;
    // 2^53 + 1 is past the range where a double holds every integer exactly, so it is refused.
    QTest::newRow("grande demais") << QByteArray("9007199254740993") << false << 0;
    QTest::newRow("fração") << QByteArray("2.5") << false << 0;
    QTest::newRow("texto") << QByteArray("\"2\"") << false << 0;
    QTest::newRow("booleano") << QByteArray("true") << false << 0;
    QTest::newRow("nulo") << QByteArray("null") << false << 0;
}

void TstRegistros::inteiros()
{
    QFETCH(QByteArray, valor);
    QFETCH(bool, aceito);
    QFETCH(int, esperado);

    // The value is spliced in as raw JSON text so that it keeps its JSON type. For example, "2.0"
    // parses as the number 2, and "\"2\"" parses as a string.
    const QJsonObject linha =
        QJsonDocument::fromJson(R"({"categoria_id":"k","quantidade":)" + valor + "}").object();
    // Makes sure the spliced text produced a valid row before the conversion itself is judged.
    QVERIFY(linha.contains("quantidade"));
    if (aceito) {
        QCOMPARE(Vaga::fromMap(linha).quantidade(), esperado);
    } else {
        QVERIFY_THROWS_EXCEPTION(ErroConversao, Vaga::fromMap(linha));
    }
}

void TstRegistros::instantesLidos_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QDateTime>("utc");
    QTest::addColumn<QString>("reescrito");

    const QDateTime base(QDate(2025, 6, 14), QTime(22, 0), Qt::UTC);
    // Every row describes the same instant, 22:00 UTC, apart from fractions of a second. toMap
    // always writes it back in UTC with a Z suffix.
    QTest::newRow("offset zero") << "2025-06-14T22:00:00+00:00" << base << "2025-06-14T22:00:00.000Z";
    QTest::newRow("Z") << "2025-06-14T22:00:00Z" << base << "2025-06-14T22:00:00.000Z";
    QTest::newRow("offset negativo") << "2025-06-14T19:00:00-03:00" << base
                                     << "2025-06-14T22:00:00.000Z";
    // 07:00 at +09 minus 9 hours is 22:00 on the previous day.
    QTest::newRow("offset só com horas") << "2025-06-15T07:00:00+09" << base
                                         << "2025-06-14T22:00:00.000Z";
    // 03:30 at +05:30 minus 5 h 30 min is 22:00 on the previous day.
    QTest::newRow("offset com meia hora") << "2025-06-15T03:30:00+05:30" << base
                                          << "2025-06-14T22:00:00.000Z";
    // Two fraction digits mean 120 ms, and the rewritten text gives three digits.
    QTest::newRow("milissegundos") << "2025-06-14T22:00:00.12Z" << base.addMSecs(120)
                                   << "2025-06-14T22:00:00.120Z";
    // QDateTime keeps only the 123 ms, yet the rewritten text keeps all six digits that were read.
    QTest::newRow("microssegundos") << "2025-06-14T22:00:00.123456+00:00" << base.addMSecs(123)
                                    << "2025-06-14T22:00:00.123456Z";
    // Seven microseconds are below a millisecond, so the instant equals base, but ".000007" still
    // comes back out.
    QTest::newRow("microssegundos sem milissegundos")
        << "2025-06-14T22:00:00.000007Z" << base << "2025-06-14T22:00:00.000007Z";
    // Fractions longer than six digits are cut to microseconds.
    QTest::newRow("nanossegundos cortados") << "2025-06-14T22:00:00.123456789Z" << base.addMSecs(123)
                                            << "2025-06-14T22:00:00.123456Z";
    QTest::newRow("espaço em vez de T") << "2025-06-14 22:00:00+00" << base
                                        << "2025-06-14T22:00:00.000Z";
    QTest::newRow("virada de ano pelo offset") << "2025-01-01T01:00:00+02:00"
                                               << QDateTime(QDate(2024, 12, 31), QTime(23, 0), Qt::UTC)
                                               << "2024-12-31T23:00:00.000Z";
}

void TstRegistros::instantesLidos()
{
    QFETCH(QString, texto);
    QFETCH(QDateTime, utc);
    QFETCH(QString, reescrito);

    QJsonObject linha = eventoValido();
    linha["inicio"] = texto;
    const Evento evento = Evento::fromMap(linha);
    // Whatever the offset in the text, the instant is held in local time.
    QCOMPARE(evento.inicio().timeSpec(), Qt::LocalTime);
    QCOMPARE(evento.inicio(), utc);
    QCOMPARE(evento.inicio().toUTC().time(), utc.time());
    QCOMPARE(evento.toMap()["inicio"].toString(), reescrito);
}

// toMap writes no id column (see the column list in eventoToMap), so the id is put back before
// reading. Equality then covers every other field.
void TstRegistros::eventoIdaEVolta()
{
    const Evento lido = Evento::fromMap(eventoValido());
    QJsonObject linha = lido.toMap();
    linha["id"] = "e1";
    QCOMPARE(Evento::fromMap(linha), lido);
}

void TstRegistros::eventoVinteHorasTresAtrasDeUtc()
{
    // 20:00 in a zone three hours behind UTC, whatever zone this machine is in.
    const QDateTime vinteHoras(QDate(2025, 3, 14), QTime(20, 0), Qt::OffsetFromUTC, -3 * 3600);
    // Start at 20:00 at UTC−3 is 23:00Z. The end, six hours later, is 05:00Z on the next day.
    const Evento evento(std::nullopt, "Festa", "Salão", vinteHoras, vinteHoras.addSecs(6 * 3600), 3);
    const QJsonObject linha = evento.toMap();
    QCOMPARE(linha["inicio"].toString(), "2025-03-14T23:00:00.000Z");
    QCOMPARE(linha["termino"].toString(), "2025-03-15T05:00:00.000Z");

    QJsonObject relido = linha;
    relido["inicio"] = "2025-03-14T23:00:00+00:00";
    const QDateTime inicio = Evento::fromMap(relido).inicio();
    // Read back and viewed at the same −3 offset, it is 20:00 again.
    QCOMPARE(inicio.toOffsetFromUtc(-3 * 3600).time(), QTime(20, 0));

    // And 20:00 of this machine's own local time goes out as the matching UTC hour.
    const QDateTime local(QDate(2025, 3, 14), QTime(20, 0));
    const Evento daqui(std::nullopt, "Festa", "Salão", local, local, 3);
    // The expected text is computed from this machine's own zone, so the check holds under each TZ
    // the suite runs in. The ".000" in the pattern is literal, since the time has no milliseconds.
    const QString esperado = local.toUTC().toString("yyyy-MM-ddTHH:mm:ss.000Z");
    QCOMPARE(daqui.toMap()["inicio"].toString(), esperado);
    relido["inicio"] = esperado;
    // Read back, the time is 20:00 local again, whatever the zone.
    QCOMPARE(Evento::fromMap(relido).inicio().time(), QTime(20, 0));
}

void TstRegistros::eventoToMap()
{
    const Evento lido = Evento::fromMap(
        json(R"({"id":"e1","nome":"Show","local":"","inicio":"2025-06-14T22:00:00Z",
                 "termino":"2025-06-15T01:00:00Z","qtd_profissionais":0})"));
    QVERIFY(!lido.observacoes());
    QVERIFY(!lido.localLat());
    QVERIFY(!lido.coordenadorId());
    const QJsonObject linha = lido.toMap();
    const QStringList colunas{"coordenador_id", "inicio",       "local",          "local_endereco",
                              "local_lat",      "local_lng",    "local_place_id", "nome",
                              "observacoes",    "qtd_profissionais", "termino"};
    QCOMPARE(linha.keys(), colunas);
    QVERIFY(linha["observacoes"].isNull());
    QVERIFY(linha["local_lat"].isNull());
    // The count goes out as a JSON integer, not as a floating-point number.
    QCOMPARE(linha["qtd_profissionais"].toVariant().typeId(), QMetaType::LongLong);

    const Evento novo(std::nullopt, " Nome ", "Local", QDateTime(), QDateTime(), 2, " obs ");
    QCOMPARE(novo.toMap()["nome"].toString(), " Nome "); // written as is
    QCOMPARE(novo.toMap()["observacoes"].toString(), " obs ");
    // An invalid QDateTime is written as null.
    QVERIFY(novo.toMap()["inicio"].isNull()); // never a made-up time
}

void TstRegistros::perfil_data()
{
    QTest::addColumn<QJsonObject>("linha");
    QTest::addColumn<QString>("master");
    QTest::addColumn<QString>("papel");
    QTest::addColumn<bool>("ehMaster");
    QTest::addColumn<bool>("ehAdmin");

    // papel is compared exactly with "admin", and a null or absent papel reads as "colaborador".
    // The master, found by its e-mail matched case-insensitively, is an administrator whatever its
    // papel.
    QTest::newRow("papel nulo") << json(R"({"id":"u","email":"a@x.com","papel":null})")
                                << "chefe@x.com" << "colaborador" << false << false;
    QTest::newRow("papel ausente") << json(R"({"id":"u"})") << "chefe@x.com" << "colaborador" << false
                                   << false;
    QTest::newRow("admin") << json(R"({"id":"u","email":"a@x.com","papel":"admin"})") << "chefe@x.com"
                           << "admin" << false << true;
    QTest::newRow("Admin não é admin") << json(R"({"id":"u","email":"a@x.com","papel":"Admin"})")
                                       << "chefe@x.com" << "Admin" << false << false;
    QTest::newRow("master colaborador")
        << json(R"({"id":"u","email":"chefe@x.com","papel":"colaborador"})") << "chefe@x.com"
        << "colaborador" << true << true;
    QTest::newRow("master com outras maiúsculas")
        << json(R"({"id":"u","email":"Chefe@X.COM","papel":"colaborador"})") << "chefe@x.com"
        << "colaborador" << true << true;
    // The e-mail is not trimmed before the comparison, so a leading space prevents the match.
    QTest::newRow("espaço em volta não é master")
        << json(R"({"id":"u","email":" chefe@x.com","papel":"colaborador"})") << "chefe@x.com"
        << "colaborador" << false << false;
    QTest::newRow("sem e-mail nunca é master") << json(R"({"id":"u","papel":"colaborador"})") << ""
                                               << "colaborador" << false << false;
    // An empty configured master never matches, not even a profile whose e-mail is also empty.
    QTest::newRow("sem master configurado, e-mail vazio não é master")
        << json(R"({"id":"u","email":"","papel":"colaborador"})") << "" << "colaborador" << false
        << false;
}

void TstRegistros::perfil()
{
    QFETCH(QJsonObject, linha);
    QFETCH(QString, master);
    QFETCH(QString, papel);
    QFETCH(bool, ehMaster);
    QFETCH(bool, ehAdmin);

    const Perfil p = Perfil::fromMap(linha);
    QCOMPARE(p.papel(), papel);
    QCOMPARE(p.ehMaster(master), ehMaster);
    QCOMPARE(p.ehAdmin(master), ehAdmin);
}

void TstRegistros::exibicao_data()
{
    QTest::addColumn<QJsonObject>("linha");
    QTest::addColumn<QString>("exibicao");

    // A non-blank name is returned as is, spaces included. A blank name falls back to the e-mail,
    // and with neither the result is "Sem nome".
    QTest::newRow("nome") << json(R"({"id":"u","nome":" Ana ","email":"a@x.com"})") << " Ana ";
    QTest::newRow("nome em branco") << json(R"({"id":"u","nome":"   ","email":"a@x.com"})")
                                    << "a@x.com";
    QTest::newRow("sem nome") << json(R"({"id":"u","email":"a@x.com"})") << "a@x.com";
    QTest::newRow("nada") << json(R"({"id":"u","nome":"   "})") << "Sem nome";
}

void TstRegistros::exibicao()
{
    QFETCH(QJsonObject, linha);
    QFETCH(QString, exibicao);
    QCOMPARE(Perfil::fromMap(linha).exibicao(), exibicao);
}

void TstRegistros::profissionalLeituraPadroes()
{
    const Profissional p = Profissional::fromMap(json(R"({"id":"p","nome":"Ana","perfil_id":"u"})"));
    // ativo defaults to true when absent or null. Only an explicit false, checked below, makes the
    // record inactive.
    QVERIFY(p.ativo());
    QVERIFY(!p.cpf() && !p.email() && !p.dataNascimento());
    QCOMPARE(p.perfilId(), std::optional<QString>("u"));
    QVERIFY(!Profissional::fromMap(json(R"({"nome":"Ana","ativo":false})")).ativo());
    QVERIFY(Profissional::fromMap(json(R"({"nome":"Ana","ativo":null})")).ativo());
}

void TstRegistros::profissionalToMap()
{
    const Profissional p(QString("p"), "  João Silva ", " 123.456.789-09 ", "  ", QDate(1990, 5, 7),
                         "", " abc1d23 ", std::nullopt, "  Joao.Silva@Exemplo.COM ", false, " \t ",
                         QString("u"));
    const QJsonObject linha = p.toMap();
    // The id and perfil_id are not among the written columns.
    QCOMPARE(linha.keys(), (QStringList{"ativo", "cpf", "data_nascimento", "email", "endereco", "nome",
                                        "observacoes", "placa_veiculo", "rg", "telefone"}));
    // Text values are trimmed, and blank ones become null. The plate is upper-cased, and the
    // e-mail is trimmed and lower-cased.
    QCOMPARE(linha["nome"].toString(), "João Silva");
    QCOMPARE(linha["cpf"].toString(), "123.456.789-09");
    QVERIFY(linha["rg"].isNull());
    QVERIFY(linha["endereco"].isNull());
    QVERIFY(linha["telefone"].isNull());
    QVERIFY(linha["observacoes"].isNull());
    QCOMPARE(linha["placa_veiculo"].toString(), "ABC1D23");
    QCOMPARE(linha["email"].toString(), "joao.silva@exemplo.com");
    QCOMPARE(linha["data_nascimento"].toString(), "1990-05-07");
    QCOMPARE(linha["ativo"].toBool(), false);
}

void TstRegistros::nascimentoSemDeslocamento_data()
{
    QTest::addColumn<QString>("texto");
    QTest::newRow("só a data") << "1990-05-07";
    // Midnight UTC with an offset still gives the same calendar day under any machine zone.
    QTest::newRow("com hora e offset") << "1990-05-07T00:00:00+00:00";
}

void TstRegistros::nascimentoSemDeslocamento()
{
    QFETCH(QString, texto);
    QJsonObject linha = json(R"({"nome":"Ana"})");
    linha["data_nascimento"] = texto;
    const Profissional p = Profissional::fromMap(linha);
    QCOMPARE(p.dataNascimento(), std::optional<QDate>(QDate(1990, 5, 7)));
    QCOMPARE(p.toMap()["data_nascimento"].toString(), "1990-05-07");
    // The year is always written with four digits, so year 33 becomes "0033".
    QCOMPARE(Profissional(std::nullopt, "X", {}, {}, QDate(33, 1, 2)).toMap()["data_nascimento"],
             QJsonValue("0033-01-02"));
}

void TstRegistros::conviteEStatus()
{
    const Convite c = Convite::fromMap(
        json(R"({"id":"c","profissional_id":"p","status":"recusado","token":"t","codigo":null})"));
    QCOMPARE(c.status(), StatusConvite::recusado);
    // A null codigo reads as an empty string, unlike categoriaId, which stays an empty optional.
    QCOMPARE(c.codigo(), QString(""));
    QVERIFY(!c.categoriaId());
    for (auto s : {StatusConvite::pendente, StatusConvite::enviado, StatusConvite::confirmado,
                   StatusConvite::recusado})
        QCOMPARE(statusConvitePorNome(nomeStatusConvite(s)), s);
    // Names are matched exactly, so a leading space gives an empty optional.
    QVERIFY(!statusConvitePorNome(" pendente"));
}

void TstRegistros::checklist()
{
    const ItemChecklist item = ItemChecklist::fromMap(
        json(R"({"id":"i","descricao":"Caixa de som","quantidade":2,"entrada_ok":true,
                 "entrada_em":"2025-06-14T18:30:00-03:00","saida_ok":false})"));
    QVERIFY(item.entradaOk() && !item.saidaOk());
    QVERIFY(!item.saidaEm());
    QCOMPARE(item.entradaEm()->timeSpec(), Qt::LocalTime);
    // 18:30 at −03:00 is 21:30 UTC. The value is still held in local time, as the timeSpec check
    // shows.
    QCOMPARE(item.entradaEm()->toUTC(), QDateTime(QDate(2025, 6, 14), QTime(21, 30), Qt::UTC));
}

void TstRegistros::equipamentoToMap()
{
    const Equipamento e = Equipamento::fromMap(json(R"({"id":"q","nome":" Mesa ","categoria":"  "})"));
    QVERIFY(!e.codigo());
    const QJsonObject linha = e.toMap();
    // Only the three data columns are written: the id is left out, and blank or absent values
    // become null.
    QCOMPARE(linha.keys(), (QStringList{"categoria", "codigo", "nome"}));
    QCOMPARE(linha["nome"].toString(), "Mesa");
    QVERIFY(linha["categoria"].isNull());
    QVERIFY(linha["codigo"].isNull());
}

void TstRegistros::pagamento()
{
    const Pagamento removido = Pagamento::fromMap(json(
        R"({"id":"c","valor_freela":150,"pago":null,"pago_em":null,"profissional_id":"p",
            "profissionais":null,"categorias":null,
            "eventos":{"id":"e","nome":"Show","inicio":"2025-06-14T22:00:00Z","termino":"2025-06-15T01:00:00Z","local":"X"}})"));
    // A null embedded profissionais object gives the fixed name "Profissional removido". A null
    // pago reads as false, and null categorias gives no category name.
    QCOMPARE(removido.profissionalNome(), "Profissional removido");
    QVERIFY(!removido.pago());
    QVERIFY(!removido.categoriaNome());
    QCOMPARE(removido.valorFreela(), std::optional<double>(150.0));
    QCOMPARE(removido.eventoId(), "e");
    QCOMPARE(removido.inicio().toUTC(), QDateTime(QDate(2025, 6, 14), QTime(22, 0), Qt::UTC));

    const Pagamento pago = Pagamento::fromMap(json(
        R"({"id":"c","valor_freela":99.9,"pago":true,"pago_em":"2025-06-20T12:00:00Z",
            "profissionais":{"nome":null},"categorias":{"nome":"Garçom"},
            "eventos":{"id":"e","nome":"Show","inicio":"2025-06-14T22:00:00Z"}})"));
    // A present embedded object with a null nome falls back to the same fixed name.
    QCOMPARE(pago.profissionalNome(), "Profissional removido");
    QCOMPARE(pago.categoriaNome(), std::optional<QString>("Garçom"));
    QVERIFY(pago.pago());
    QCOMPARE(pago.pagoEm()->toUTC(), QDateTime(QDate(2025, 6, 20), QTime(12, 0), Qt::UTC));
}

void TstRegistros::lidoNoQml()
{
    // Screens hand records to QML by value; absent optionals must arrive as null.
    QQmlEngine engine;
    const Evento evento = Evento::fromMap(eventoValido());
    engine.rootContext()->setContextProperty("evento", QVariant::fromValue(evento));
    QQmlComponent componente(&engine);
    // The QML checks four things. An absent observacoes must be strictly === null. A present
    // optional string and a present real arrive as plain values. inicio arrives as a JavaScript
    // Date, which is why getUTCFullYear works on it.
    componente.setData(R"(import QtQml
        QtObject {
            property string nome: evento.nome
            property int qtd: evento.qtdProfissionais
            property bool semObs: evento.observacoes === null
            property string coord: evento.coordenadorId
            property real lat: evento.localLat
            property double ano: evento.inicio.getUTCFullYear()
        })",
                       QUrl());
    // The unique_ptr owns the created object. create() gives null on failure, and then the
    // component's error text is reported.
    std::unique_ptr<QObject> objeto(componente.create());
    QVERIFY2(objeto, qPrintable(componente.errorString()));
    QCOMPARE(objeto->property("nome").toString(), "Casamento");
    QCOMPARE(objeto->property("qtd").toInt(), 12);
    QCOMPARE(objeto->property("semObs").toBool(), true);
    QCOMPARE(objeto->property("coord").toString(), "p1");
    QCOMPARE(objeto->property("lat").toDouble(), -23.5);
    QCOMPARE(objeto->property("ano").toInt(), 2025);
}

QTEST_GUILESS_MAIN(TstRegistros)
#include "tst_registros.moc"
