/*
 * Checks the iCalendar helpers in ics, one slot each: text escaping, folding long lines at 75
 * octets, writing a time as a UTC stamp, and building a whole calendar from feed events. The
 * data-driven checks pair a _data table with a slot that fetches each row. The calendar check
 * unfolds the output before searching it, so its assertions hold wherever the folds happen to
 * fall.
 */
#include "functions/ics.h"

#include <QTest>
#include <QTimeZone>

class TstIcs : public QObject
{
    Q_OBJECT
private slots:
    void escapeText_data()
    {
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QByteArray>("esperado");
        QTest::newRow("plain") << QStringLiteral("Festa") << QByteArray("Festa");
        // Commas and semicolons separate values in iCalendar text, so each one gets a backslash in
        // front.
        QTest::newRow("comma semicolon") << QStringLiteral("a, b; c") << QByteArray("a\\, b\\; c");
        // Order matters here: if the comma were escaped first, doubling backslashes afterwards
        // would also double the backslash just added before it.
        QTest::newRow("backslash first") << QStringLiteral("C:\\x,y") << QByteArray("C:\\\\x\\,y");
        QTest::newRow("line feed") << QStringLiteral("l1\nl2") << QByteArray("l1\\nl2");
        // CR LF and a lone CR each count as one break, so this input yields exactly two \n
        // escapes, not three.
        QTest::newRow("crlf is one break") << QStringLiteral("l1\r\nl2\rl3") << QByteArray("l1\\nl2\\nl3");
        QTest::newRow("accents kept") << QStringLiteral("Praça São João") << QStringLiteral("Praça São João").toUtf8();
        // The U+0001 control character is removed rather than escaped.
        QTest::newRow("controls dropped") << QStringLiteral("a\x01" "b") << QByteArray("ab");
    }
    void escapeText()
    {
        QFETCH(QString, entrada);
        QFETCH(QByteArray, esperado);
        QCOMPARE(ics::escapeText(entrada), esperado);
    }

    void foldLine_data()
    {
        QTest::addColumn<QByteArray>("linha");
        QTest::newRow("short") << QByteArray("SUMMARY:Festa");
        // A 75-octet line may stay whole. One more octet forces a continuation line, and that
        // line's leading space counts toward its own 75.
        QTest::newRow("exactly 75") << QByteArray(75, 'x');
        QTest::newRow("76") << QByteArray(76, 'x');
        QTest::newRow("long ascii") << ("DESCRIPTION:" + QByteArray(400, 'a'));
        // ç and ã take two UTF-8 octets each, so a fold at a fixed offset could land inside a
        // character.
        QTest::newRow("two-byte letters") << ("SUMMARY:" + QStringLiteral("ção").repeated(60).toUtf8());
        // Each emoji is four octets, and 75 is not a multiple of four, so the fold point has to
        // back off to a character boundary.
        QTest::newRow("emoji") << ("SUMMARY:" + QStringLiteral("🎉").repeated(40).toUtf8());
    }
    // Every physical line fits in 75 octets, no UTF-8 sequence is cut, and unfolding gives the
    // original line back.
    void foldLine()
    {
        QFETCH(QByteArray, linha);
        const QByteArray dobrada = ics::foldLine(linha);
        QVERIFY(dobrada.endsWith("\r\n"));
        // Drops the final CRLF and splits on LF. Every piece except the last still ends in CR,
        // which is chopped off before measuring.
        const QList<QByteArray> fisicas = dobrada.chopped(2).split('\n');
        for (qsizetype i = 0; i < fisicas.size(); ++i) {
            QByteArray f = fisicas[i];
            if (f.endsWith('\r'))
                f.chop(1);
            QVERIFY2(f.size() <= 75, f.constData());
            // Decoding and re-encoding changes the bytes when a multibyte sequence is cut, because
            // Qt replaces broken bytes with U+FFFD.
            QVERIFY(QString::fromUtf8(f).toUtf8() == f);  // a valid UTF-8 piece on its own
            if (i > 0)
                QVERIFY(f.startsWith(' '));
        }
        QByteArray desdobrada = dobrada.chopped(2);
        // Unfolding removes each CRLF together with the single space after it. That space marks
        // the fold and is not content.
        desdobrada.replace("\r\n ", "");
        QCOMPARE(desdobrada, linha);
    }

