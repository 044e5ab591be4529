/*
 * Builds the calendar links. The feed URL is the backend address plus the token, and
 * enderecoWebcal rewrites its scheme. The subscription and event entry points wrap that address,
 * or the event's fields, into Google Calendar query URLs and hand them to the URL launcher. A feed
 * that fails to parse makes both subscription calls open nothing.
 */
#include "services/calendario_service.h"

#include "configuracao.h"
#include "formatos.h"
#include "platform/url_launcher.h"

#include <optional>

namespace {

// The feed's address with its scheme replaced by "webcal", everything after the scheme as it
// stands; nothing when the feed link is not an absolute URL with a host.
std::optional<QString> enderecoWebcal(const QString &feed)
{
    const QUrl url(feed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return QStringLiteral("webcal") + feed.mid(feed.indexOf(QLatin1Char(':')));
}

QString googleCalendar(const QString &caminho, const QList<QPair<QString, QString>> &parametros)
{
    return QStringLiteral("https://%1%2?%3")
        .arg(QLatin1String(CalendarioService::hostGoogleCalendar), caminho,
             Formatos::montarQuery(parametros));
}

void abrir(const QString &endereco)
{
    UrlLauncher::current().open(QUrl(endereco, QUrl::StrictMode));
}

} // namespace

QString CalendarioService::urlFeed(const QString &token)
{
    // The token is appended exactly as given, with no encoding.
    return Configuracao::supabaseUrl() + QStringLiteral("/functions/v1/agenda-ics?token=") + token;
}

void CalendarioService::assinarNoAppDoSistema(const QString &token)
{
    if (const auto webcal = enderecoWebcal(urlFeed(token)))
        abrir(*webcal);
}

void CalendarioService::assinarNoGoogle(const QString &token)
{
    if (const auto webcal = enderecoWebcal(urlFeed(token)))
        abrir(googleCalendar(QStringLiteral("/calendar/r"), {{QStringLiteral("cid"), *webcal}}));
}

void CalendarioService::adicionarEventoNoGoogle(const Evento &evento)
{
    QString detalhes =
        QStringLiteral("Profissionais necessários: ") + QString::number(evento.qtdProfissionais());
    // Notes, when present, follow the professional count after a blank line.
    if (evento.observacoes())
        detalhes += QStringLiteral("\n\n") + *evento.observacoes();
    abrir(googleCalendar(
        QStringLiteral("/calendar/render"),
        {
            {QStringLiteral("action"), QStringLiteral("TEMPLATE")},
            {QStringLiteral("text"), evento.nome()},
            {QStringLiteral("dates"),
             _utc(evento.inicio()) + QLatin1Char('/') + _utc(evento.termino())},
            {QStringLiteral("location"), evento.local()},
            {QStringLiteral("details"), detalhes},
        }));
}

QString CalendarioService::_utc(const QDateTime &instante)
{
    // Converting first makes the text always UTC: 14 March 2025 20:00 at UTC-3 gives
    // "20250314T230000Z".
    const QDateTime utc = instante.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    // Pads to two digits, so 3 becomes "03".
    auto dois = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QString::number(d.year()) + dois(d.month()) + dois(d.day()) + QLatin1Char('T')
           + dois(t.hour()) + dois(t.minute()) + dois(t.second()) + QLatin1Char('Z');
}
