// The deployment settings: their rules and where their values come from.
#include "configuracao.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks the two URL normalizers and the way Configuracao::ler layers its sources. The environment
// wins over the settings file, the settings file wins over client.json, and built-in defaults
// apply when none of them gives a value.
class TstConfiguracao : public QObject
{
    Q_OBJECT

private slots:
    void normalizarUrl_data();
    void normalizarUrl();
    void siteUrl_data();
    void siteUrl();
    void fontes_data();
    void fontes();
    void arquivoInvalido_data();
    void arquivoInvalido();

private:
    // A single temporary directory for the whole run. Each row prefixes its file names with its
    // data tag, so rows never read each other's files.
    QTemporaryDir _pasta;
};

void TstConfiguracao::normalizarUrl_data()
{
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("saida");

    // Only the scheme, host and port are kept. Path, trailing slash, query, fragment and user info
    // are dropped, and scheme and host are lower-cased.
    QTest::newRow("caminho e barra final") << "https://abc.supabase.co/rest/v1/" << "https://abc.supabase.co";
    QTest::newRow("https porta 443") << "https://h.example:443" << "https://h.example";
    QTest::newRow("https outra porta") << "https://h.example:8443/x" << "https://h.example:8443";
    QTest::newRow("http porta 80") << "http://h.example:80" << "http://h.example";
    // The port is dropped only when it is the default for the scheme: 443 for https, 80 for http.
    // So http on 443 keeps it.
    QTest::newRow("http porta 443 fica") << "http://h.example:443" << "http://h.example:443";
    QTest::newRow("local com porta") << "http://127.0.0.1:54321" << "http://127.0.0.1:54321";
    QTest::newRow("espaços em volta") << "  https://h.example/  \n" << "https://h.example";
    QTest::newRow("maiúsculas") << "HTTPS://H.Example.COM/Path" << "https://h.example.com";
    QTest::newRow("query, fragmento e usuário") << "https://u:s@h.example/p?q=1#f" << "https://h.example";
    // Without a scheme the input is only trimmed, and the path /x survives.
    QTest::newRow("sem esquema") << "  h.example.com/x  " << "h.example.com/x";
    QTest::newRow("host e porta sem esquema") << "localhost:54321" << "localhost:54321";
    // With no host, or with text that cannot be parsed, the input comes back trimmed but otherwise
    // unchanged.
    QTest::newRow("sem host") << "file:///tmp/x" << "file:///tmp/x";
    QTest::newRow("vazio") << "   " << "";
    QTest::newRow("ilegível") << "http://exa mple.com" << "http://exa mple.com";
    QTest::newRow("IPv6") << "http://[::1]:54321/" << "http://[::1]:54321";
}

void TstConfiguracao::normalizarUrl()
{
    QFETCH(QString, entrada);
    QFETCH(QString, saida);
    QCOMPARE(Configuracao::_normalizarUrl(entrada), saida);
}

void TstConfiguracao::siteUrl_data()
{
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("saida");

    // Unlike normalizarUrl, the path is kept. Only the surrounding spaces and the trailing slashes
    // go, so a value of only slashes becomes empty.
    QTest::newRow("várias barras") << " https://site.example/app/// " << "https://site.example/app";
    QTest::newRow("sem barra") << "https://site.example" << "https://site.example";
    QTest::newRow("vazio") << "" << "";
    QTest::newRow("só barras") << "///" << "";
}

void TstConfiguracao::siteUrl()
{
    QFETCH(QString, entrada);
    QFETCH(QString, saida);
    QCOMPARE(Configuracao::normalizarSiteUrl(entrada), saida);
}

