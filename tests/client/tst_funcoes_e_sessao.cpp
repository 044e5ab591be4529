// Server functions with every answer shape (e-mail dispatch, place search), and the session
// kept on this machine: stored owner-only, put back at start, renewed, ended. The answers come
// from a small loopback endpoint so each shape can be chosen.
#include "backend/backend_client.h"
#include "data/equipe_repository.h"
#include "esperar.h"
#include "servidor_falso.h"
#include "services/local_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Drives the client's server-function calls and its kept session against a loopback endpoint whose
// responder lambda each test sets, so any status and body shape can be produced. Each test opens a
// BackendClient through abrir, which points the session folder at one temporary directory shared
// by all tests. It waits on the coroutine result with esperar, then compares the parsed result and
// the requests the endpoint recorded. Session tests open several clients in turn on the same
// folder to show what one process stores and the next restores, awaiting aguardarGravacao before
// each client goes out of scope so the next one reads what was written. The metatype declarations
// let QTest data columns carry ResultadoEnvio and optional suggestion lists.
Q_DECLARE_METATYPE(ResultadoEnvio)
Q_DECLARE_METATYPE(std::optional<QList<SugestaoLocal>>)

namespace {

// Serializes an object or an array compactly. Any other value falls to the array branch, where
// toArray gives an empty array, so a scalar comes out as [].
QByteArray json(const QJsonValue &v)
{
    if (v.isObject())
        return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
}

// Parses the recorded request body as JSON. A body that is not a JSON object gives an empty
// QJsonObject, so a comparison against it fails rather than throwing.
QJsonObject corpo(const ServidorFalso::Pedido &p)
{
    return QJsonDocument::fromJson(p.corpo).object();
}

// Builds a token answer whose expires_at is now plus expiraEmS seconds while expires_in stays
// 3600. Tests vary only expiraEmS to make a session look fresh or nearly expired; for example,
// expiraEmS 30 puts the expiry thirty seconds from now.
QJsonObject sessao(const QString &access, const QString &refresh, qint64 expiraEmS)
{
    return {{u"access_token"_s, access},
            {u"token_type"_s, u"bearer"_s},
            {u"expires_in"_s, 3600},
            {u"expires_at"_s, double(QDateTime::currentSecsSinceEpoch() + expiraEmS)},
            {u"refresh_token"_s, refresh},
            {u"user"_s, QJsonObject{{u"id"_s, u"u1"_s}, {u"email"_s, u"ana@x.com"_s}}}};
}

// An address where nothing listens.
QString enderecoMorto()
{
    // The listener exists only inside this function. Once it is destroyed, the port the system
    // handed out is released and nothing answers there, so a connection fails before any HTTP
    // status.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return u"http://127.0.0.1:%1"_s.arg(s.serverPort());
}

} // namespace

// _pasta outlives every test, so all clients opened by abrir share one session folder; their files
// are told apart by BackendClient::sessionKey of the server URL.
class TstFuncoesESessao : public QObject
{
    Q_OBJECT

    QTemporaryDir _pasta;

    // Opens a client with a fixed public key and the shared folder. chaveiro asks for the secret
    // store; with none running, the session is kept in a file, as sessaoGuardadaRenovadaEEncerrada
    // checks.
    std::unique_ptr<BackendClient> abrir(const QString &url, bool chaveiro = false)
    {
        BackendOptions opcoes;
        opcoes.useKeychain = chaveiro;
        opcoes.sessionFolder = _pasta.path();
        return esperar(BackendClient::open(url, u"chave-publica"_s, opcoes));
    }

private slots:
    // Each row pairs an HTTP status and body with the expected sent count and error list. When no
    // usable erro text is given, the status goes into the generic message, as the erro null row
    // shows by swapping 404 for 500. A 200 with erro reports that text and nothing sent. In the
    // mixed row only c1 counts as sent because ok must be boolean true; c3's string "true" is a
    // failure, and its numeric erro 42 is reported as the text 42.
    void enviarPorEmail_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<ResultadoEnvio>("esperado");

