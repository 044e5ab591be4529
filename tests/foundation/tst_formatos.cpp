// pt_BR texts of dates, times and amounts, and the query encoding shared by every link.
#include "formatos.h"

#include <QTest>

#include <functional>

using Formato = std::function<QString(const QDateTime &)>;
// Registers the std::function type so it can be used as a QTest data column.
Q_DECLARE_METATYPE(Formato)

class TstFormatos : public QObject
{
    Q_OBJECT

private slots:
    void datas_data();
    void datas();
    void moeda_data();
    void moeda();
    void componente_data();
    void componente();
    void query_data();
    void query();
};

void TstFormatos::datas_data()
{
    QTest::addColumn<Formato>("formato");
    QTest::addColumn<QDateTime>("momento");
    QTest::addColumn<QString>("texto");

    // Built without a zone, so the expected text equals the wall time given here.
    const QDateTime sabado(QDate(2025, 6, 14), QTime(19, 0));
    const QDateTime manha(QDate(2025, 3, 7), QTime(8, 5));
    QTest::newRow("dia curto e hora") << Formato(Formatos::diaCurtoHora) << sabado
                                      << "sáb., 14 de jun. · 19:00";
    QTest::newRow("dia curto, um dígito") << Formato(Formatos::diaCurtoHora) << manha
                                          << "sex., 7 de mar. · 08:05";
    QTest::newRow("por extenso") << Formato(Formatos::dataPorExtensoHora) << sabado
                                 << "sábado, 14 de junho de 2025 às 19:00";
    QTest::newRow("por extenso, março") << Formato(Formatos::dataPorExtensoHora) << manha
                                        << "sexta-feira, 7 de março de 2025 às 08:05";
    QTest::newRow("dia da semana, data e hora") << Formato(Formatos::diaSemanaDataHora) << sabado
                                                << "sáb., 14/06/2025 às 19:00";
    QTest::newRow("data às hora") << Formato(Formatos::dataAsHora) << manha << "07/03/2025 às 08:05";
    QTest::newRow("data e hora") << Formato(Formatos::dataHora) << manha << "07/03/2025 08:05";
    // Formatos::data is called here with both a QDateTime and a QDate. The lambdas select the
    // overload, which a plain function name would leave ambiguous.
    QTest::newRow("data") << Formato([](const QDateTime &m) { return Formatos::data(m); }) << manha
                          << "07/03/2025";
    QTest::newRow("dia do calendário")
        << Formato([](const QDateTime &m) { return Formatos::data(m.date()); }) << manha
        << "07/03/2025";
    QTest::newRow("dia, mês e hora") << Formato(Formatos::diaMesHora) << manha << "07/03 08:05";
    QTest::newRow("hora") << Formato(Formatos::hora) << manha << "08:05";
    // An instant from the backend in UTC is shown in local time.
    QTest::newRow("UTC mostrado em hora local")
        << Formato(Formatos::dataHora) << sabado.toUTC() << "14/06/2025 19:00";
}

void TstFormatos::datas()
{
    QFETCH(Formato, formato);
    QFETCH(QDateTime, momento);
    QFETCH(QString, texto);
    QCOMPARE(formato(momento), texto);
}

void TstFormatos::moeda_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("texto");

    QTest::newRow("milhar") << 1234.56 << QString::fromUtf8("R$\u00a01.234,56");
    QTest::newRow("zero") << 0.0 << QString::fromUtf8("R$\u00a00,00");
    // A value halfway between cents is expected to round up to the next cent.
    QTest::newRow("arredonda") << 10.005 << QString::fromUtf8("R$\u00a010,01");
    QTest::newRow("milhões") << 1234567.89 << QString::fromUtf8("R$\u00a01.234.567,89");
}

void TstFormatos::moeda()
{
    QFETCH(double, valor);
    QFETCH(QString, texto);
    QCOMPARE(Formatos::moeda(valor), texto);
}

void TstFormatos::componente_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("codificado");

    // The unreserved characters pass unchanged, a space becomes '+', and every other character
    // becomes its UTF-8 bytes as uppercase %XX.
    QTest::newRow("não reservados") << "AZaz09-._~" << "AZaz09-._~";
    QTest::newRow("espaço") << "a b" << "a+b";
    QTest::newRow("reservados") << "webcal://h/f?token=a&b" << "webcal%3A%2F%2Fh%2Ff%3Ftoken%3Da%26b";
    QTest::newRow("mais e por cento") << "1+1=2%" << "1%2B1%3D2%25";
    QTest::newRow("quebra de linha") << "a\nb" << "a%0Ab";
    QTest::newRow("acentos") << "ção" << "%C3%A7%C3%A3o";
    // A character outside the Basic Multilingual Plane becomes four percent-encoded UTF-8 bytes.
    QTest::newRow("emoji") << QString::fromUtf8("\U0001F4CD") << "%F0%9F%93%8D";
    QTest::newRow("vazio") << "" << "";
}

void TstFormatos::componente()
{
    QFETCH(QString, texto);
    QFETCH(QString, codificado);
    QCOMPARE(Formatos::codificarComponente(texto), codificado);
}

void TstFormatos::query_data()
{
    using Parametros = QList<QPair<QString, QString>>;
    QTest::addColumn<Parametros>("parametros");
    QTest::addColumn<QString>("query");

    // Pairs keep the order given. A pair with an empty value is written as the key alone, with no
    // '='.
    QTest::newRow("ordem mantida") << Parametros{{"z", "1"}, {"a", "2"}} << "z=1&a=2";
    QTest::newRow("valor vazio é só a chave")
        << Parametros{{"action", "TEMPLATE"}, {"location", ""}, {"details", "x y"}}
        << "action=TEMPLATE&location&details=x+y";
    // Keys are encoded with the same rules as values.
    QTest::newRow("chave codificada") << Parametros{{"a b", "/"}} << "a+b=%2F";
    QTest::newRow("nenhum") << Parametros{} << "";
}

void TstFormatos::query()
{
    using Parametros = QList<QPair<QString, QString>>;
    QFETCH(Parametros, parametros);
    QFETCH(QString, query);
    QCOMPARE(Formatos::montarQuery(parametros), query);
}

QTEST_GUILESS_MAIN(TstFormatos)
#include "tst_formatos.moc"
