/*
 * Tests email_convite. lerEndereco accepts or rejects address text, cabecalhoCodificado turns
 * non-ASCII header values into UTF-8 base64 encoded words, and compor builds the raw invitation
 * from Dados, a time zone, the current time and a message id. The local helpers ler and
 * decodificarPalavras parse that raw message back by unfolding headers, splitting the body on its
 * boundary and decoding each base64 part. This lets the checks compare readable text, not encoded
 * bytes. A fixed kAgora and dados() make the Date header and the shown times reproducible.
 */
#include "functions/email_convite.h"

#include <QRegularExpression>
#include <QTest>

using namespace email_convite;

namespace {

// Unfolded headers of a message, and its parts' decoded bodies.
struct Lida {
    // Keys are lowercased header names. value() returns the most recently inserted entry for a
    // name.
    QMultiMap<QByteArray, QByteArray> cabecalhos;
    QList<QPair<QByteArray, QByteArray>> partes;  // content type, decoded body
};

// Handles only the message layout these tests produce: headers up to the first blank line, one
// quoted boundary parameter, and base64 parts.
Lida ler(const QByteArray &bruta)
{
    Lida l;
    const qsizetype fim = bruta.indexOf("\r\n\r\n");
    QByteArray topo = bruta.left(fim);
    // Unfolds continuation lines. A CRLF followed by a blank joins the previous header, so a
    // folded Subject reads as one value.
    topo.replace("\r\n ", " ");
    for (const QByteArray &linha : topo.split('\n')) {
        // Splitting on LF leaves the CR, and trimming removes it.
        const QByteArray t = linha.trimmed();
        const qsizetype dp = t.indexOf(':');
        l.cabecalhos.insert(t.left(dp).toLower(), t.mid(dp + 1).trimmed());
    }
    const QByteArray tipo = l.cabecalhos.value("content-type");
    // Takes the text after the 10 characters of boundary=" and drops the closing quote.
    // boundary="abc" gives "--abc", and startsWith then also matches the closing "--abc--" line.
    const QByteArray fronteira = "--" + tipo.mid(tipo.indexOf("boundary=\"") + 10).chopped(1);
    QByteArray atual, tipoParte;
    bool corpo = false;
    for (const QByteArray &linha : bruta.mid(fim + 4).split('\n')) {
        const QByteArray t = linha.trimmed();
        // Every boundary line closes the part before it. The first boundary has no part type yet,
        // so nothing is stored, and the closing boundary stores the last part.
        if (t.startsWith(fronteira)) {
            if (!tipoParte.isEmpty())
                l.partes.append({tipoParte, QByteArray::fromBase64(atual)});
            atual.clear();
            tipoParte.clear();
            corpo = false;
        } else if (!corpo && t.isEmpty()) {
            corpo = true;
        } else if (!corpo && t.toLower().startsWith("content-type:")) {
            // 13 is the length of "content-type:".
            tipoParte = t.mid(13).trimmed();
        } else if (corpo) {
            // Wrapped base64 lines are joined without their CRs, so the whole part decodes as one
            // block.
            atual += t;
        }
    }
    return l;
}

// Concatenates the bytes of all encoded words before decoding UTF-8, so a multibyte character
// split across two words still decodes. Text outside encoded words, such as the address in To, is
// dropped.
QString decodificarPalavras(const QByteArray &valor)
{
    static const QRegularExpression palavra(QStringLiteral(R"(=\?UTF-8\?B\?([A-Za-z0-9+/=]+)\?=)"));
    QByteArray bytes;
    auto it = palavra.globalMatch(QString::fromLatin1(valor));
    while (it.hasNext())
        bytes += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(bytes);
}

// The event name holds <, & and >, so the HTML part must escape it. 22:00 UTC on 14 June is 19:00
// in São Paulo (UTC−3), and 03:00 UTC on 15 June is 00:00, as the plain text shows.
Dados dados()
{
    Dados d;
    d.remetente = {QStringLiteral("Eventos Tarvela"), QStringLiteral("eventos@tarvela.test")};
    d.destinatario = {QStringLiteral("João da Silva"), QStringLiteral("joao@exemplo.com.br")};
    d.evento = QStringLiteral("Casamento <Ana & Pedro>");
    d.inicio = QDateTime(QDate(2025, 6, 14), QTime(22, 0), Qt::UTC);
    d.termino = QDateTime(QDate(2025, 6, 15), QTime(3, 0), Qt::UTC);
    d.local = QStringLiteral("Espaço Jardim");
    d.endereco = QStringLiteral("Rua das Flores, 10");
    d.categoria = QStringLiteral("Garçom");
    d.linkSim = QStringLiteral("http://127.0.0.1:54321/functions/v1/responder-convite?t=abc&r=sim");
    d.linkNao = QStringLiteral("http://127.0.0.1:54321/functions/v1/responder-convite?t=abc&r=nao");
    return d;
}

// A fixed Sunday, which the Date header renders as "Sun, 01 Jun 2025 12:00:00 +0000".
const QDateTime kAgora(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);

} // namespace

