// The C++ logic of the UI kit: typed dates and times of the pickers, the width
// at which navigation moves from the bottom bar to the rail, and the icons.

#include "ui/entrada_data_hora.h"
#include "ui/icones.h"
#include "ui/navegacao.h"
#include "ui/preparar_interface.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QtTest>

// QtTest runs each foo_data slot before foo, once per row, and the test slots in the order
// declared here.
class KitTest : public QObject
{
    Q_OBJECT

private slots:
    // Fonts and the pt_BR locale come from this call; the icon and locale tests below check its
    // effects.
    void initTestCase() { QVERIFY(prepararInterface()); }

    void dataDigitada_data();
    void dataDigitada();
    void horaDigitada_data();
    void horaDigitada();
    void periodoDigitado_data();
    void periodoDigitado();
    void dataPeloQml();

    void barraOuTrilho_data();
    void barraOuTrilho();

    void iconesExistemNasDuasFontes();
    void iconeDesconhecidoAvisa();
    void localeETraducoesEmPortugues();
};

namespace {
// Both limits are inclusive: the rows 01/01/2020 and 01/01/2100 are accepted, 31/12/2019 and
// 02/01/2100 are rejected.
const QDate kMin(2020, 1, 1);
const QDate kMax(2100, 1, 1);
}

// The rows accept slashes, dots, hyphens or no separator, with leading and trailing spaces
// ignored; eight bare digits split as dd mm aaaa, so 14062025 gives 14 June 2025. Failures give
// one of four messages: empty text, bad format, a date that does not exist, or a date outside the
// limits.
void KitTest::dataDigitada_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QDate>("esperada");
    QTest::addColumn<QString>("erro");

    QTest::newRow("barras") << "14/06/2025" << QDate(2025, 6, 14) << "";
    QTest::newRow("sem zeros") << "4/6/2025" << QDate(2025, 6, 4) << "";
    QTest::newRow("pontos e espaços") << "  14.06.2025 " << QDate(2025, 6, 14) << "";
    QTest::newRow("hifens") << "14-06-2025" << QDate(2025, 6, 14) << "";
    QTest::newRow("oito dígitos") << "14062025" << QDate(2025, 6, 14) << "";
    QTest::newRow("limite inferior") << "01/01/2020" << QDate(2020, 1, 1) << "";
    QTest::newRow("limite superior") << "01/01/2100" << QDate(2100, 1, 1) << "";
    QTest::newRow("29 de fevereiro bissexto") << "29/02/2024" << QDate(2024, 2, 29) << "";
    QTest::newRow("vazio") << "   " << QDate() << "Digite uma data no formato dd/mm/aaaa.";
    QTest::newRow("mês por extenso") << "14 jun 2025" << QDate() << "Formato inválido. Use dd/mm/aaaa.";
    QTest::newRow("ano com dois dígitos") << "14/06/25" << QDate() << "Formato inválido. Use dd/mm/aaaa.";
    // Read as dd/mm, 06/31 asks for month 31, so it counts as a date that does not exist rather
    // than a format error.
    QTest::newRow("ordem americana") << "06/31/2025" << QDate() << "Essa data não existe.";
    QTest::newRow("29 de fevereiro comum") << "29/02/2025" << QDate() << "Essa data não existe.";
    QTest::newRow("dia zero") << "00/05/2025" << QDate() << "Essa data não existe.";
    QTest::newRow("antes do mínimo") << "31/12/2019" << QDate()
                                     << "Escolha uma data entre 01/01/2020 e 01/01/2100.";
    QTest::newRow("depois do máximo") << "02/01/2100" << QDate()
                                      << "Escolha uma data entre 01/01/2020 e 01/01/2100.";
}

void KitTest::dataDigitada()
{
    QFETCH(QString, texto);
    QFETCH(QDate, esperada);
    QFETCH(QString, erro);
    const auto r = EntradaDataHora::interpretarData(texto, kMin, kMax);
    // A failed row has no date; value_or turns that into a null QDate to compare with the expected
    // column.
    QCOMPARE(r.data.value_or(QDate()), esperada);
    QCOMPARE(r.erro, erro);
}

