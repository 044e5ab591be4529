// The team PDF as a reader sees it: poppler's pdftotext and pdfinfo read the document back.

#include "services/pdf_profissionais.h"

#include "formatos.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One word from pdftotext -bbox. The page counts from 1, and the box is in points with y growing
// down from the top of the page.
struct Palavra
{
    int pagina;
    double xMin, yMin, xMax, yMax;
    QString texto;
};

// One generated document, read back by poppler.
struct Lido
{
    QString info;                // pdfinfo
    QStringList paginas;         // pdftotext -layout, one text per page
    QList<QSizeF> tamanhos;      // page sizes in points
    QList<Palavra> palavras;     // pdftotext -bbox, words with their boxes
    QImage primeira;             // pdftoppm at 72 dpi: one pixel per point
};

// Returns the tool's standard output. A run longer than 60 s or a non-zero exit code stops the
// whole test run with qFatal, since no check can go on without that output.
QString executar(const QString &programa, const QStringList &argumentos)
{
    QProcess processo;
    processo.start(programa, argumentos);
    if (!processo.waitForFinished(60000) || processo.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(programa), processo.readAllStandardError().constData());
    return QString::fromUtf8(processo.readAllStandardOutput());
}

// With `imagem`, also a picture of the first page.
Lido ler(const QByteArray &pdf, bool imagem = false)
{
    // The folder and its files are deleted when ler returns, so everything, including the page
    // image, is loaded into Lido first.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("equipe.pdf"));
    QFile f(arquivo);
    // A short write is fatal, since the tools would otherwise read a cut-off document.
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
        qFatal("cannot write %s", qPrintable(arquivo));
    f.close();

    Lido lido;
    lido.info = executar(QStringLiteral("pdfinfo"), {arquivo});
    // pdftotext writes to standard output ("-") and separates pages with a form feed.
    lido.paginas = executar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo,
                                                          QStringLiteral("-")})
                       .split(QLatin1Char('\f'));
    // A form feed follows the last page, which leaves an empty piece at the end that is not a
    // page.
    if (lido.paginas.last().trimmed().isEmpty())
        lido.paginas.removeLast();

    if (imagem) {
        // At 72 dpi one pixel is one point, so word boxes index the image directly. Only page 1 is
        // rendered, and -singlefile names the file pagina.png with no page suffix.
        executar(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                  QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                  QStringLiteral("-singlefile"), arquivo, pasta.filePath(QStringLiteral("pagina"))});
        lido.primeira.load(pasta.filePath(QStringLiteral("pagina.png")));
    }

    const QString bbox =
        executar(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), arquivo, QStringLiteral("-")});
    // Static, so the patterns are compiled once for all calls.
    static const QRegularExpression pagina(
        QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    static const QRegularExpression palavra(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    // Splitting at </page> gives one piece per page. The piece after the last page has no <page>
    // tag and is skipped.
    for (const QString &trecho : bbox.split(QStringLiteral("</page>"))) {
        const auto m = pagina.match(trecho);
        if (!m.hasMatch())
            continue;
        // The size is added before the page's words, so tamanhos.size() is the 1-based page number
        // given to each word.
        lido.tamanhos.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
        for (auto it = palavra.globalMatch(trecho); it.hasNext();) {
            const auto w = it.next();
            QString texto = w.captured(5);
            // Words arrive XML-escaped. &amp; is replaced last, so "&amp;lt;" ends as "&lt;"
            // rather than "<".
            texto.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            // Each word takes its page number from the sizes read so far, then its four
            // coordinates and its unescaped text.
            lido.palavras.append({int(lido.tamanhos.size()), w.captured(1).toDouble(),
                                  w.captured(2).toDouble(), w.captured(3).toDouble(),
                                  w.captured(4).toDouble(), texto});
        }
    }
    return lido;
}

QString campoInfo(const Lido &lido, const QString &chave)
{
    // pdfinfo prints "Key:   value" lines, and MultilineOption anchors ^ and $ at each line. A
    // missing key gives an empty string.
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(chave),
                                QRegularExpression::MultilineOption);
    return re.match(lido.info).captured(1).trimmed();
}