class TstEmailConvite : public QObject
{
    Q_OBJECT
private slots:
    // Accepted forms are a bare address, Name <addr> and a quoted name containing a comma.
    // Rejected are a missing @, an inner blank, CR/LF anywhere, two @, an unclosed < and a control
    // character in the name.
    void lerEndereco_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("email");
        QTest::newRow("bare") << QStringLiteral("a@b.com") << true << QString() << QStringLiteral("a@b.com");
        QTest::newRow("named") << QStringLiteral("Eventos X <e@x.com.br>") << true << QStringLiteral("Eventos X") << QStringLiteral("e@x.com.br");
        QTest::newRow("quoted") << QStringLiteral("\"Ana, Eventos\" <a@b.co>") << true << QStringLiteral("Ana, Eventos") << QStringLiteral("a@b.co");
        QTest::newRow("no at") << QStringLiteral("ab.com") << false << QString() << QString();
        QTest::newRow("blank inside") << QStringLiteral("a b@c.com") << false << QString() << QString();
        QTest::newRow("crlf injection") << QStringLiteral("a@b.com\r\nBcc: x@y.z") << false << QString() << QString();
        QTest::newRow("two ats") << QStringLiteral("a@b@c.com") << false << QString() << QString();
        QTest::newRow("unclosed") << QStringLiteral("Ana <a@b.com") << false << QString() << QString();
        QTest::newRow("control in name") << QStringLiteral("An\na <a@b.com>") << false << QString() << QString();
    }
    void lerEndereco()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        const auto e = email_convite::lerEndereco(texto);
        QCOMPARE(e.has_value(), valido);
        if (valido) {
            QFETCH(QString, nome);
            QFETCH(QString, email);
            QCOMPARE(e->nome, nome);
            QCOMPARE(e->email, email);
        }
    }

    // Each folded line stays within 75 characters with no blank inside an encoded word, and
    // decoding restores the subject exactly, emoji included. Pure ASCII text comes back unencoded.
    void cabecalhoCodificado()
    {
        const QString assunto = QStringLiteral("Convite: Aniversário de 15 anos da Lívia - sáb., 14/06/2025 às 19:00 🎉 çãõ");
        const QByteArray c = email_convite::cabecalhoCodificado(assunto);
        for (const QByteArray &linha : c.split('\n')) {
            QVERIFY(linha.trimmed().size() <= 75);
            QVERIFY(!linha.trimmed().contains(' '));
        }
        QCOMPARE(decodificarPalavras(c), assunto);
        QCOMPARE(email_convite::cabecalhoCodificado(QStringLiteral("Plain")), QByteArray("Plain"));
    }

    // The non-ASCII recipient name is encoded, while the ASCII sender is only quoted. The subject
    // uses the event start in the given zone, and the plain part comes before the HTML part. In
    // the HTML the & in each link is escaped.
    void mensagemComDoisLinks()
    {
        const Mensagem m = compor(dados(), QTimeZone("America/Sao_Paulo"), kAgora, QStringLiteral("id-1"));
        const Lida l = ler(m.bruta);
        QCOMPARE(l.cabecalhos.value("to"), QByteArray("=?UTF-8?B?") + QStringLiteral("João da Silva").toUtf8().toBase64() + "?= <joao@exemplo.com.br>");
        QCOMPARE(l.cabecalhos.value("from"), QByteArray("\"Eventos Tarvela\" <eventos@tarvela.test>"));
        QCOMPARE(l.cabecalhos.value("date"), QByteArray("Sun, 01 Jun 2025 12:00:00 +0000"));
        QCOMPARE(l.cabecalhos.value("message-id"), QByteArray("<id-1@tarvela.test>"));
        QCOMPARE(decodificarPalavras(l.cabecalhos.value("subject")), QStringLiteral("Convite: Casamento <Ana & Pedro> - sáb., 14/06/2025 às 19:00"));
        QCOMPARE(l.partes.size(), 2);
        QCOMPARE(l.partes[0].first, QByteArray("text/plain; charset=UTF-8"));
        const QString texto = QString::fromUtf8(l.partes[0].second);
        QVERIFY(texto.startsWith(QStringLiteral("Olá, João da Silva!\r\n\r\n")));
        QVERIFY(texto.contains(QStringLiteral("Quando: sáb., 14/06/2025 às 19:00 até dom., 15/06/2025 às 00:00\r\n")));
        QVERIFY(texto.contains(QStringLiteral("Onde: Espaço Jardim - Rua das Flores, 10\r\n")));
        QVERIFY(texto.contains(QStringLiteral("Função: Garçom\r\n")));
        QVERIFY(texto.contains(QStringLiteral("Sim: ") + dados().linkSim + QStringLiteral("\r\n")));
        QVERIFY(texto.contains(QStringLiteral("Não posso: ") + dados().linkNao + QStringLiteral("\r\n")));
        QVERIFY(texto.contains(QStringLiteral("A resposta é definitiva.")));
        const QString html = QString::fromUtf8(l.partes[1].second);
        QCOMPARE(l.partes[1].first, QByteArray("text/html; charset=UTF-8"));
        QVERIFY(html.contains(QLatin1String("<strong>Casamento &lt;Ana &amp; Pedro&gt;</strong>")));
        QVERIFY(html.contains(QLatin1String("href=\"http://127.0.0.1:54321/functions/v1/responder-convite?t=abc&amp;r=nao\"")));
        // Every line of the raw message is short and CRLF-ended, as SMTP requires.
        QVERIFY(m.bruta.endsWith("\r\n"));
        // chopped(1) drops the final LF so the split leaves no empty trailing element. Each line,
        // counted with its CR, must fit in 78 bytes.
        for (const QByteArray &linha : m.bruta.chopped(1).split('\n')) {
            QVERIFY(linha.endsWith('\r'));
            QVERIFY2(linha.size() <= 78, linha.constData());
        }
    }

    // A short link replaces the Sim and Não posso links with a single "Responda aqui" line. An
    // empty categoria drops the Função line, and an empty endereco leaves Onde with only the place
    // name, without " - ".
    void mensagemComLinkCurtoSemCategoria()
    {
        Dados d = dados();
        d.linkCurto = QStringLiteral("http://127.0.0.1:54321/c/K7P2QX");
        d.categoria.clear();
        d.endereco.clear();
        const Lida l = ler(compor(d, QTimeZone("America/Sao_Paulo"), kAgora, QStringLiteral("id-2")).bruta);
        const QString texto = QString::fromUtf8(l.partes[0].second);
        QVERIFY(texto.contains(QStringLiteral("Responda aqui: http://127.0.0.1:54321/c/K7P2QX\r\n")));
        QVERIFY(!texto.contains(QStringLiteral("Sim: ")));
        QVERIFY(!texto.contains(QStringLiteral("Função")));
        QVERIFY(texto.contains(QStringLiteral("Onde: Espaço Jardim\r\n")));
    }

    // CR/LF inside the recipient name and the event name must not produce a Bcc header. This is
    // checked both on the parsed headers and on the raw bytes.
    void nomeComQuebraNaoCriaCabecalho()
    {
        Dados d = dados();
        d.destinatario.nome = QStringLiteral("Ana\r\nBcc: espiao@x.com");
        d.evento = QStringLiteral("Festa\r\nBcc: espiao@x.com");
        const QByteArray bruta = compor(d, QTimeZone("America/Sao_Paulo"), kAgora, QStringLiteral("id-3")).bruta;
        const Lida l = ler(bruta);
        QVERIFY(!l.cabecalhos.contains("bcc"));
        QVERIFY(!bruta.contains("\nBcc:"));
    }
};

// Creates no application object, since these cases build and parse only strings and bytes.
QTEST_APPLESS_MAIN(TstEmailConvite)
#include "tst_email_convite.moc"
