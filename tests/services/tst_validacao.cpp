// The checks of what users type: the CPF of the professional form and the amount of the
// payments screen.

#include "screens/pagamentos_screen.h"
#include "screens/profissionais_screen.h"

#include <QTest>

// Table-driven checks of cpfValido and lerValor: each *_data slot fills rows of input text and
// expected result, and the matching slot runs once per row and compares.
class TestValidacao : public QObject
{
    Q_OBJECT

private slots:
    void cpf_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");
        QTest::newRow("com pontuação") << QStringLiteral("123.456.789-09") << true;
        QTest::newRow("só dígitos") << QStringLiteral("12345678909") << true;
        // Spaces, dashes, slashes and dots between digits are all skipped, so only the eleven
        // digits count.
        QTest::newRow("pontuação em qualquer lugar") << QStringLiteral(" 1-2/3 456.78 90 9 ") << true;
        QTest::newRow("outro válido") << QStringLiteral("529.982.247-25") << true;
        // Weights 10 to 2 on 1,0,0,0,0,0,0,0,1 give 12; 120 mod 11 is 10, which must become digit
        // 0; the second digit then comes out as 8.
        QTest::newRow("primeiro dígito com resto 10") << QStringLiteral("100.000.001-08") << true;
        // Here the first digit is 1 (320 mod 11 = 1) and the second sum 45 gives 450 mod 11 = 10,
        // so the expected ending is 0.
        QTest::newRow("segundo dígito com resto 10") << QStringLiteral("100.000.028-10") << true;
        QTest::newRow("primeiro dígito errado") << QStringLiteral("123.456.789-19") << false;
        QTest::newRow("segundo dígito errado") << QStringLiteral("123.456.789-08") << false;
        QTest::newRow("resto 10 escrito como 10") << QStringLiteral("100.000.001-18") << false;
        // These digits pass the arithmetic (54 and 65 both give 1), so the row expects
        // repeated-digit numbers to be refused on their own.
        QTest::newRow("todos iguais") << QStringLiteral("111.111.111-11") << false;
        QTest::newRow("zeros") << QStringLiteral("000.000.000-00") << false;
        QTest::newRow("dez dígitos") << QStringLiteral("2345678909") << false;
        QTest::newRow("doze dígitos") << QStringLiteral("123456789090") << false;
        QTest::newRow("vazio") << QString() << false;
        QTest::newRow("letras") << QStringLiteral("abc.def.ghi-jk") << false;
        // Only ASCII digits count: digits of other scripts are ignored like punctuation.
        QTest::newRow("dígitos arábicos") << QStringLiteral("١٢٣٤٥٦٧٨٩٠٩") << false;
    }
    void cpf()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        QCOMPARE(cpfValido(texto), valido);
    }

    void valor_data()
    {
        QTest::addColumn<QString>("texto");
        // Empty optional means the text must be rejected; a value means it must parse to that
        // number.
        QTest::addColumn<std::optional<double>>("valor");
        auto v = [](double x) { return std::optional<double>(x); };
        const std::optional<double> nada;
        // With a comma present, dots are thousands separators and the comma is the decimal mark.
        QTest::newRow("moeda brasileira") << QStringLiteral("R$ 1.234,56") << v(1234.56);
        QTest::newRow("moeda com espaço rígido") << QStringLiteral("R$\u00A01.234,56") << v(1234.56);
        QTest::newRow("ponto decimal") << QStringLiteral("1234.5") << v(1234.5);
        // A lone dot with no comma is read as a decimal point, not as thousands.
        QTest::newRow("ponto sem vírgula é decimal") << QStringLiteral("1.234") << v(1.234);
        QTest::newRow("vírgula decimal") << QStringLiteral("10,5") << v(10.5);
        QTest::newRow("milhões") << QStringLiteral("1.234.567,89") << v(1234567.89);
        QTest::newRow("espaços por toda parte") << QStringLiteral("  R$ 1 234,5 ") << v(1234.5);
        QTest::newRow("zero") << QStringLiteral("0,00") << v(0);
        // Negative zero is accepted while "-10" is rejected; the signbit check below also requires
        // the result to be +0.
        QTest::newRow("menos zero é zero") << QStringLiteral("-0") << v(0);
        QTest::newRow("sinal de mais") << QStringLiteral("+5") << v(5);
        QTest::newRow("expoente") << QStringLiteral("1,5e2") << v(150);
        QTest::newRow("fração sem inteiro") << QStringLiteral(",5") << v(0.5);
        QTest::newRow("vazio") << QString() << nada;
        QTest::newRow("só brancos") << QStringLiteral(" \t ") << nada;
        QTest::newRow("só o símbolo") << QStringLiteral("R$") << nada;
        QTest::newRow("negativo") << QStringLiteral("-10") << nada;
        // The currency symbol is matched case-sensitively.
        QTest::newRow("r minúsculo") << QStringLiteral("r$ 10") << nada;
        QTest::newRow("várias vírgulas") << QStringLiteral("1,2,3") << nada;
        QTest::newRow("letras") << QStringLiteral("dez") << nada;
        // Non-finite results, whether spelled out or from overflow, must be rejected.
        QTest::newRow("infinito") << QStringLiteral("inf") << nada;
        QTest::newRow("expoente enorme") << QStringLiteral("1e999") << nada;
        QTest::newRow("hexadecimal") << QStringLiteral("0x10") << nada;
        QTest::newRow("dígitos arábicos") << QStringLiteral("١٠") << nada;
    }
    void valor()
    {
        QFETCH(QString, texto);
        QFETCH(std::optional<double>, valor);
        const std::optional<double> lido = lerValor(texto);
        // Comparing presence first also keeps the dereference below from touching an empty
        // optional.
        QCOMPARE(lido.has_value(), valor.has_value());
        if (valor) {
            // QCOMPARE on doubles uses a fuzzy comparison, so rounding from decimal text does not
            // fail the row.
            QCOMPARE(*lido, *valor);
            QVERIFY(!std::signbit(*lido));
        }
    }
};

QTEST_GUILESS_MAIN(TestValidacao)
#include "tst_validacao.moc"