Evento festa(const QString &nome = QStringLiteral("Festa de São João"))
{
    // The event runs from 19:00 to 02:30 the next day, has 12 professionals, and has an address
    // besides the place. Only the name changes between tests.
    return Evento(QStringLiteral("e1"), nome, QStringLiteral("Salão Paroquial"),
                  QDateTime(QDate(2025, 6, 14), QTime(19, 0)),
                  QDateTime(QDate(2025, 6, 15), QTime(2, 30)), 12, std::nullopt, std::nullopt,
                  QStringLiteral("Rua das Flores, 100 - Centro"));
}

EntradaFicha entrada(const QString &nome, const std::optional<QString> &categoria = {},
                     const std::optional<QString> &endereco = {})
{
    // Every entry shares the same documents, birth date, plate, phone and e-mail. Only the name,
    // category and address vary, so rows are told apart by name.
    return {categoria,
            Profissional(QStringLiteral("p-") + nome, nome, QStringLiteral("12345678901"),
                         QStringLiteral("12.345.678-9"), QDate(1990, 5, 7), endereco,
                         QStringLiteral("abc1d23"), QStringLiteral("(11) 98765-4321"),
                         QStringLiteral("ana@exemplo.com.br"))};
}

QList<CampoFicha> todos() { return {todosCamposFicha.begin(), todosCamposFicha.end()}; }

// The text of a page with every run of blanks reduced to one.
QString simples(const QString &texto) { return texto.simplified(); }

// Words of one page in reading order, for checking that a text comes back whole.
QString juntar(const QList<Palavra> &palavras)
{
    // Words are joined without separators, so expected texts must drop their spaces before
    // comparing.
    QStringList textos;
    for (const Palavra &p : palavras)
        textos.append(p.texto);
    return textos.join(QString());
}

} // namespace

class TestPdfProfissionais : public QObject
{
    Q_OBJECT

private slots:
    void formatarCpf_data()
    {
        QTest::addColumn<std::optional<QString>>("cpf");
        QTest::addColumn<QString>("esperado");
        // Eleven digits are grouped 3.3.3-2. Dots, dashes and spaces in the input are ignored when
        // counting them.
        QTest::newRow("onze dígitos") << std::optional<QString>(QStringLiteral("12345678901"))
                                      << QStringLiteral("123.456.789-01");
        QTest::newRow("já formatado") << std::optional<QString>(QStringLiteral("123.456.789-01"))
                                      << QStringLiteral("123.456.789-01");
        QTest::newRow("com espaços") << std::optional<QString>(QStringLiteral(" 123 456 789 01 "))
                                     << QStringLiteral("123.456.789-01");
        // Ten or twelve digits come back exactly as given, punctuation included.
        QTest::newRow("dez dígitos fica como está")
            << std::optional<QString>(QStringLiteral("123.456.789-0"))
            << QStringLiteral("123.456.789-0");
        QTest::newRow("doze dígitos fica como está")
            << std::optional<QString>(QStringLiteral("123456789012")) << QStringLiteral("123456789012");
        // An empty value and an absent one both give the empty string.
        QTest::newRow("vazio") << std::optional<QString>(QString()) << QString();
        QTest::newRow("ausente") << std::optional<QString>() << QString();
    }
    void formatarCpf()
    {
        QFETCH(std::optional<QString>, cpf);
        QFETCH(QString, esperado);
        QCOMPARE(::formatarCpf(cpf), esperado);
    }