// Hours run 0 to 23 and minutes must have two digits; bare digits split with the last two as
// minutes, so 930 gives 9:30 and 1930 gives 19:30, while one or two digits are the hour alone.
void KitTest::horaDigitada_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QTime>("esperada");
    QTest::addColumn<bool>("valida");

    QTest::newRow("hh:mm") << "19:30" << QTime(19, 30) << true;
    QTest::newRow("h:mm") << "7:05" << QTime(7, 5) << true;
    QTest::newRow("meia-noite") << "00:00" << QTime(0, 0) << true;
    QTest::newRow("fim do dia") << "23:59" << QTime(23, 59) << true;
    QTest::newRow("com h") << "19h30" << QTime(19, 30) << true;
    QTest::newRow("com espaços") << " 19 : 30 " << QTime(19, 30) << true;
    QTest::newRow("quatro dígitos") << "1930" << QTime(19, 30) << true;
    QTest::newRow("três dígitos") << "930" << QTime(9, 30) << true;
    QTest::newRow("só a hora") << "19" << QTime(19, 0) << true;
    QTest::newRow("só a hora com h") << "8h" << QTime(8, 0) << true;
    QTest::newRow("24 horas") << "24:00" << QTime() << false;
    QTest::newRow("60 minutos") << "10:60" << QTime() << false;
    QTest::newRow("minuto com um dígito") << "10:5" << QTime() << false;
    QTest::newRow("am/pm") << "7:30 PM" << QTime() << false;
    QTest::newRow("negativa") << "-1:00" << QTime() << false;
    QTest::newRow("vazia") << "" << QTime() << false;
}

void KitTest::horaDigitada()
{
    QFETCH(QString, texto);
    QFETCH(QTime, esperada);
    QFETCH(bool, valida);
    // The three checks tie a present time to an empty error and a missing time to a non-empty one.
    const auto r = EntradaDataHora::interpretarHora(texto);
    QCOMPARE(r.hora.has_value(), valida);
    QCOMPARE(r.hora.value_or(QTime()), esperada);
    QCOMPARE(r.erro.isEmpty(), valida);
}

// An equal start and end is allowed; each error lands on the field at fault, and an invalid start
// leaves the end's message empty.
void KitTest::periodoDigitado_data()
{
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fim");
    QTest::addColumn<bool>("valido");
    QTest::addColumn<QString>("erroInicio");
    QTest::addColumn<QString>("erroFim");

    QTest::newRow("ordenado") << "10/06/2025" << "20/06/2025" << true << "" << "";
    QTest::newRow("um dia só") << "10/06/2025" << "10/06/2025" << true << "" << "";
    QTest::newRow("fim antes do início") << "20/06/2025" << "10/06/2025" << false << ""
                                         << "A data final precisa ser igual ou posterior à inicial.";
    QTest::newRow("início inválido") << "32/06/2025" << "10/07/2025" << false
                                     << "Essa data não existe." << "";
    QTest::newRow("fim vazio") << "10/06/2025" << "" << false << ""
                               << "Digite uma data no formato dd/mm/aaaa.";
}

void KitTest::periodoDigitado()
{
    QFETCH(QString, inicio);
    QFETCH(QString, fim);
    QFETCH(bool, valido);
    QFETCH(QString, erroInicio);
    QFETCH(QString, erroFim);
    const auto p = EntradaDataHora::interpretarPeriodo(inicio, fim, kMin, kMax);
    // The period is valid only when both dates came back.
    QCOMPARE(p.inicio.has_value() && p.fim.has_value(), valido);
    QCOMPARE(p.erroInicio, erroInicio);
    QCOMPARE(p.erroFim, erroFim);
}

