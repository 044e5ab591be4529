// Every link the application builds or opens, checked as exact text. The test runs under two
// deployments (see CMakeLists.txt): an HTTPS backend with a site URL in São Paulo's zone, and a
// local HTTP backend without site URL in Tokyo's. Instants are built with fixed offsets, so the
// expected UTC texts are the same in both zones.

#include "configuracao.h"
#include "models/evento.h"
#include "platform/url_launcher.h"
#include "services/calendario_service.h"
#include "services/mensagens_service.h"

#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

namespace {

// Records the links instead of opening them.
class LauncherGravador final : public UrlLauncher
{
public:
    // The constructor installs this object as the current launcher and keeps the one it replaced.
    // The destructor puts that one back, so a recorder catches links only while it is in scope.
    LauncherGravador() : _anterior(UrlLauncher::setCurrent(this)) {}
    ~LauncherGravador() override { UrlLauncher::setCurrent(_anterior); }

    bool open(const QUrl &url) override
    {
        // FullyEncoded records the exact percent-encoded text, which is the form the expected
        // strings spell.
        abertos.append(url.toString(QUrl::FullyEncoded));
        // A test sets resposta to choose what the opening reports back to the caller.
        return resposta;
    }

    QStringList abertos;
    bool resposta = true;

private:
    UrlLauncher *_anterior;
};

QDateTime comDeslocamento(int ano, int mes, int dia, int hora, int minuto, int horasUtc,
                          int segundo = 0, int ms = 0)
{
    // A fixed offset, not a zone, so the instant is the same in every zone the test runs in. For
    // example, 20:00 with horasUtc -3 is 23:00 UTC.
    return QDateTime(QDate(ano, mes, dia), QTime(hora, minuto, segundo, ms),
                     Qt::OffsetFromUTC, horasUtc * 3600);
}

// The two deployments the test runs under.
bool comSite() { return !Configuracao::siteUrl().isEmpty(); }
// The two backends of the two deployments. initTestCase checks that Configuracao agrees.
QString base() { return comSite() ? QStringLiteral("https://abc.supabase.co") : QStringLiteral("http://127.0.0.1:54321"); }

Evento evento(std::optional<QString> observacoes, QString local = QStringLiteral("Salão Paroquial"))
{
    // The event starts at 20:00 UTC−3 (23:00Z) and ends the next day at 02:00 UTC−3 (05:00Z), with
    // 12 professionals.
    return Evento(QStringLiteral("e1"), QStringLiteral("Festa de São João"), std::move(local),
                  comDeslocamento(2025, 3, 14, 20, 0, -3), comDeslocamento(2025, 3, 15, 2, 0, -3), 12,
                  std::move(observacoes));
}

} // namespace

class TestLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The deployments are set by the test's environment; a wrong one would test nothing.
        QCOMPARE(Configuracao::supabaseUrl(), base());
        // The site URL is compared only in the deployment that has one; without a site URL,
        // comSite() is already false.
        if (comSite())
            QCOMPARE(Configuracao::siteUrl(), QStringLiteral("https://convite.example.com"));
    }

    // ---- Calendar ----

    void feed()
    {
        // The feed address without its scheme. The HTTPS deployment adds https:, the local one
        // http:, and the webcal link swaps in webcal: with the rest unchanged.
        const QString semEsquema = comSite()
                                       ? QStringLiteral("//abc.supabase.co/functions/v1/agenda-ics?token=abc")
                                       : QStringLiteral("//127.0.0.1:54321/functions/v1/agenda-ics?token=abc");
        // The whole webcal address percent-encoded as one cid value, with ':' '/' '?' '=' written
        // as %3A %2F %3F %3D.
        const QString cid = comSite()
                                ? QStringLiteral("webcal%3A%2F%2Fabc.supabase.co%2Ffunctions%2Fv1%2Fagenda-ics%3Ftoken%3Dabc")
                                : QStringLiteral("webcal%3A%2F%2F127.0.0.1%3A54321%2Ffunctions%2Fv1%2Fagenda-ics%3Ftoken%3Dabc");
        QCOMPARE(CalendarioService::urlFeed(QStringLiteral("abc")),
                 (comSite() ? QStringLiteral("https:") : QStringLiteral("http:")) + semEsquema);

        // Both subscriptions go through the recorder, which lists them in call order.
        LauncherGravador launcher;
        CalendarioService::assinarNoAppDoSistema(QStringLiteral("abc"));
        CalendarioService::assinarNoGoogle(QStringLiteral("abc"));
        QCOMPARE(launcher.abertos,
                 QStringList({QStringLiteral("webcal:") + semEsquema,
                              QStringLiteral("https://calendar.google.com/calendar/r?cid=") + cid}));
    }

    void eventoNoGoogle_data()
    {
        QTest::addColumn<Evento>("evento");
        QTest::addColumn<QString>("link");
        // Dates are in UTC: 20:00 at −3 becomes 23:00Z and 02:00 the next day becomes 05:00Z,
        // joined by %2F. Spaces become '+' and accented letters their UTF-8 percent bytes.
        const QString prefixo = QStringLiteral(
            "https://calendar.google.com/calendar/render?action=TEMPLATE&text=Festa+de+S%C3%A3o+Jo%C3%A3o"
            "&dates=20250314T230000Z%2F20250315T050000Z");
        // Without notes, details holds only the count of professionals.
        QTest::newRow("sem observações")
            << evento(std::nullopt)
            << prefixo + QStringLiteral("&location=Sal%C3%A3o+Paroquial&details=Profissionais+necess%C3%A1rios%3A+12");
        // The notes follow two newlines (%0A%0A). The '&' inside them becomes %26 so it cannot
        // split the query.
        QTest::newRow("com observações")
            << evento(QStringLiteral("Levar crachá & uniforme"))
            << prefixo
                   + QStringLiteral("&location=Sal%C3%A3o+Paroquial&details=Profissionais+necess%C3%A1rios%3A+12"
                                    "%0A%0ALevar+crach%C3%A1+%26+uniforme");
        // An empty place keeps the location key with no '=' and no value.
        QTest::newRow("local vazio")
            << evento(std::nullopt, QString())
            << prefixo + QStringLiteral("&location&details=Profissionais+necess%C3%A1rios%3A+12");
        // Read from a row as the backend sends it: converted to local time on the way in.
        QTest::newRow("lido de uma linha")
            << Evento::fromMap(QJsonObject{{"id", "e2"},
                                           {"nome", "Show"},
                                           {"local", "Arena"},
                                           {"inicio", "2025-06-14T19:00:00.250-03:00"},
                                           {"termino", "2025-06-15T03:30:00Z"},
                                           {"qtd_profissionais", 3}})
            << QStringLiteral("https://calendar.google.com/calendar/render?action=TEMPLATE&text=Show"
                              "&dates=20250614T220000Z%2F20250615T033000Z&location=Arena"
                              "&details=Profissionais+necess%C3%A1rios%3A+3");
    }
    void eventoNoGoogle()
    {
        QFETCH(Evento, evento);
        QFETCH(QString, link);
        LauncherGravador launcher;
        // The link is built and opened in one call, and the recorder catches the single link.
        CalendarioService::adicionarEventoNoGoogle(evento);
        QCOMPARE(launcher.abertos, QStringList{link});
    }

    void utc_data()
    {
        QTest::addColumn<QDateTime>("instante");
        QTest::addColumn<QString>("texto");
        // The text is yyyyMMdd, 'T', HHmmss, then 'Z', always in UTC.
        QTest::newRow("três horas atrás do UTC") << comDeslocamento(2025, 3, 14, 20, 0, -3)
                                                 << QStringLiteral("20250314T230000Z");
        // Crossing midnight here also changes the year: 22:30 at −3 becomes 01:30 UTC on the first
        // day.
        QTest::newRow("vira o ano") << comDeslocamento(2024, 12, 31, 22, 30, -3)
                                    << QStringLiteral("20250101T013000Z");
        // A positive offset is subtracted: 05:00 at +9 is 20:00 UTC on the previous day.
        QTest::newRow("à frente do UTC") << comDeslocamento(2025, 1, 1, 5, 0, 9)
                                         << QStringLiteral("20241231T200000Z");
        // Milliseconds are cut, not rounded: 59.999 s stays 59.
        QTest::newRow("fração descartada") << comDeslocamento(2025, 7, 4, 9, 5, 0, 59, 999)
                                           << QStringLiteral("20250704T090559Z");
        // A three-digit year is written with three digits, not padded to four.
        QTest::newRow("ano com três dígitos") << comDeslocamento(999, 2, 3, 4, 5, 0, 6)
                                              << QStringLiteral("9990203T040506Z");
        // A value in the runner's local time, whatever its zone, gives the same UTC text as the
        // offset form.
        QTest::newRow("hora local") << comDeslocamento(2025, 3, 14, 23, 0, 0).toLocalTime()
                                    << QStringLiteral("20250314T230000Z");
    }
    void utc()
    {
        QFETCH(QDateTime, instante);
        QFETCH(QString, texto);
        QCOMPARE(CalendarioService::_utc(instante), texto);
    }

    // ---- Maps ----

    void linkMaps_data()
    {
        // The query joins the place and the address with ", " (%2C+). query_place_id is added only
        // when there is a place id.
        QTest::addColumn<QString>("local");
        QTest::addColumn<std::optional<QString>>("endereco");
        QTest::addColumn<std::optional<QString>>("placeId");
        QTest::addColumn<QString>("link");
        const QString prefixo = QStringLiteral("https://www.google.com/maps/search/?api=1&query=");
        QTest::newRow("só o local") << QStringLiteral("Arena") << std::optional<QString>() << std::optional<QString>()
                                    << prefixo + QStringLiteral("Arena");
        // A '/' in the address becomes %2F, while '-' stays as it is.
        QTest::newRow("com endereço")
            << QStringLiteral("Salão Paroquial") << std::optional<QString>(QStringLiteral("Rua A, 1/2 - Centro"))
            << std::optional<QString>()
            << prefixo + QStringLiteral("Sal%C3%A3o+Paroquial%2C+Rua+A%2C+1%2F2+-+Centro");
        // In the place id, '_' '-' '.' '~' are unreserved and pass without encoding, while the '&'
        // in the place name becomes %26.
        QTest::newRow("com lugar")
            << QStringLiteral("Bar & Cia") << std::optional<QString>(QStringLiteral("Av. B"))
            << std::optional<QString>(QStringLiteral("ChIJ_a-b.c~d"))
            << prefixo + QStringLiteral("Bar+%26+Cia%2C+Av.+B&query_place_id=ChIJ_a-b.c~d");
        // With no address, the query is the place alone.
        QTest::newRow("lugar sem endereço")
            << QStringLiteral("Estádio") << std::optional<QString>() << std::optional<QString>(QStringLiteral("X1"))
            << prefixo + QStringLiteral("Est%C3%A1dio&query_place_id=X1");
    }
    void linkMaps()
    {
        QFETCH(QString, local);
        QFETCH(std::optional<QString>, endereco);
        QFETCH(std::optional<QString>, placeId);
        QFETCH(QString, link);
        // Only the place, the address and the place id vary; the dates play no part in the
        // expected link.
        const Evento e(QStringLiteral("e"), QStringLiteral("Gala"), local, comDeslocamento(2025, 1, 1, 8, 0, 0),
                       comDeslocamento(2025, 1, 1, 9, 0, 0), 1, std::nullopt, std::nullopt, endereco, placeId);
        QCOMPARE(e.linkMaps().toString(QUrl::FullyEncoded), link);
    }

    // ---- Invitation messages ----

    void telefone_data()
    {
        // An absent input and any input with no usable number both give nullopt.
        QTest::addColumn<std::optional<QString>>("telefone");
        QTest::addColumn<std::optional<QString>>("numero");
        auto t = [](const char *s) { return std::optional<QString>(QString::fromUtf8(s)); };
        const std::optional<QString> nada;
        // Only digits are kept, one leading 0 is dropped, and 55 goes in front. So (011)
        // 98765-4321 gives 11987654321, then 5511987654321.
        QTest::newRow("DDD entre parênteses") << t("(011) 98765-4321") << t("5511987654321");
        // A landline with its area code has 10 digits, 1187654321, and becomes 551187654321.
        QTest::newRow("fixo com DDD") << t("11 8765-4321") << t("551187654321");
        // A number that already starts with 55 is not given a second 55.
        QTest::newRow("já com 55") << t("+55 11 98765-4321") << t("5511987654321");
        // Nine digits without an area code give no number.
        QTest::newRow("sem DDD") << t("987654321") << nada;
        QTest::newRow("um zero na frente") << t("0 11 98765 4321") << t("5511987654321");
        // Only one of two leading zeros goes: 005511987654321 becomes 05511987654321, and no 55 is
        // added in front.
        QTest::newRow("só um zero sai") << t("00 55 11 98765 4321") << t("05511987654321");
        // Another country's code stays as typed, digits only: 351912345678.
        QTest::newRow("outro país") << t("+351 912 345 678") << t("351912345678");
        QTest::newRow("curto demais") << t("12345") << nada;
        QTest::newRow("vazio") << t("") << nada;
        QTest::newRow("letras") << t("não tem") << nada;
        QTest::newRow("ausente") << nada << nada;
    }
    void telefone()
    {
        QFETCH(std::optional<QString>, telefone);
        QFETCH(std::optional<QString>, numero);
        QCOMPARE(MensagensService::telefoneWhatsApp(telefone), numero);
    }

    void linksDeResposta()
    {
        // The token goes in as given: '/' and '+' are not encoded in the returned text.
        QCOMPARE(MensagensService::linkResposta(QStringLiteral("tok-1/+"), true),
                 base() + QStringLiteral("/functions/v1/responder-convite?t=tok-1/+&r=sim"));
        QCOMPARE(MensagensService::linkResposta(QStringLiteral("tok-1/+"), false),
                 base() + QStringLiteral("/functions/v1/responder-convite?t=tok-1/+&r=nao"));
        // An empty code gives no short link in either deployment.
        QCOMPARE(MensagensService::linkCurto(QString()), std::optional<QString>());
        // A short link exists only where a site URL is set.
        QCOMPARE(MensagensService::linkCurto(QStringLiteral("K7Q2")),
                 comSite() ? std::optional<QString>(QStringLiteral("https://convite.example.com/c/K7Q2"))
                           : std::optional<QString>());
    }

    void textoConvite_data()
    {
        QTest::addColumn<std::optional<QString>>("categoria");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("texto");
        // The event times are plain local QDateTime values, so the text shows 19:00 and 02:30 as
        // built, with abbreviated weekdays.
        const QString inicio = QStringLiteral(
            "Olá, Ana Lima! Você está sendo convidado(a) para trabalhar no evento *Festa de São João*.\n"
            "\n"
            "\U0001F4CD Salão Paroquial\n"
            "\U0001F552 sáb., 14/06/2025 às 19:00 até dom., 15/06/2025 às 02:30\n");
        const QString funcao = QStringLiteral("\U0001F464 Função: Garçom\n");
        const QString pergunta = QStringLiteral("\nVocê tem disponibilidade?\n");
        const QString curto = QStringLiteral("\U0001F449 Responda aqui: https://convite.example.com/c/K7Q2\n\n");
        // The yes and no links each end in a blank line. They are used whenever there is no short
        // link: without a site URL, or without a code.
        const QString dois = QStringLiteral("\u2705 Sim: ") + base()
                             + QStringLiteral("/functions/v1/responder-convite?t=tok-1&r=sim\n"
                                              "\u274C Não posso: ")
                             + base() + QStringLiteral("/functions/v1/responder-convite?t=tok-1&r=nao\n\n");
        const QString fim = QStringLiteral(
            "_A resposta é definitiva. Se sua disponibilidade mudar depois, fale com o responsável da empresa._");
        const std::optional<QString> garcom(QStringLiteral("Garçom"));
        // With a site URL and a code, the single short-link line takes the place of both links.
        QTest::newRow("com categoria e código") << garcom << QStringLiteral("K7Q2")
                                                << inicio + funcao + pergunta + (comSite() ? curto : dois) + fim;
        // Without a category, the function line is left out and nothing else changes.
        QTest::newRow("sem categoria") << std::optional<QString>() << QStringLiteral("K7Q2")
                                       << inicio + pergunta + (comSite() ? curto : dois) + fim;
        // Without a code, the two links appear even in the deployment that has a site URL.
        QTest::newRow("sem código") << garcom << QString() << inicio + funcao + pergunta + dois + fim;
    }
    void textoConvite()
    {
        QFETCH(std::optional<QString>, categoria);
        QFETCH(QString, codigo);
        QFETCH(QString, texto);
        const Evento e(QStringLiteral("e1"), QStringLiteral("Festa de São João"), QStringLiteral("Salão Paroquial"),
                       QDateTime(QDate(2025, 6, 14), QTime(19, 0)), QDateTime(QDate(2025, 6, 15), QTime(2, 30)), 4);
        const Profissional p(QStringLiteral("p1"), QStringLiteral("Ana Lima"));
        QCOMPARE(MensagensService::textoConvite(e, p, QStringLiteral("tok-1"), codigo, categoria), texto);
    }

    void abrirWhatsApp_data()
    {
        QTest::addColumn<bool>("aberto");
        QTest::newRow("aberto") << true;
        QTest::newRow("não aberto") << false;
    }
    void abrirWhatsApp()
    {
        QFETCH(bool, aberto);
        // The recorder's answer becomes the return value of abrirWhatsApp.
        LauncherGravador launcher;
        launcher.resposta = aberto;
        QCOMPARE(MensagensService::abrirWhatsApp(QStringLiteral("5511987654321"),
                                                 QStringLiteral("Olá, Ana!\n\U0001F4CD Rua 1 ~ a-b_c.d *x* 100%")),
                 aberto);
        // Encoded as ',' %2C, '!' %21, newline %0A, the emoji as its four UTF-8 bytes, '*' %2A and
        // '%' %25, while '~' '-' '_' '.' stay as they are.
        QCOMPARE(launcher.abertos,
                 QStringList{QStringLiteral("https://wa.me/5511987654321?text=Ol%C3%A1%2C+Ana%21%0A%F0%9F%93%8D"
                                            "+Rua+1+~+a-b_c.d+%2Ax%2A+100%25")});
    }
};

QTEST_GUILESS_MAIN(TestLinks)
#include "tst_links.moc"
