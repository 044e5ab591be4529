// The authentication gate follows only the presence of a session: sign-in and sign-out switch
// it, a token refresh leaves it alone, and a session stored by an earlier run is in place
// before the root is first built.

#include "backend/backend_client.h"
#include "esperar.h"
#include "portao_autenticacao.h"
#include "servidor_falso.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray sessao(const QString &access, const QString &refresh)
{
    const QJsonObject s{{u"access_token"_s, access},
                        {u"token_type"_s, u"bearer"_s},
                        {u"expires_in"_s, 3600},
                        {u"expires_at"_s, double(QDateTime::currentSecsSinceEpoch() + 3600)},
                        {u"refresh_token"_s, refresh},
                        {u"user"_s, QJsonObject{{u"id"_s, u"u1"_s}, {u"email"_s, u"ana@x.com"_s}}}};
    return QJsonDocument(s).toJson(QJsonDocument::Compact);
}

} // namespace

class PortaoTest : public QObject
{
    Q_OBJECT

    QTemporaryDir _pasta;
    ServidorFalso _servidor;

    std::unique_ptr<BackendClient> abrir()
    {
        BackendOptions opcoes;
        opcoes.useKeychain = false;
        opcoes.sessionFolder = _pasta.path();
        return esperar(BackendClient::open(_servidor.url(), u"chave-publica"_s, opcoes));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_servidor.ok());
        _servidor.responder = [](const ServidorFalso::Pedido &p) -> ServidorFalso::Resposta {
            if (p.url.path() == u"/auth/v1/token"_s && p.url.query() == u"grant_type=password"_s)
                return {200, sessao(u"tok1"_s, u"r1"_s)};
            if (p.url.path() == u"/auth/v1/token"_s)
                return {200, sessao(u"tok2"_s, u"r2"_s)};
            return {204, {}};
        };
    }

    void segueASessao()
    {
        auto cliente = abrir();
        PortaoAutenticacao portao(&cliente->auth());
        QSignalSpy mudancas(&portao, &PortaoAutenticacao::temSessaoChanged);
        QVERIFY(!portao.temSessao());

        esperar(cliente->auth().signInWithPassword(u"ana@x.com"_s, u"segredo"_s));
        QVERIFY(portao.temSessao());
        QCOMPARE(mudancas.size(), 1);

        // A refresh is an authentication event too, but the session stays: nothing changes.
        QSignalSpy eventos(&cliente->auth(), &AuthClient::authStateChanged);
        QVERIFY(esperar(cliente->auth().renovarAposRecusa(u"tok1"_s)));
        QCOMPARE(eventos.size(), 1);
        QCOMPARE(eventos.first().first().value<AuthEvent>(), AuthEvent::TokenRefreshed);
        QVERIFY(portao.temSessao());
        QCOMPARE(mudancas.size(), 1);

        esperar(cliente->auth().aguardarGravacao());
    }

    // Runs after segueASessao, whose session was stored in the shared folder.
    void sessaoGuardadaJaEstaNoLugar()
    {
        auto cliente = abrir();
        PortaoAutenticacao portao(&cliente->auth());
        QVERIFY(portao.temSessao());

        QSignalSpy mudancas(&portao, &PortaoAutenticacao::temSessaoChanged);
        cliente->auth().signOut();
        QVERIFY(!portao.temSessao());
        QCOMPARE(mudancas.size(), 1);
        esperar(cliente->auth().aguardarGravacao());

        auto depois = abrir();
        QVERIFY(!PortaoAutenticacao(&depois->auth()).temSessao());
    }
};

QTEST_MAIN(PortaoTest)
#include "portao_test.moc"
