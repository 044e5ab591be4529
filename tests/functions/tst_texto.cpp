/*
 * Tests HTML escaping, date formatting in a chosen time zone, and the invitation pages built by
 * pagina_convite. A fixed invitation whose fields hold tags, quotes, an ampersand and apostrophes
 * is passed to the page builders. The assertions then check that each value appears only in
 * escaped form. pergunta takes the form target and token, the highlighted answer and the zone.
 * resultado takes a flag that switches between the confirmation text and the already-answered
 * text.
 */
#include "functions/pagina_convite.h"
#include "functions/texto.h"

#include <QRegularExpression>
#include <QTest>

// HTML escaping and the answer page: every value a professional or an administrator typed is
// shown as text, never as markup.
class TstTexto : public QObject
{
    Q_OBJECT
private:
    // The zone used by every date check. The invitation's times are in UTC, so pages show them
    // three hours earlier.
    const QTimeZone sp{"America/Sao_Paulo"};

    pagina_convite::Convite convite() const
    {
        pagina_convite::Convite c;
        c.profissional = QStringLiteral("Ana <b>Lima</b>");
        c.evento = QStringLiteral("Festa \"<script>alert(1)</script>\"");
        // The invitation runs from 22:00Z to 02:30Z the next day, which São Paulo shows as 19:00
        // to 23:30 on the same evening.
        c.inicio = QDateTime(QDate(2025, 6, 14), QTime(22, 0), Qt::UTC);
        c.termino = QDateTime(QDate(2025, 6, 15), QTime(2, 30), Qt::UTC);
        c.local = QStringLiteral("Bar & Cia");
        c.endereco = QStringLiteral("Rua 'A', 1");
        c.categoria = QStringLiteral("Garçom");
        c.status = QStringLiteral("enviado");
        return c;
    }

private slots:
    void html_data()
    {
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("plain") << QStringLiteral("São Paulo") << QStringLiteral("São Paulo");
        QTest::newRow("markup") << QStringLiteral("<a href=\"x\">") << QStringLiteral("&lt;a href=&quot;x&quot;&gt;");
        // Text that already looks like an entity is escaped again, so the page shows the literal
        // characters &lt;.
        QTest::newRow("ampersand first") << QStringLiteral("&lt;") << QStringLiteral("&amp;lt;");
        // Apostrophes become &#39;, so the text stays inert inside attribute values in either kind
        // of quotes.
        QTest::newRow("apostrophe") << QStringLiteral("D'Ávila") << QStringLiteral("D&#39;Ávila");
    }
    void html()
    {
        QFETCH(QString, entrada);
        QFETCH(QString, esperado);
        QCOMPARE(texto::html(entrada), esperado);
    }

    void dataHoraNoFuso()
    {
        const QDateTime utc(QDate(2025, 6, 14), QTime(22, 0), Qt::UTC);
        // The same instant in two zones: 19:00 in São Paulo and 23:00 in Lisbon, which is on
        // summer time (UTC+1). The weekday is abbreviated in Portuguese.
        QCOMPARE(texto::dataHora(utc, sp), QStringLiteral("sáb., 14/06/2025 às 19:00"));
        QCOMPARE(texto::dataHora(utc, QTimeZone("Europe/Lisbon")), QStringLiteral("sáb., 14/06/2025 às 23:00"));
        // periodo joins two dataHora results with " até ".
        QCOMPARE(texto::periodo(utc, utc.addSecs(3600), sp),
                 QStringLiteral("sáb., 14/06/2025 às 19:00 até sáb., 14/06/2025 às 20:00"));
    }

    void paginaEscapaTudo()
    {
        // The form action and the token also contain quotes and angle brackets, to check that
        // attribute values are escaped like body text.
        const QString p = pagina_convite::pergunta(convite(), {QStringLiteral("/c/ab\"c"), QStringLiteral("tok\"en<")}, QStringLiteral("sim"), sp);
        QVERIFY(!p.contains(QLatin1String("<script>")));
        QVERIFY(!p.contains(QLatin1String("<b>Lima")));
        QVERIFY(p.contains(QLatin1String("Festa &quot;&lt;script&gt;alert(1)&lt;/script&gt;&quot;")));
        // Place and address are each escaped, then joined with " - ".
        QVERIFY(p.contains(QLatin1String("Bar &amp; Cia - Rua &#39;A&#39;, 1")));
        QVERIFY(p.contains(QLatin1String("action=\"/c/ab&quot;c\"")));
        QVERIFY(p.contains(QLatin1String("name=\"t\" value=\"tok&quot;en&lt;\"")));
        // In sp the end time of 02:30Z on the next day reads as 23:30 on the same evening.
        QVERIFY(p.contains(QStringLiteral("sáb., 14/06/2025 às 19:00 até sáb., 14/06/2025 às 23:30")));
        QVERIFY(p.contains(QLatin1String("name=\"viewport\"")));
    }

    void paginaPergunta()
    {
        // The answer the link carried is the highlighted button; both answers can be sent.
        const QRegularExpression principal(QStringLiteral("<button[^>]*value=\"(\\w+)\" class=\"principal\">"));
        // An empty token leaves out the hidden t field entirely. An answer of nao highlights the
        // Não posso button.
        const QString nao = pagina_convite::pergunta(convite(), {QStringLiteral("/x"), {}}, QStringLiteral("nao"), sp);
        QCOMPARE(principal.match(nao).captured(1), QStringLiteral("nao"));
        QVERIFY(nao.contains(QLatin1String(">Sim</button>")));
        QVERIFY(nao.contains(QStringLiteral(">Não posso</button>")));
        QVERIFY(!nao.contains(QLatin1String("name=\"t\"")));
        QVERIFY(nao.contains(QLatin1String("method=\"post\"")));
        // With no answer given, sim is the highlighted default.
        const QString sim = pagina_convite::pergunta(convite(), {QStringLiteral("/x"), {}}, {}, sp);
        QCOMPARE(principal.match(sim).captured(1), QStringLiteral("sim"));
    }

    void paginaResultado()
    {
        auto c = convite();
        c.status = QStringLiteral("confirmado");
        QVERIFY(pagina_convite::resultado(c, true, sp).contains(QStringLiteral("Presença confirmada!")));
        // A false flag gives the already-answered page, which has no form. The stored status
        // decides which answer is shown.
        const QString ja = pagina_convite::resultado(c, false, sp);
        QVERIFY(ja.contains(QStringLiteral("Este convite já foi respondido")));
        QVERIFY(ja.contains(QStringLiteral("A resposta é definitiva")));
        QVERIFY(!ja.contains(QLatin1String("<form")));
        c.status = QStringLiteral("recusado");
        // recusado is shown with the Não posso label used on the button.
        QVERIFY(pagina_convite::resultado(c, false, sp).contains(QStringLiteral(">Não posso</strong>")));
    }
};

QTEST_APPLESS_MAIN(TstTexto)
#include "tst_texto.moc"