        const QString semFuncao = u"Falha ao chamar o envio de e-mails (404). A função \"convidar\" "
                                  "foi publicada no Supabase?"_s;
        QTest::newRow("404 without erro") << 404 << QByteArray(R"({"message":"Not found"})")
                                          << ResultadoEnvio{0, {semFuncao}};
        QTest::newRow("404 with a text body") << 404 << QByteArray("Not found")
                                              << ResultadoEnvio{0, {semFuncao}};
        QTest::newRow("500 with erro") << 500 << QByteArray(R"({"erro":"SMTP não configurado"})")
                                       << ResultadoEnvio{0, {u"SMTP não configurado"_s}};
        QTest::newRow("500 with erro null") << 500 << QByteArray(R"({"erro":null})")
                                            << ResultadoEnvio{0, {QString(semFuncao).replace(u"404"_s, u"500"_s)}};
        QTest::newRow("200 with erro") << 200 << QByteArray(R"({"erro":"Sem convites"})")
                                       << ResultadoEnvio{0, {u"Sem convites"_s}};
        QTest::newRow("mixed resultado")
            << 200
            << QByteArray(R"({"resultado":[{"id":"c1","ok":true},{"id":"c2","ok":false,"erro":"Profissional sem e-mail"},{"id":"c3","ok":"true","erro":42}]})")
            << ResultadoEnvio{1, {u"Profissional sem e-mail"_s, u"42"_s}};
    }

    void enviarPorEmail()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, resposta);
        QFETCH(ResultadoEnvio, esperado);
        ServidorFalso servidor;
        QVERIFY(servidor.ok());
        // The content type follows the body's first character, so JSON bodies are labelled as JSON
        // and the plain-text 404 row is not.
        servidor.responder = [&](const ServidorFalso::Pedido &) {
            return ServidorFalso::Resposta{status, resposta,
                                           resposta.startsWith('{') ? "application/json" : "text/plain"};
        };
        auto client = abrir(servidor.url());
        EquipeRepository repo(*client);
        // All three ids go in one call; the checks below require exactly one POST that carries all
        // three under convite_ids, with the public key as the apikey header.
        const ResultadoEnvio resultado =
            esperar(repo.enviarPorEmail({u"c1"_s, u"c2"_s, u"c3"_s}));
        QCOMPARE(resultado.enviados, esperado.enviados);
        QCOMPARE(resultado.erros, esperado.erros);

        QCOMPARE(servidor.pedidos.size(), 1);
        const auto &pedido = servidor.pedidos.first();
        QCOMPARE(pedido.metodo, QByteArray("POST"));
        QCOMPARE(pedido.url.path(), u"/functions/v1/convidar"_s);
        QCOMPARE(pedido.cabecalhos.value("apikey"), QByteArray("chave-publica"));
        QCOMPARE(corpo(pedido), (QJsonObject{{u"convite_ids"_s, QJsonArray{u"c1"_s, u"c2"_s, u"c3"_s}}}));
    }

    // With no listener the status is 0, and it produces the same generic message as a function
    // that is not published.
    void enviarPorEmailSemServidor()
    {
        auto client = abrir(enderecoMorto());
        const ResultadoEnvio r = esperar(EquipeRepository(*client).enviarPorEmail({u"c1"_s}));
        QCOMPARE(r.enviados, 0);
        QCOMPARE(r.erros, QStringList{u"Falha ao chamar o envio de e-mails (0). A função \"convidar\" "
                                      "foi publicada no Supabase?"_s});
    }

    // invoke raises FunctionError instead of returning. On an error status the error carries that
    // status and the parsed JSON body; when no connection is made, the status is 0 and the body is
    // null.
    void invokeFailures()
    {
        ServidorFalso servidor;
        servidor.responder = [](const ServidorFalso::Pedido &) {
            return ServidorFalso::Resposta{422, R"({"erro":"x","n":[1]})"};
        };
        auto client = abrir(servidor.url());
        try {
            esperar(client->invoke(u"buscar-local"_s, {}));
            QFAIL("a 422 must raise");
        } catch (const FunctionError &e) {
            QCOMPARE(e.status(), 422);
            QCOMPARE(e.body(), QJsonValue(QJsonObject{{u"erro"_s, u"x"_s}, {u"n"_s, QJsonArray{1}}}));
        }
        auto morto = abrir(enderecoMorto());
        try {
            esperar(morto->invoke(u"buscar-local"_s, {}));
            QFAIL("no answer must raise");
        } catch (const FunctionError &e) {
            QCOMPARE(e.status(), 0);
            QVERIFY(e.body().isNull());
        }
    }

    // configurado false, or any value other than boolean true, gives nullopt even when erro is
    // present. configurado true with no sugestoes gives an empty list, not nullopt. An erro next
    // to configurado true raises BackendError with the text after an "Exception: " prefix. A
    // suggestion lacking id, or a body that is not an object, raises the generic unexpected-answer
    // message. An absent or null nome or descricao becomes an empty string.
    void sugerir_data()
    {
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<std::optional<QList<SugestaoLocal>>>("esperado");
        QTest::addColumn<QString>("falha");

        using Lista = std::optional<QList<SugestaoLocal>>;
        QTest::newRow("not configured, erro ignored")
            << QByteArray(R"({"configurado":false,"erro":"sem chave"})") << Lista() << QString();
        QTest::newRow("configurado not a boolean") << QByteArray(R"({"configurado":"true"})") << Lista() << QString();
        QTest::newRow("no sugestoes")
            << QByteArray(R"({"configurado":true})") << Lista(QList<SugestaoLocal>{}) << QString();
        QTest::newRow("suggestions in order, absent texts empty")
            << QByteArray(R"({"configurado":true,"sugestoes":[{"id":"p1","nome":"Praça","descricao":"Centro"},{"id":"p2","nome":null}]})")
            << Lista(QList<SugestaoLocal>{{u"p1"_s, u"Praça"_s, u"Centro"_s}, {u"p2"_s, {}, {}}}) << QString();
        QTest::newRow("erro of the search")
            << QByteArray(R"({"configurado":true,"erro":"REQUEST_DENIED"})") << Lista()
            << u"Exception: REQUEST_DENIED"_s;
        QTest::newRow("suggestion without id")
            << QByteArray(R"({"configurado":true,"sugestoes":[{"nome":"x"}]})") << Lista()
            << u"Resposta inesperada da busca de locais."_s;
        QTest::newRow("not an object") << QByteArray("[1]") << Lista()
                                       << u"Resposta inesperada da busca de locais."_s;
    }

    // An empty falha means success is expected; otherwise the catch compares the message. The
    // request checks after the try run in both cases, because the request is sent before the
    // answer is judged.
    void sugerir()
    {
        QFETCH(QByteArray, resposta);
        QFETCH(std::optional<QList<SugestaoLocal>>, esperado);
        QFETCH(QString, falha);
        ServidorFalso servidor;
        servidor.responder = [&](const ServidorFalso::Pedido &) {
            return ServidorFalso::Resposta{200, resposta};
        };
        auto client = abrir(servidor.url());
        LocalService servico(*client);
        try {
            const auto sugestoes = esperar(servico.sugerir(u" Pra ça "_s, u"1734200000000000"_s));
            QVERIFY2(falha.isEmpty(), "expected a failure");
            QCOMPARE(sugestoes, esperado);
        } catch (const BackendError &e) {
            QCOMPARE(e.mensagem(), falha);
        }
        QCOMPARE(servidor.pedidos.first().url.path(), u"/functions/v1/buscar-local"_s);
        // The text goes exactly as typed, blanks included.
        QCOMPARE(corpo(servidor.pedidos.first()),
                 (QJsonObject{{u"busca"_s, u" Pra ça "_s}, {u"sessao"_s, u"1734200000000000"_s}}));
    }

    // The place is read from local whatever configurado says. The integer lat -23 compares equal
    // to -23.0, and missing lat and lng give nullopt. A missing local, or a lat given as text,
    // raises BackendError; those rows have falha set to true.
    void detalhar_data()
    {
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<bool>("falha");
        QTest::addColumn<LocalEscolhido>("esperado");
        QTest::newRow("whole place")
            << QByteArray(R"({"configurado":false,"local":{"id":"p1","nome":"Praça","endereco":"Rua A","lat":-23,"lng":-46.63}})")
            << false << LocalEscolhido{u"p1"_s, u"Praça"_s, u"Rua A"_s, -23.0, -46.63};
        QTest::newRow("no coordinates")
            << QByteArray(R"({"local":{"id":"p2","nome":null}})") << false
            << LocalEscolhido{u"p2"_s, {}, {}, std::nullopt, std::nullopt};
        QTest::newRow("no local") << QByteArray(R"({"erro":"x"})") << true << LocalEscolhido{};
        QTest::newRow("lat as text") << QByteArray(R"({"local":{"id":"p","lat":"1"}})") << true
                                     << LocalEscolhido{};
    }

    // The body check runs after either outcome: placeId and sessao are sent exactly as passed.
    void detalhar()
    {
        QFETCH(QByteArray, resposta);
        QFETCH(bool, falha);
        QFETCH(LocalEscolhido, esperado);
        ServidorFalso servidor;
        servidor.responder = [&](const ServidorFalso::Pedido &) {
            return ServidorFalso::Resposta{200, resposta};
        };
        auto client = abrir(servidor.url());
        try {
            const LocalEscolhido local =
                esperar(LocalService(*client).detalhar(u"p1"_s, u"s1"_s));
            QVERIFY(!falha);
            QCOMPARE(local, esperado);
        } catch (const BackendError &) {
            QVERIFY(falha);
        }
        QCOMPARE(corpo(servidor.pedidos.first()),
                 (QJsonObject{{u"placeId"_s, u"p1"_s}, {u"sessao"_s, u"s1"_s}}));
    }

    // The session value must parse as an integer count of microseconds since the epoch: divided by
    // 1000, it must fall within five seconds of the current milliseconds. For example, a value
    // made 1 ms earlier differs by about 1, well under 5000.
    void novaSessaoSaoMicrossegundos()
    {
        const QString s = LocalService::novaSessao();
        bool ok = false;
        const qint64 micros = s.toLongLong(&ok);
        QVERIFY(ok);
        QVERIFY(qAbs(micros / 1000 - QDateTime::currentMSecsSinceEpoch()) < 5000);
    }

    // Signed in, the session is kept owner-only and comes back in the next process; a token
    // about to expire is renewed before start-up ends; a refused renewal ends the session.
    void sessaoGuardadaRenovadaEEncerrada()
    {
        // One responder answers both grants. A password sign-in returns tok1 and r1 with expiry
        // validade. Any other token request is a renewal: it is counted in renovacoes and returns
        // tok- plus the old refresh token, then appends + to that refresh token, so each result
        // can be predicted. For example, refresh r1 yields access tok-r1 and refresh r1+. Setting
        // recusar switches renewals to a 400 refusal.
        ServidorFalso servidor;
        int renovacoes = 0;
        bool recusar = false;
        qint64 validade = 3600;
        servidor.responder = [&](const ServidorFalso::Pedido &p) -> ServidorFalso::Resposta {
            if (p.url.path() == u"/auth/v1/token"_s && p.url.query() == u"grant_type=password"_s)
                return {200, json(sessao(u"tok1"_s, u"r1"_s, validade))};
            if (p.url.path() == u"/auth/v1/token"_s) {
                ++renovacoes;
                if (recusar)
                    return {400, R"({"code":"refresh_token_not_found","message":"Invalid Refresh Token: Refresh Token Not Found"})"};
                const QString antigo = corpo(p).value(u"refresh_token"_s).toString();
                return {200, json(sessao(u"tok-"_s + antigo, antigo + u"+"_s, 3600))};
            }
            // Any other path gets an empty 204, so sign-out and other calls succeed quietly.
            return {204, {}};
        };

        {
            // useKeychain is true, but no secret store runs here, so the session must end up in
            // the file checked below.
            auto client = abrir(servidor.url(), /*chaveiro, absent on this machine*/ true);
            QVERIFY(!client->auth().currentSession());
            QSignalSpy eventos(&client->auth(), &AuthClient::authStateChanged);
            validade = 30; // expires within the safety margin
            esperar(client->auth().signInWithPassword(u"ana@x.com"_s, u"segredo"_s));
            QCOMPARE(eventos.size(), 1);
            QCOMPARE(eventos.first().first().value<AuthEvent>(), AuthEvent::SignedIn);
            QCOMPARE(client->auth().currentUser()->id, u"u1"_s);
            // The write is awaited before the scope ends so the file exists for the next client.
            // The first recorded request is the sign-in, since no renewal has happened yet.
            esperar(client->auth().aguardarGravacao());
            const auto token = servidor.pedidos.first();
            QCOMPARE(corpo(token).value(u"password"_s).toString(), u"segredo"_s);
        }

        // With no secret store the session lives in an owner-only file, never elsewhere.
        const QString arquivo = _pasta.filePath(BackendClient::sessionKey(QUrl(servidor.url())) + u".json"_s);
        QVERIFY(QFile::exists(arquivo));
        // Masking out the user and owner read and write bits must leave nothing, so no group,
        // other or execute bit is set.
        QCOMPARE(QFile::permissions(arquivo) & ~(QFile::ReadUser | QFile::WriteUser
                                                  | QFile::ReadOwner | QFile::WriteOwner),
                 QFileDevice::Permissions());

        {
            // The next start puts the nearly expired session back and renews it before the
            // first request uses its token.
            auto client = abrir(servidor.url(), true);
            QVERIFY(client->auth().currentSession());
            // renovacoes being exactly 1 after accessToken shows a single renewal. The stored
            // refresh token r1+ is the one the responder derives from r1.
            QCOMPARE(esperar(client->auth().accessToken()), u"tok-r1"_s);
            QCOMPARE(renovacoes, 1);
            QCOMPARE(client->auth().currentSession()->accessToken, u"tok-r1"_s);
            QCOMPARE(client->auth().currentSession()->refreshToken, u"r1+"_s);
            esperar(client->auth().aguardarGravacao());
        }
        {
            // Still valid: put back without asking the service.
            auto client = abrir(servidor.url(), true);
            // The session renewed in the previous block expires in 3600 s, so restoring it adds no
            // renewal.
            QCOMPARE(renovacoes, 1);
            QCOMPARE(client->auth().currentSession()->accessToken, u"tok-r1"_s);

            // A 401 renews once and repeats the request with the new token.
            int chamadas = 0;
            // The previous responder is kept so token requests still reach it. Function calls
            // answer 401 only while the old bearer tok-r1 is sent.
            auto anterior = servidor.responder;
            servidor.responder = [&](const ServidorFalso::Pedido &p) -> ServidorFalso::Resposta {
                if (p.url.path().startsWith(u"/functions/"_s)) {
                    ++chamadas;
                    if (p.cabecalhos.value("authorization") == "Bearer tok-r1")
                        return {401, R"({"code":401,"message":"Invalid JWT"})"};
                    return {200, R"({"ok":true})"};
                }
                return anterior(p);
            };
            const QJsonValue r = esperar(client->invoke(u"f"_s, {}));
            QCOMPARE(r.toObject().value(u"ok"_s), QJsonValue(true));
            // Two function calls and one more renewal: the retry carried tok-r1+, the access token
            // the responder derives from refresh r1+.
            QCOMPARE(chamadas, 2);
            QCOMPARE(renovacoes, 2);
            QCOMPARE(servidor.pedidos.last().cabecalhos.value("authorization"), QByteArray("Bearer tok-r1+"));
            // Restoring the responder sends renewals back to the token branch, which refuses them
            // once recusar is set.
            servidor.responder = anterior;

            // A refresh token the service refuses ends the session, here and on disk.
            recusar = true;
            QSignalSpy eventos(&client->auth(), &AuthClient::authStateChanged);
            // renovarAposRecusa is given the current access token and returns false when the
            // renewal is refused. The session is cleared and one SignedOut event is emitted; after
            // the write, the file is gone.
            QVERIFY(!esperar(client->auth().renovarAposRecusa(client->auth().currentSession()->accessToken)));
            QVERIFY(!client->auth().currentSession());
            QCOMPARE(eventos.size(), 1);
            QCOMPARE(eventos.first().first().value<AuthEvent>(), AuthEvent::SignedOut);
            esperar(client->auth().aguardarGravacao());
            QVERIFY(!QFile::exists(arquivo));
        }
    }

    // A stored session whose token has expired comes back at once even when the service cannot
    // renew it: start-up does not wait for the renewal's retries, which go on behind it.
    void sessaoExpiradaNaoAtrasaAPartida()
    {
        // Sign-in gives a token valid for 5 s. Every other request counts as a renewal and gets
        // 503.
        ServidorFalso servidor;
        int renovacoes = 0;
        servidor.responder = [&](const ServidorFalso::Pedido &p) -> ServidorFalso::Resposta {
            if (p.url.query() == u"grant_type=password"_s)
                return {200, json(sessao(u"tok1"_s, u"r1"_s, 5))};
            ++renovacoes;
            return {503, R"({"message":"indisponível"})"};
        };
        {
            auto client = abrir(servidor.url(), true);
            esperar(client->auth().signInWithPassword(u"ana@x.com"_s, u"segredo"_s));
            esperar(client->auth().aguardarGravacao());
        }
        // Reopening must take under 5 s even though every renewal fails, and the session comes
        // back with its original refresh token r1.
        QElapsedTimer relogio;
        relogio.start();
        auto client = abrir(servidor.url(), true);
        QVERIFY2(relogio.elapsed() < 5000, qPrintable(QString::number(relogio.elapsed())));
        QVERIFY(client->auth().currentSession());
        QCOMPARE(client->auth().currentSession()->refreshToken, u"r1"_s);
        // The renewal keeps trying behind the start-up.
        QTRY_VERIFY(renovacoes >= 2);
        // Renewals that keep failing with 503 leave the session in place.
        QVERIFY(client->auth().currentSession());
    }

    // With a secret service running, the session lives there and nothing is written to disk.
    void sessaoNoChaveiro()
    {
        if (qEnvironmentVariableIsEmpty("TARVELA_TESTE_CHAVEIRO"))
            QSKIP("needs a running secret service: the client_sessao_chaveiro test starts one");
        ServidorFalso servidor;
        servidor.responder = [&](const ServidorFalso::Pedido &) {
            return ServidorFalso::Resposta{200, json(sessao(u"no-chaveiro"_s, u"r"_s, 3600))};
        };
        const QString arquivo = _pasta.filePath(BackendClient::sessionKey(QUrl(servidor.url())) + u".json"_s);
        {
            auto client = abrir(servidor.url(), true);
            esperar(client->auth().signInWithPassword(u"a@x.com"_s, u"p"_s));
            esperar(client->auth().aguardarGravacao());
        }
        // With the store available, no file appears after sign-in, yet the next client restores
        // the session, so it was read from the store.
        QVERIFY(!QFile::exists(arquivo));
        {
            auto client = abrir(servidor.url(), true);
            QVERIFY(client->auth().currentSession());
            QCOMPARE(client->auth().currentSession()->accessToken, u"no-chaveiro"_s);
            client->auth().signOut();
            esperar(client->auth().aguardarGravacao());
        }
        // After signOut and the write, a fresh client finds no session, and no file was ever
        // created.
        QVERIFY(!abrir(servidor.url(), true)->auth().currentSession());
        QVERIFY(!QFile::exists(arquivo));
    }

    void signOutSemServidor()
    {
        ServidorFalso servidor;
        servidor.responder = [&](const ServidorFalso::Pedido &) {
            return ServidorFalso::Resposta{200, json(sessao(u"t"_s, u"r"_s, 3600))};
        };
        const QString url = servidor.url();
        auto client = abrir(url);
        esperar(client->auth().signInWithPassword(u"a@x.com"_s, u"p"_s));
        esperar(client->auth().aguardarGravacao());
        // The backend goes away; signing out still ends the session at once.
        servidor.responder = nullptr;
        // The spy starts after sign-in, so its single event is the sign-out. The session is
        // already gone before any wait.
        QSignalSpy eventos(&client->auth(), &AuthClient::authStateChanged);
        client->auth().signOut();
        QVERIFY(!client->auth().currentSession());
        QCOMPARE(eventos.size(), 1);
        esperar(client->auth().aguardarGravacao());
        // A fresh client on the same folder confirms the stored session was removed as well.
        QVERIFY(!abrir(url)->auth().currentSession());
    }

    // Three shapes of error body: the message under message with a string code; under msg with
    // error_code when code is numeric; and under error_description with no code, which leaves
    // codigo empty.
    void authErrorsCarryTheServiceMessage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("codigo");
        QTest::newRow("versioned") << 400 << QByteArray(R"({"code":"invalid_credentials","message":"Invalid login credentials"})")
                                   << u"Invalid login credentials"_s << u"invalid_credentials"_s;
        QTest::newRow("legacy") << 400 << QByteArray(R"({"code":400,"error_code":"email_not_confirmed","msg":"Email not confirmed"})")
                                << u"Email not confirmed"_s << u"email_not_confirmed"_s;
        QTest::newRow("oauth") << 400 << QByteArray(R"({"error":"invalid_grant","error_description":"Invalid login credentials"})")
                               << u"Invalid login credentials"_s << QString();
    }

    void authErrorsCarryTheServiceMessage()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, resposta);
        QFETCH(QString, mensagem);
        QFETCH(QString, codigo);
        ServidorFalso servidor;
        servidor.responder = [&](const ServidorFalso::Pedido &) { return ServidorFalso::Resposta{status, resposta}; };
        auto client = abrir(servidor.url());
        try {
            esperar(client->auth().signInWithPassword(u"a@x.com"_s, u"errada"_s));
            QFAIL("must raise");
        } catch (const AuthError &e) {
            QCOMPARE(e.mensagem(), mensagem);
            QCOMPARE(e.codigo(), codigo);
            QCOMPARE(e.status(), status);
        }
        // A failed sign-in leaves no session behind.
        QVERIFY(!client->auth().currentSession());
    }
};

QTEST_GUILESS_MAIN(TstFuncoesESessao)
#include "tst_funcoes_e_sessao.moc"