    void nomeArquivoPdf_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("esperado");
        // The name is lower-cased, and each run of characters outside a-z and 0-9 becomes one
        // hyphen, so an accented letter splits a word: "São" becomes "s-o".
        QTest::newRow("acentos separam") << QStringLiteral("Festa de São João")
                                         << QStringLiteral("equipe-festa-de-s-o-jo-o.pdf");
        QTest::newRow("maiúsculas e números") << QStringLiteral("Show 2025 ARENA")
                                              << QStringLiteral("equipe-show-2025-arena.pdf");
        // Separators at both ends are dropped, and repeated ones collapse into one hyphen.
        QTest::newRow("símbolos nas pontas e repetidos")
            << QStringLiteral("  --Casamento!!  Ana & Bia--  ")
            << QStringLiteral("equipe-casamento-ana-bia.pdf");
        QTest::newRow("só acentos") << QStringLiteral("Ação É Çã 9") << QStringLiteral("equipe-a-o-9.pdf");
        // When nothing usable is left, "evento" is used, and an empty name gives the same result.
        QTest::newRow("nada aproveitável") << QStringLiteral("ÉÇÃ ### ôô") << QStringLiteral("equipe-evento.pdf");
        QTest::newRow("vazio") << QString() << QStringLiteral("equipe-evento.pdf");
    }
    void nomeArquivoPdf()
    {
        QFETCH(QString, nome);
        QFETCH(QString, esperado);
        QCOMPARE(::nomeArquivoPdf(nome), esperado);
    }

    void valorCampo_data()
    {
        QTest::addColumn<int>("campo");
        QTest::addColumn<QString>("rotulo");
        QTest::addColumn<QString>("cheio");
        // Each field has a label and a value as shown; the birth date appears as dd/MM/yyyy and
        // the CPF grouped.
        QTest::newRow("categoria") << int(CampoFicha::categoria) << QStringLiteral("Categoria")
                                   << QStringLiteral("Garçom");
        QTest::newRow("cpf") << int(CampoFicha::cpf) << QStringLiteral("CPF")
                             << QStringLiteral("123.456.789-01");
        QTest::newRow("rg") << int(CampoFicha::rg) << QStringLiteral("RG") << QStringLiteral("12.345.678-9");
        QTest::newRow("nascimento") << int(CampoFicha::nascimento) << QStringLiteral("Nascimento")
                                    << QStringLiteral("07/05/1990");
        QTest::newRow("telefone") << int(CampoFicha::telefone) << QStringLiteral("Telefone")
                                  << QStringLiteral("(11) 98765-4321");
        QTest::newRow("email") << int(CampoFicha::email) << QStringLiteral("E-mail")
                               << QStringLiteral("ana@exemplo.com.br");
        QTest::newRow("endereco") << int(CampoFicha::endereco) << QStringLiteral("Endereço")
                                  << QStringLiteral("Rua A, 1");
        QTest::newRow("placa") << int(CampoFicha::placa) << QStringLiteral("Placa do veículo")
                               << QStringLiteral("abc1d23");
    }
    void valorCampo()
    {
        QFETCH(int, campo);
        QFETCH(QString, rotulo);
        QFETCH(QString, cheio);
        // The field travels through the data table as an int and is turned back into the enum
        // here.
        const auto c = CampoFicha(campo);
        QCOMPARE(::rotulo(c), rotulo);
        QCOMPARE(::valorCampo(c, entrada(QStringLiteral("Ana"), QStringLiteral("Garçom"),
                                         QStringLiteral("Rua A, 1"))),
                 cheio);
        // Every field of a bare record is empty, never "null" or a made-up value.
        const EntradaFicha vazia{std::nullopt, Profissional(std::nullopt, QStringLiteral("Ana"))};
        // The bare record has no id, only a name, and every field must give an empty string.
        QCOMPARE(::valorCampo(c, vazia), QString());
    }

    void orientacao_data()
    {
        QTest::addColumn<QList<CampoFicha>>("campos");
        QTest::addColumn<bool>("paisagem");
        using C = CampoFicha;
        // Up to four fields without an address keep the page portrait. A fifth field, or an
        // address column on its own, turns it landscape.
        QTest::newRow("nenhum campo") << QList<C>{} << false;
        QTest::newRow("quatro campos sem endereço")
            << QList<C>{C::categoria, C::cpf, C::rg, C::nascimento} << false;
        QTest::newRow("cinco campos") << QList<C>{C::categoria, C::cpf, C::rg, C::nascimento, C::telefone}
                                      << true;
        QTest::newRow("só endereço") << QList<C>{C::endereco} << true;
        QTest::newRow("endereço e mais um") << QList<C>{C::cpf, C::endereco} << true;
        QTest::newRow("todos") << todos() << true;
    }
    void orientacao()
    {
        QFETCH(QList<CampoFicha>, campos);
        QFETCH(bool, paisagem);
        const Lido lido = ler(gerarPdfEquipe(campos, festa(), {entrada(QStringLiteral("Ana"))}));
        QCOMPARE(lido.tamanhos.size(), 1);
        // A4 in points. The 0.01 tolerance covers rounding in pdftotext's page size.
        const QSizeF a4 = paisagem ? QSizeF(841.89, 595.28) : QSizeF(595.28, 841.89);
        QVERIFY2(qAbs(lido.tamanhos[0].width() - a4.width()) < 0.01
                     && qAbs(lido.tamanhos[0].height() - a4.height()) < 0.01,
                 qPrintable(campoInfo(lido, QStringLiteral("Page size"))));
    }

    void metadadosECabecalho()
    {
        // The title has accents and an em dash, to check that the metadata keep non-ASCII text.
        const Lido lido = ler(gerarPdfEquipe({CampoFicha::categoria}, festa(QStringLiteral("Festa de São João — Ação")),
                                             {entrada(QStringLiteral("Conceição Araújo"), QStringLiteral("Garçom"))}));
        QCOMPARE(campoInfo(lido, QStringLiteral("Title")), QStringLiteral("Equipe - Festa de São João — Ação"));
        QCOMPARE(campoInfo(lido, QStringLiteral("Author")), QStringLiteral("Tarvela"));
        // Only the year is checked, so the test does not depend on the hour it runs.
        const QString criado = campoInfo(lido, QStringLiteral("CreationDate"));
        QVERIFY2(criado.contains(QString::number(QDate::currentDate().year())), qPrintable(criado));

        // Blank runs collapse, so the column spacing from -layout does not matter.
        const QString pagina = simples(lido.paginas.value(0));
        // Only the first ten characters of the generation stamp, its date, are expected, so a
        // minute passing during the test does not matter.
        const QStringList emOrdem = {
            QStringLiteral("Festa de São João — Ação"),
            QStringLiteral("14/06/2025 19:00 até 15/06/2025 02:30"),
            QStringLiteral("Salão Paroquial - Rua das Flores, 100 - Centro"),
            QStringLiteral("Profissionais (1)"),
            QStringLiteral("Nome Categoria"),
            QStringLiteral("Conceição Araújo Garçom"),
            QStringLiteral("Gerado em ") + Formatos::dataHora(QDateTime::currentDateTime()).left(10),
            QStringLiteral("Página 1 de 1"),
        };
        // Each text is searched from the end of the one before, so the loop also proves their
        // order.
        qsizetype desde = 0;
        for (const QString &texto : emOrdem) {
            const qsizetype onde = pagina.indexOf(texto, desde);
            QVERIFY2(onde >= 0, qPrintable(texto + QStringLiteral(" | em: ") + pagina));
            desde = onde + texto.size();
        }
    }

    void linhaDoLocal_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<std::optional<QString>>("endereco");
        QTest::addColumn<QString>("linha");
        QTest::newRow("só local") << QStringLiteral("Arena") << std::optional<QString>() << QStringLiteral("Arena");
        // An address of blanks counts as absent. With a blank place the address is used alone, and
        // with neither the place line is left out.
        QTest::newRow("endereço em branco")
            << QStringLiteral("Arena") << std::optional<QString>(QStringLiteral("   ")) << QStringLiteral("Arena");
        QTest::newRow("só endereço") << QStringLiteral("  ") << std::optional<QString>(QStringLiteral("Rua B"))
                                     << QStringLiteral("Rua B");
        // With neither a place nor an address, the line after the dates is the section title.
        QTest::newRow("nenhum") << QString() << std::optional<QString>() << QString();
    }
    void linhaDoLocal()
    {
        QFETCH(QString, local);
        QFETCH(std::optional<QString>, endereco);
        QFETCH(QString, linha);
        // The dates are plain local values, and the period line is found by its start text.
        const Evento evento(QStringLiteral("e"), QStringLiteral("Gala"), local,
                            QDateTime(QDate(2025, 1, 2), QTime(8, 0)),
                            QDateTime(QDate(2025, 1, 2), QTime(9, 0)), 1, std::nullopt,
                            std::nullopt, endereco);
        // No fields, so the table has only the name column.
        const Lido lido = ler(gerarPdfEquipe({}, evento, {entrada(QStringLiteral("Ana"))}));
        const QStringList linhas = lido.paginas.value(0).split(QLatin1Char('\n'));
        const qsizetype periodo = linhas.indexOf(QRegularExpression(QStringLiteral("\\s*02/01/2025 08:00.*")));
        QVERIFY(periodo >= 0);
        // The line under the dates is the place line, or straight the section title.
        QString seguinte;
        // Blank lines that -layout leaves between header lines are skipped until text is found.
        for (qsizetype i = periodo + 1; i < linhas.size() && seguinte.isEmpty(); ++i)
            seguinte = simples(linhas[i]);
        QCOMPARE(seguinte, linha.isEmpty() ? QStringLiteral("Profissionais (1)") : linha);
    }

    // A team that needs several pages: the header, the heading row and "Página N de M" are on
    // every page, and the rows come in the given order, each once.
    void equipeLonga()
    {
        // 150 rows with zero-padded three-digit numbers, so the row pattern captures each row's
        // position.
        QList<EntradaFicha> entradas;
        for (int i = 1; i <= 150; ++i)
            entradas.append(entrada(QStringLiteral("Profissional %1 Conceição").arg(i, 3, 10, QLatin1Char('0')),
                                    QStringLiteral("Garçom")));
        const Lido lido = ler(gerarPdfEquipe({CampoFicha::categoria, CampoFicha::cpf}, festa(), entradas));
        const qsizetype total = lido.paginas.size();
        // 150 rows need at least three pages.
        QVERIFY2(total >= 3, qPrintable(QString::number(total)));
        // pdfinfo's page count must match the pages that pdftotext separated.
        QCOMPARE(campoInfo(lido, QStringLiteral("Pages")), QString::number(total));

        int proximo = 1;
        // One row is the name, the category and the grouped CPF on one line of the layout text.
        static const QRegularExpression linha(QStringLiteral("Profissional (\\d{3}) Conceição +Garçom +123\\.456\\.789-01"));
        for (qsizetype p = 0; p < total; ++p) {
            const QString pagina = lido.paginas[p];
            const QString s = simples(pagina);
            // The event header of title, period and place line opens every page.
            QVERIFY2(s.startsWith(QStringLiteral("Festa de São João 14/06/2025 19:00 até 15/06/2025 02:30 "
                                                 "Salão Paroquial - Rua das Flores, 100 - Centro")),
                     qPrintable(s.left(200)));
            QVERIFY(s.contains(QStringLiteral("Nome Categoria CPF")));
            QVERIFY(s.endsWith(QStringLiteral("Página %1 de %2").arg(p + 1).arg(total)));
            // The section title with its count appears on the first page only.
            QCOMPARE(s.count(QStringLiteral("Profissionais (150)")), p == 0 ? 1 : 0);
            // The heading row comes before the first row of the page.
            QVERIFY(s.indexOf(QStringLiteral("Nome Categoria CPF")) < s.indexOf(QStringLiteral("Profissional ")));
            // Rows are checked in order across pages, so a repeated or skipped row breaks the
            // sequence at once.
            for (auto it = linha.globalMatch(pagina); it.hasNext();)
                QCOMPARE(it.next().captured(1).toInt(), proximo++);
        }
        // Exactly 150 rows were read, so the counter stops at 151.
        QCOMPARE(proximo, 151);
    }

    // Texts the standard fonts can show come back as typed (composed or not); others become a
    // visible "?" and never break the document.
    void caracteres_data()
    {
        // The name serves as the event title and as the only professional, so it opens the page
        // and also sits between the Nome heading and the footer.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("lido");
        QTest::newRow("acentos") << QStringLiteral("Conceição Ávila Müller Ñandú")
                                 << QStringLiteral("Conceição Ávila Müller Ñandú");
        // Combining marks come back as the composed letters: 'e' plus an acute accent reads as
        // "é".
        QTest::newRow("acento combinado") << QStringLiteral("Jose\u0301 Ac\u0327a\u0303o")
                                          << QStringLiteral("José Ação");
        // Typographic quotes, en and em dashes, Œ and the euro sign come back unchanged.
        QTest::newRow("aspas, travessão e euro") << QStringLiteral("“Zé” – Œuvre — 5 €")
                                                 << QStringLiteral("“Zé” – Œuvre — 5 €");
        // An emoji with a skin-tone modifier gives a single "?", not one per code point.
        QTest::newRow("emoji") << QStringLiteral("Ana 👍🏽 Lima") << QStringLiteral("Ana ? Lima");
        // A joined family sequence also gives a single "?".
        QTest::newRow("emoji composto") << QStringLiteral("Família 👨‍👩‍👧 Souza")
                                        << QStringLiteral("Família ? Souza");
        // A heart with a variation selector gives one "?".
        QTest::newRow("emoji com seletor") << QStringLiteral("Bia ❤️") << QStringLiteral("Bia ?");
        // Each unsupported character gives one "?", even inside a word: Ł becomes "?".
        QTest::newRow("outras escritas") << QStringLiteral("李 Łukasz") << QStringLiteral("? ?ukasz");
        // Parentheses and the backslash are special in PDF literal strings, yet must read back as
        // typed.
        QTest::newRow("parênteses e barra invertida") << QStringLiteral("Ana (Bia) \\ Souza")
                                                      << QStringLiteral("Ana (Bia) \\ Souza");
        // A tab and a control character each read back as a word break, leaving single spaces
        // after simplification.
        QTest::newRow("controles") << QStringLiteral("Ana\tPaula\x01Souza") << QStringLiteral("Ana Paula Souza");
    }
    void caracteres()
    {
        QFETCH(QString, nome);
        QFETCH(QString, lido);
        const Lido pdf = ler(gerarPdfEquipe({}, festa(nome), {entrada(nome)}));
        const QString pagina = simples(pdf.paginas.value(0));
        QVERIFY2(pagina.startsWith(lido + QLatin1Char(' ')), qPrintable(pagina));
        // The name must sit between the Nome heading and the footer's "Gerado em", with nothing
        // else around it.
        QVERIFY2(pagina.contains(QStringLiteral("Nome ") + lido + QStringLiteral(" Gerado em")),
                 qPrintable(pagina));
    }

    // Long texts wrap inside their column: nothing is cut and nothing passes the margins, also a
    // single word longer than the whole width, and a cell taller than a page.
    void textosLongos_data()
    {
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<int>("paginasMinimas");
        // A long address repeated three times still fits on one page.
        QTest::newRow("frase longa")
            << QStringLiteral("Avenida das Nações Unidas, 12.901, Torre Norte, 25º andar, conjunto 2501, "
                              "Brooklin Paulista, São Paulo - SP, CEP 04578-910, referência: ao lado do shopping")
                   .repeated(3)
            << 1;
        // A 403-character word is wider than its column and must be broken inside the word.
        QTest::newRow("palavra sem espaços") << QStringLiteral("X").repeated(400) + QStringLiteral("FIM") << 1;
        // 600 repetitions of a 35-character piece make one cell taller than a page, so the
        // document needs at least two pages.
        QTest::newRow("célula maior que a página")
            << (QStringLiteral("Rua ") + QStringLiteral("Y").repeated(30) + QLatin1Char(' ')).repeated(600)
                   + QStringLiteral("FIM")
            << 2;
    }
    void textosLongos()
    {
        QFETCH(QString, endereco);
        QFETCH(int, paginasMinimas);
        // The long address is in the first row. The second row has a short one, so the end of the
        // address can be told apart.
        const QList<EntradaFicha> entradas = {
            entrada(QStringLiteral("Ana"), QStringLiteral("Garçom"), endereco),
            entrada(QStringLiteral("Zuleica"), QStringLiteral("Segurança"), QStringLiteral("Rua C")),
        };
        // All fields are used, so the page is landscape, 841.89 by 595.28 points.
        const Lido lido = ler(gerarPdfEquipe(todos(), festa(), entradas));
        QVERIFY(lido.paginas.size() >= paginasMinimas);
        // The right edge of the text area: the landscape width less a 28-point margin. The same
        // margin applies on the left, the top and the bottom.
        const double direita = 841.89 - 28;
        for (const Palavra &p : lido.palavras) {
            // The 0.5-point slack covers rounding in pdftotext's boxes.
            QVERIFY2(p.xMin >= 28 - 0.5 && p.xMax <= direita + 0.5,
                     qPrintable(QStringLiteral("%1 em %2..%3").arg(p.texto).arg(p.xMin).arg(p.xMax)));
            QVERIFY2(p.yMin >= 28 - 0.5 && p.yMax <= 595.28 - 28 + 0.5,
                     qPrintable(QStringLiteral("%1 em y %2..%3").arg(p.texto).arg(p.yMin).arg(p.yMax)));
        }
        // The address comes back whole: the words between the e-mail and the plate columns,
        // under each page's heading row, spell it, followed by the second row's address.
        double xEsquerda = 0;
        // The address column lies right of the e-mail column and left of the plate column. Its
        // bounds are the furthest the e-mail words reach to the right and the nearest the plate
        // words start.
        double xDireita = 1e9;
        QMap<int, double> baseCabecalho;
        for (const Palavra &p : lido.palavras) {
            if (p.texto == QStringLiteral("ana@exemplo.com.br"))
                xEsquerda = std::max(xEsquerda, p.xMax);
            if (p.texto == QStringLiteral("abc1d23"))
                xDireita = std::min(xDireita, p.xMin);
            // The first "Nome" on each page is the heading row. Its bottom marks where that page's
            // data begins.
            if (p.texto == QStringLiteral("Nome") && !baseCabecalho.contains(p.pagina))
                baseCabecalho[p.pagina] = p.yMax;
        }
        // The short columns beside the long one keep their texts whole.
        QVERIFY(xEsquerda > 0 && xDireita < 1e9);
        QList<Palavra> coluna;
        for (const Palavra &p : lido.palavras) {
            // Only words below the page's heading and above the footer band, which ends 12 points
            // over the bottom margin, count. A page without a heading falls back to 1e9, so none
            // of its words qualify.
            if (p.xMin > xEsquerda && p.xMax < xDireita && p.yMin > baseCabecalho.value(p.pagina, 1e9)
                && p.yMax < 595.28 - 28 - 12)
                coluna.append(p);
        }
        // Spaces are dropped because juntar joins words directly. The second row's "Rua C" follows
        // because rows keep their order.
        QString esperado = endereco + QStringLiteral("Rua C");
        esperado.remove(QLatin1Char(' '));
        QCOMPARE(juntar(coluna), esperado);
        // The second row comes after the long cell, on the last page.
        QVERIFY(simples(lido.paginas.last()).contains(QStringLiteral("Zuleica")));
    }

    // The heading row on the accent colour, every second data row light grey, the others
    // white, and grey lines between rows.
    void cores()
    {
        QList<EntradaFicha> entradas;
        // Four rows show the alternation and give three lines between them.
        for (int i = 1; i <= 4; ++i)
            entradas.append(entrada(QStringLiteral("Pessoa%1").arg(i), QStringLiteral("Garçom")));
        // true also renders page 1 as an image, one pixel per point.
        const Lido lido = ler(gerarPdfEquipe({CampoFicha::categoria}, festa(), entradas), true);
        QVERIFY(!lido.primeira.isNull());
        // Left of the text inside each row, where only the background shows.
        auto fundo = [&](const QString &palavra) {
            // Samples x = 30, two points inside the 28-point margin and left of the text, at the
            // vertical middle of the word's box.
            for (const Palavra &p : lido.palavras) {
                // Only page 1 was rendered, so only its words can be sampled.
                if (p.pagina == 1 && p.texto == palavra)
                    return lido.primeira.pixelColor(30, int((p.yMin + p.yMax) / 2)).name();
            }
            // A missing word returns a label instead of a colour, so the comparison fails and
            // names the word.
            return QStringLiteral("(sem %1)").arg(palavra);
        };
        // The heading row's fill colour.
        QCOMPARE(fundo(QStringLiteral("Categoria")), QStringLiteral("#f26a1b"));
        QCOMPARE(fundo(QStringLiteral("Pessoa1")), QStringLiteral("#ffffff"));
        QCOMPARE(fundo(QStringLiteral("Pessoa2")), QStringLiteral("#f5f5f5"));
        QCOMPARE(fundo(QStringLiteral("Pessoa3")), QStringLiteral("#ffffff"));
        QCOMPARE(fundo(QStringLiteral("Pessoa4")), QStringLiteral("#f5f5f5"));
        // Down the left edge of the table, between the first and the last row: something darker
        // than the backgrounds is a line between rows; outside the table, on the left margin,
        // there is no frame.
        int linhas = 0;
        // antes remembers whether the previous pixel was dark, so each dark run is counted once.
        bool antes = false;
        double topo = 0;
        double fundoTabela = 0;
        for (const Palavra &p : lido.palavras) {
            if (p.texto == QStringLiteral("Pessoa1"))
                topo = p.yMin;
            if (p.texto == QStringLiteral("Pessoa4"))
                fundoTabela = p.yMax;
        }
        // The scan runs at x = 100 from the top of the first row's text to the bottom of the last.
        // Lightness under 240 is darker than both white and the #f5f5f5 grey, whose lightness is
        // 245.
        for (int y = int(topo); y <= int(fundoTabela); ++y) {
            const bool escuro = lido.primeira.pixelColor(100, y).lightness() < 240;
            if (escuro && !antes)
                ++linhas;
            antes = escuro;
            // At x = 25, inside the left margin, every pixel must be white: no frame around the
            // table.
            QCOMPARE(lido.primeira.pixelColor(25, y).name(), QStringLiteral("#ffffff"));
        }
        // Four rows have three lines between them in that span.
        QCOMPARE(linhas, 3);
    }

    void semCampos()
    {
        // Without fields, the table has only the name column, so each row is one name on its own
        // line.
        const Lido lido = ler(gerarPdfEquipe({}, festa(), {entrada(QStringLiteral("Ana Lima")),
                                                           entrada(QStringLiteral("Bruno Reis"))}));
        const QStringList linhas = lido.paginas.value(0).split(QLatin1Char('\n'));
        QVERIFY(linhas.contains(QRegularExpression(QStringLiteral("^\\s*Nome\\s*$"))));
        QVERIFY(linhas.contains(QRegularExpression(QStringLiteral("^\\s*Ana Lima\\s*$"))));
        QVERIFY(linhas.contains(QRegularExpression(QStringLiteral("^\\s*Bruno Reis\\s*$"))));
        // The one column spans the full width: the heading is centred on the page.
        for (const Palavra &p : lido.palavras) {
            // The heading's middle must lie within 1 point of the page's middle, 297.64 points.
            if (p.texto == QStringLiteral("Nome"))
                QVERIFY2(qAbs((p.xMin + p.xMax) / 2 - 595.28 / 2) < 1, qPrintable(QString::number(p.xMin)));
        }
    }

    void semEntradas()
    {
        // Every field is asked for, but there are no entries.
        const Lido lido = ler(gerarPdfEquipe(todos(), festa(), {}));
        // An empty list still gives one page.
        QCOMPARE(lido.paginas.size(), 1);
        const QString s = simples(lido.paginas[0]);
        QVERIFY2(s.contains(QStringLiteral("Profissionais (0) Nenhum profissional na lista.")), qPrintable(s));
        // No "Nome": the table heading is left out entirely, and only the empty-list message
        // follows the section title.
        QVERIFY(!s.contains(QStringLiteral("Nome")));
        // The footer is still printed, closing the single page.
        QVERIFY(s.endsWith(QStringLiteral("Página 1 de 1")));
    }
};

QTEST_GUILESS_MAIN(TestPdfProfissionais)
#include "tst_pdf_profissionais.moc"
