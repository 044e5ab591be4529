// The application's start-up order as the tarvela program runs it: the saved appearance and a
// session stored by an earlier run are both in place when the root is first built, and the
// root window stays hidden until the host shows it.

#include "backend/backend_client.h"
#include "esperar.h"
#include "main.h"
#include "servidor_falso.h"
#include "tema.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The temporary home folder and the fake server are members, so both exist before any slot runs
// and last until the test object is destroyed.
class InicioTest : public QObject
{
    Q_OBJECT

    QTemporaryDir _casa;
    ServidorFalso _servidor;

private slots:
    // Every variable is set here, before the slot below opens a client or runs the application's
    // start-up, so whatever reads these paths, the server address and the key later sees the
    // temporary values.
    void initTestCase()
    {
        // Every per-user path of this run lies in a temporary folder.
        qputenv("HOME", _casa.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", _casa.filePath(u"config"_s).toLocal8Bit());
        qputenv("XDG_DATA_HOME", _casa.filePath(u"data"_s).toLocal8Bit());
        qputenv("TARVELA_SUPABASE_URL", _servidor.url().toLocal8Bit());
        qputenv("TARVELA_SUPABASE_ANON_KEY", "chave-publica");
        QVERIFY(_servidor.ok());
        // Any request to /auth/v1/token gets the same session for user u1; every other path gets
        // an empty 204.
        _servidor.responder = [](const ServidorFalso::Pedido &p) -> ServidorFalso::Resposta {
            if (p.url.path() == u"/auth/v1/token"_s) {
                // The session's expiry is set one hour from the moment of the request, so it is
                // still unexpired when the later start-up reloads it.
                const QJsonObject s{
                    {u"access_token"_s, u"tok1"_s}, {u"token_type"_s, u"bearer"_s},
                    {u"expires_in"_s, 3600},
                    {u"expires_at"_s, double(QDateTime::currentSecsSinceEpoch() + 3600)},
                    {u"refresh_token"_s, u"r1"_s},
                    {u"user"_s, QJsonObject{{u"id"_s, u"u1"_s}, {u"email"_s, u"ana@x.com"_s}}}};
                return {200, QJsonDocument(s).toJson(QJsonDocument::Compact)};
            }
            return {204, {}};
        };
    }

    void sessaoEAparenciaAntesDaRaiz()
    {
        // An earlier run: signed in, and chose "Escuro".
        {
            // The block stands for the earlier run: its client is destroyed at the closing brace,
            // so the start-up below can only find the session that was stored.
            BackendOptions opcoes;
            opcoes.useKeychain = false;
            auto anterior = esperar(BackendClient::open(_servidor.url(), u"chave-publica"_s, opcoes));
            esperar(anterior->auth().signInWithPassword(u"ana@x.com"_s, u"segredo"_s));
            // Waits until the signed-in session has been stored; without it the client could be
            // destroyed before anything was written.
            esperar(anterior->auth().aguardarGravacao());
        }
        QDir().mkpath(QFileInfo(Aparencia::arquivoPreferenciasPadrao()).path());
        // The temporary QSettings writes its value when it is destroyed at the end of this
        // statement, so the choice is in the file before start-up reads it.
        QSettings(Aparencia::arquivoPreferenciasPadrao(), QSettings::IniFormat)
            .setValue(u"aparencia"_s, u"dark"_s);

        QQmlApplicationEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        bool sessaoNaPrimeiraConstrucao = false;
        // The root's creation is the moment of the first build, so the session is read right then;
        // a null root means loading failed and is left unrecorded.
        QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, this,
                         [&](QObject *raiz) {
                             if (!raiz)
                                 return;
                             QQmlComponent leitura(&engine);
                             leitura.setData("import QtQml\nimport Tarvela\nQtObject { property bool s: PortaoAutenticacao.temSessao }", QUrl());
                             std::unique_ptr<QObject> o(leitura.create());
                             // A component that fails to build leaves o null, which counts as no
                             // session.
                             sessaoNaPrimeiraConstrucao = o && o->property("s").toBool();
                         });
        esperar(tarvela::main(engine));

        QVERIFY(tarvela::backend());
        QVERIFY(sessaoNaPrimeiraConstrucao);
        QCOMPARE(Aparencia::instancia()->modo(), Aparencia::Modo::Escuro);
        auto *janela = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        QVERIFY(janela);
        // The application's start-up builds the window but leaves showing it to the host.
        QVERIFY(!janela->isVisible());
        QCOMPARE(janela->size(), QSize(1280, 720));
        QCOMPARE(QLocale().name(), u"pt_BR"_s);

        // Estilo is reached through QML; its escuro flag must follow the dark appearance read from
        // the preference file.
        QQmlComponent estilo(&engine);
        estilo.setData("import QtQml\nimport Tarvela\nQtObject { property bool e: Estilo.escuro }", QUrl());
        std::unique_ptr<QObject> e(estilo.create());
        QVERIFY(e && e->property("e").toBool());
    }
};

QTEST_MAIN(InicioTest)
#include "inicio_test.moc"