// QML sees dates as ISO text only, whatever the machine's time zone.
void KitTest::dataPeloQml()
{
    // TZ is put back after the loop, so the other tests keep the machine's own zone.
    const QByteArray zonaAntes = qgetenv("TZ");
    // Zones behind, ahead of and at UTC: a date taken through local time would shift by a day in
    // at least one of them.
    for (const char *zona : {"America/Sao_Paulo", "Asia/Tokyo", "UTC"}) {
        qputenv("TZ", zona);
        EntradaDataHora e;
        // The typed text, then the lower and upper limits as ISO dates.
        const QVariantMap r = e.data(QStringLiteral("01/01/2020"), QStringLiteral("2020-01-01"),
                                     QStringLiteral("2100-01-01"));
        QVERIFY2(r.value(QStringLiteral("valida")).toBool(), zona);
        QCOMPARE(r.value(QStringLiteral("data")).toString(), QStringLiteral("2020-01-01"));
        QCOMPARE(e.formatar(QStringLiteral("2025-06-14")), QStringLiteral("14/06/2025"));
    }
    qputenv("TZ", zonaAntes);
}

// The rail starts at exactly 720: 719.5 still gives the bottom bar, so the width is compared as
// is, not rounded.
void KitTest::barraOuTrilho_data()
{
    QTest::addColumn<qreal>("largura");
    QTest::addColumn<bool>("trilho");
    QTest::newRow("700") << 700.0 << false;
    QTest::newRow("719") << 719.0 << false;
    QTest::newRow("719,5") << 719.5 << false;
    QTest::newRow("720") << 720.0 << true;
    QTest::newRow("721") << 721.0 << true;
    QTest::newRow("1280") << 1280.0 << true;
}

void KitTest::barraOuTrilho()
{
    QFETCH(qreal, largura);
    QFETCH(bool, trilho);
    QCOMPARE(Navegacao::usaTrilho(largura), trilho);
}

// Every icon the application names must be drawn by the shipped fonts, filled
// and outlined, on a machine without any icon font of its own.
void KitTest::iconesExistemNasDuasFontes()
{
    const QStringList nomes = Icones::nomes();
    QVERIFY(nomes.size() >= 60);
    // QFontInfo reports the family actually used, so an equal name means the shipped font was
    // found and not replaced by a fallback.
    for (const QString &familia : {Icones::familiaPreenchida(), Icones::familiaContorno()}) {
        QFont fonte(familia);
        QCOMPARE(QFontInfo(fonte).family(), familia);
        const QFontMetrics m(fonte);
        // Each icon's code must have a glyph in both the filled and the outlined font.
        for (const QString &nome : nomes)
            QVERIFY2(m.inFontUcs4(uint(*Icones::codigo(nome))),
                     qPrintable(familia + QLatin1String(": ") + nome));
    }
    // Names the application's screens use must all have a code.
    for (const char *nome : {"event", "badge", "inventory_2", "payments", "admin_panel_settings",
                             "brightness_auto", "light_mode", "dark_mode", "calendar_today",
                             "sync", "logout", "chevron_right", "add", "link"})
        QVERIFY2(Icones::codigo(QString::fromLatin1(nome)), nome);
}

void KitTest::iconeDesconhecidoAvisa()
{
    Icones icones;
    // The expected warning must be announced before the call that prints it, or QtTest fails the
    // test on the stray message.
    QTest::ignoreMessage(QtWarningMsg, "Ícone desconhecido: calendario");
    QCOMPARE(icones.glifo(QStringLiteral("calendario")), QString());
    // A known name gives its code point as a one-character string.
    QCOMPARE(icones.glifo(QStringLiteral("event")), QString(QChar(0xE878)));
}

void KitTest::localeETraducoesEmPortugues()
{
    // Locale and font are the ones the call in initTestCase set up.
    QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));
    // Qt's own button texts come from its pt_BR translations.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    QCOMPARE(QFontInfo(QGuiApplication::font()).family(), QStringLiteral("Roboto"));
}

QTEST_MAIN(KitTest)
#include "kit_test.moc"
