/*
 * Builds WhatsApp invitations. textoConvite lays out the event's name, place, start and end, the
 * optional category, and then either the short link from linkCurto or the two links from
 * linkResposta. telefoneWhatsApp turns a phone into international digits. abrirWhatsApp puts the
 * phone and text into a click-to-chat URL and reports whether UrlLauncher opened it. The backend
 * and site addresses come from Configuracao.
 */
#include "services/mensagens_service.h"

#include "configuracao.h"
#include "formatos.h"
#include "platform/url_launcher.h"

QString MensagensService::textoConvite(const Evento &evento, const Profissional &profissional,
                                       const QString &token, const QString &codigo,
                                       const std::optional<QString> &categoria)
{
    QString texto = QStringLiteral("Olá, ") + profissional.nome()
                    + QStringLiteral("! Você está sendo convidado(a) para trabalhar no evento *")
                    + evento.nome() + QStringLiteral("*.\n\n\U0001F4CD ") + evento.local()
                    + QStringLiteral("\n\U0001F552 ") + Formatos::diaSemanaDataHora(evento.inicio())
                    + QStringLiteral(" até ") + Formatos::diaSemanaDataHora(evento.termino())
                    + QLatin1Char('\n');
    if (categoria)
        texto += QStringLiteral("\U0001F464 Função: ") + *categoria + QLatin1Char('\n');
    texto += QStringLiteral("\nVocê tem disponibilidade?\n");
    // The short link is used only when both the site URL and the code are non-empty; otherwise the
    // text falls back to separate yes and no links.
    if (const auto curto = linkCurto(codigo)) {
        texto += QStringLiteral("\U0001F449 Responda aqui: ") + *curto + QStringLiteral("\n\n");
    } else {
        texto += QStringLiteral("\u2705 Sim: ") + linkResposta(token, true)
                 + QStringLiteral("\n\u274C Não posso: ") + linkResposta(token, false)
                 + QStringLiteral("\n\n");
    }
    texto += QStringLiteral("_A resposta é definitiva. Se sua disponibilidade mudar depois, fale "
                            "com o responsável da empresa._");
    return texto;
}

QString MensagensService::linkResposta(const QString &token, bool sim)
{
    // For token "abc" and no, the link ends in "/responder-convite?t=abc&r=nao".
    return Configuracao::supabaseUrl() + QStringLiteral("/functions/v1/responder-convite?t=")
           + token + QStringLiteral("&r=") + (sim ? QStringLiteral("sim") : QStringLiteral("nao"));
}

std::optional<QString> MensagensService::linkCurto(const QString &codigo)
{
    const QString site = Configuracao::siteUrl();
    if (site.isEmpty() || codigo.isEmpty())
        return std::nullopt;
    return site + QStringLiteral("/c/") + codigo;
}

std::optional<QString> MensagensService::telefoneWhatsApp(const std::optional<QString> &telefone)
{
    if (!telefone)
        return std::nullopt;
    QString digitos;
    for (const QChar c : *telefone) {
        if (c >= u'0' && c <= u'9')
            digitos.append(c);
    }
    // For example, "(011) 98765-4321" gives 011987654321, loses the zero to become 11987654321,
    // gains 55 and ends as 5511987654321.
    if (digitos.startsWith(u'0'))
        digitos.remove(0, 1);
    if (digitos.size() == 10 || digitos.size() == 11)
        digitos.prepend(QStringLiteral("55"));
    // A 12-digit number, such as one that already starts with 55, is kept as it is; 9 digits
    // return nothing.
    if (digitos.size() < 12)
        return std::nullopt;
    return digitos;
}

bool MensagensService::abrirWhatsApp(const QString &telefone, const QString &texto)
{
    const QString endereco =
        QStringLiteral("https://%1/%2?%3")
            .arg(QLatin1String(hostWhatsApp), telefone,
                 Formatos::montarQuery({{QStringLiteral("text"), texto}}));
    return UrlLauncher::current().open(QUrl(endereco, QUrl::StrictMode));
}