    void utc()
    {
        const QDateTime local(QDate(2025, 3, 14), QTime(20, 0, 30), QTimeZone("America/Sao_Paulo"));
        // São Paulo is UTC−3 on this date, so 20:00:30 local time becomes 23:00:30Z.
        QCOMPARE(ics::utc(local), QByteArray("20250314T230030Z"));
    }

    void calendario()
    {
        ics::EventoFeed e;
        e.id = QStringLiteral("2f0c9a8e-1111-4222-8333-944445555666");
        e.nome = QStringLiteral("Casamento Silva, Souza");
        e.local = QStringLiteral("Espaço Jardim");
        e.localEndereco = QStringLiteral("Rua das Flores, 10");
        e.inicio = QDateTime(QDate(2025, 6, 14), QTime(19, 0), QTimeZone("America/Sao_Paulo"));
        // Five hours after 19:00 local time crosses UTC midnight: 22:00Z on the 14th to 03:00Z on
        // the 15th.
        e.termino = e.inicio.addSecs(5 * 3600);
        e.qtdProfissionais = 12;
        e.observacoes = QStringLiteral("Traje: preto;\nchegar 1h antes");
        // A copy with no notes and no address, to check that DESCRIPTION and LOCATION leave out
        // their separators when those parts are empty.
        ics::EventoFeed semNotas = e;
        semNotas.id = QStringLiteral("outro");
        semNotas.observacoes.clear();
        semNotas.localEndereco.clear();

        // The fixed creation time becomes the DTSTAMP value, which keeps the output deterministic.
        const QByteArray cal = ics::calendario({e, semNotas}, QStringLiteral("Tarvela"),
                                               QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC));
        QByteArray desdobrado = cal;
        desdobrado.replace("\r\n ", "");
        const QList<QByteArray> linhas = desdobrado.split('\n');
        // The last split piece is the empty text after the final LF. Every piece before it must
        // end in CR, so every break is CRLF.
        for (qsizetype i = 0; i + 1 < linhas.size(); ++i)
            QVERIFY2(linhas[i].endsWith('\r'), linhas[i].constData());
        QVERIFY(desdobrado.startsWith("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"));
        QVERIFY(desdobrado.endsWith("END:VCALENDAR\r\n"));
        QCOMPARE(desdobrado.count("BEGIN:VEVENT"), 2);
        QVERIFY(desdobrado.contains("UID:2f0c9a8e-1111-4222-8333-944445555666@tarvela\r\n"));
        QVERIFY(desdobrado.contains("DTSTAMP:20250102T030405Z\r\n"));
        QVERIFY(desdobrado.contains("DTSTART:20250614T220000Z\r\nDTEND:20250615T030000Z\r\n"));
        QVERIFY(desdobrado.contains("SUMMARY:Casamento Silva\\, Souza\r\n"));
        QVERIFY(desdobrado.contains(QStringLiteral("LOCATION:Espaço Jardim - Rua das Flores\\, 10\r\n").toUtf8()));
        // The staff count and the notes are joined by a blank line, escaped as \n\n, and the
        // semicolon inside the notes is escaped too.
        QVERIFY(desdobrado.contains(QStringLiteral("DESCRIPTION:Profissionais necessários: 12\\n\\nTraje: preto\\;\\nchegar 1h antes\r\n").toUtf8()));
        QVERIFY(desdobrado.contains(QStringLiteral("DESCRIPTION:Profissionais necessários: 12\r\n").toUtf8()));
        // With no address, the location is the venue name alone, with no trailing " - ".
        QVERIFY(desdobrado.contains(QStringLiteral("LOCATION:Espaço Jardim\r\n").toUtf8()));
    }
};

QTEST_APPLESS_MAIN(TstIcs)
#include "tst_ics.moc"