void TstConfiguracao::fontes_data()
{
    QTest::addColumn<QStringList>("ambiente");
    QTest::addColumn<QByteArray>("configuracao"); // empty: no file
    QTest::addColumn<QByteArray>("cliente");      // empty: no file
    QTest::addColumn<QStringList>("esperado");    // url, key, site, master

    // The expected values show that client.json values are cleaned too: the URL loses its trailing
    // slash, the key is trimmed and the master e-mail is lower-cased.
    const QByteArray cliente = R"({"supabaseUrl":"http://127.0.0.1:50001/","supabaseAnonKey":" k-cliente ",
        "siteUrl":"http://127.0.0.1:50001/site/","masterEmail":"Dono@Local.Test","jwtSecretHint":1})";

    QTest::newRow("nada configurado") << QStringList{} << QByteArray() << QByteArray()
                                      << QStringList{"http://127.0.0.1:54321", "", "", ""};
    QTest::newRow("só o client.json do servidor")
        << QStringList{} << QByteArray() << cliente
        << QStringList{"http://127.0.0.1:50001", "k-cliente", "http://127.0.0.1:50001/site",
                       "dono@local.test"};
    // An empty siteUrl in the settings file still counts and clears the client.json value. An
    // empty environment variable, in the last row, does not.
    QTest::newRow("arquivo por cima do client.json")
        << QStringList{} << QByteArray(R"({"supabaseUrl":"https://p.example/","siteUrl":""})") << cliente
        << QStringList{"https://p.example", "k-cliente", "", "dono@local.test"};
    QTest::newRow("ambiente por cima de tudo")
        << QStringList{"TARVELA_SUPABASE_URL=https://env.example:8443/x",
                       "TARVELA_SUPABASE_ANON_KEY=k-env", "TARVELA_SITE_URL=https://s.example//",
                       "TARVELA_MASTER_EMAIL= Chefe@Env.Test"}
        << QByteArray(R"({"supabaseUrl":"https://p.example","masterEmail":"x@y.z"})") << cliente
        << QStringList{"https://env.example:8443", "k-env", "https://s.example", " chefe@env.test"};
    QTest::newRow("variável vazia não conta")
        << QStringList{"TARVELA_SUPABASE_URL="} << QByteArray(R"({"supabaseUrl":"https://p.example"})")
        << QByteArray() << QStringList{"https://p.example", "", "", ""};
}

void TstConfiguracao::fontes()
{
    QFETCH(QStringList, ambiente);
    QFETCH(QByteArray, configuracao);
    QFETCH(QByteArray, cliente);
    QFETCH(QStringList, esperado);

    QVERIFY(_pasta.isValid());
    const QString tag = QString::fromUtf8(QTest::currentDataTag()).replace(' ', '_');
    // An empty content writes no file but still returns the path. ler must then treat a missing
    // file as absent rather than as an error, as "nada configurado" expects.
    auto escrever = [&](const QString &nome, const QByteArray &conteudo) {
        const QString caminho = _pasta.filePath(tag + nome);
        if (!conteudo.isEmpty()) {
            QFile f(caminho);
            // qFatal ends the whole test binary, not just this row.
            if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size())
                qFatal("não foi possível escrever %s", qPrintable(caminho));
        }
        return caminho;
    };

    Configuracao::Fontes fontes;
    for (const QString &par : ambiente)
        fontes.ambiente.insert(par.section('=', 0, 0), par.section('=', 1));
    fontes.arquivoConfiguracao = escrever("-tarvela.json", configuracao);
    fontes.arquivoCliente = escrever("-client.json", cliente);

    const Configuracao::Valores v = Configuracao::ler(fontes);
    QCOMPARE(v.supabaseUrl, esperado[0]);
    QCOMPARE(v.supabaseAnonKey, esperado[1]);
    QCOMPARE(v.siteUrl, esperado[2]);
    QCOMPARE(v.emailMaster, esperado[3]);
}

void TstConfiguracao::arquivoInvalido_data()
{
    QTest::addColumn<QByteArray>("conteudo");
    QTest::addColumn<QString>("trecho");

    QTest::newRow("não é JSON") << QByteArray("supabaseUrl=https://x") << "não é um objeto JSON válido";
    QTest::newRow("lista") << QByteArray("[]") << "não é um objeto JSON válido";
    QTest::newRow("chave mal escrita") << QByteArray(R"({"supabaseURL":"https://x"})")
                                       << "tem a chave desconhecida \"supabaseURL\"";
    QTest::newRow("valor não texto") << QByteArray(R"({"siteUrl":null})")
                                     << "a chave \"siteUrl\" deve ser um texto";
}

void TstConfiguracao::arquivoInvalido()
{
    QFETCH(QByteArray, conteudo);
    QFETCH(QString, trecho);

    // The file name comes from the data tag, so each row gets its own file.
    const QString caminho = _pasta.filePath(QString::fromUtf8(QTest::currentDataTag()).replace(' ', '_'));
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
    f.close();

    Configuracao::Fontes fontes;
    fontes.arquivoConfiguracao = caminho;
    // ler must throw ErroConfiguracao. If it returns normally, QFAIL ends the row.
    try {
        Configuracao::ler(fontes);
        QFAIL("deveria ter recusado o arquivo");
    } catch (const ErroConfiguracao &erro) {
        QVERIFY2(erro.mensagem().contains(trecho), qPrintable(erro.mensagem()));
        // The message has to name the file as well as the problem.
        QVERIFY(erro.mensagem().contains(caminho));
    }
}

QTEST_GUILESS_MAIN(TstConfiguracao)
#include "tst_configuracao.moc"
