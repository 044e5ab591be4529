/*
 * Renders the pages of the invitation answer flow as complete HTML strings and does nothing else.
 * Each public function builds a body fragment and hands it to documento, which wraps it in one
 * fixed page with inline styles. The caller's texts pass through texto::html before they are
 * inserted, while fixed markup and the finished body go in as they are. pergunta and resultado
 * share the event card from blocoEvento and end with the same note; naoEncontrado and indisponivel
 * are fixed pages.
 */
#include "functions/pagina_convite.h"

#include "functions/texto.h"

namespace pagina_convite {

namespace {

// Closing note of both the question page and every result page, escaped at each use like any other
// text.
const QString kDefinitiva = QStringLiteral(
    "A resposta é definitiva. Se sua disponibilidade mudar depois, fale com o responsável da empresa.");

// The whole document: readable on a phone without zooming, no outside resources.
QString documento(const QString &titulo, const QString &corpo)
{
    // The title goes in escaped and the body raw, since the body is already markup. A two-argument
    // arg replaces both markers in a single pass, so a "%2" typed into an event name is not
    // replaced by the body.
    return QStringLiteral(R"(<!DOCTYPE html>
<html lang="pt-BR">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="robots" content="noindex, nofollow">
<title>%1</title>
<style>
body{margin:0;font-family:system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;background:#f3f1f8;color:#1c1b1f;line-height:1.45}
main{max-width:30rem;margin:0 auto;padding:1.25rem}
.cartao{background:#fff;border-radius:1rem;padding:1.25rem;box-shadow:0 1px 3px rgba(0,0,0,.12)}
h1{font-size:1.4rem;margin:0 0 .75rem}
h2{font-size:1.15rem;margin:0 0 .5rem}
.evento{border-left:4px solid #6750a4;padding:.25rem 0 .25rem .75rem;margin:1rem 0}
.evento p{margin:.25rem 0}
.aviso{background:#fff4e5;border-radius:.5rem;padding:.75rem;margin:1rem 0}
.botoes{display:flex;flex-direction:column;gap:.75rem;margin-top:1rem}
button{font-size:1.1rem;padding:.9rem 1rem;border-radius:2rem;border:2px solid #6750a4;background:#fff;color:#6750a4;font-weight:600;cursor:pointer}
button.principal{background:#6750a4;color:#fff}
.nota{font-size:.9rem;color:#49454f;font-style:italic;margin-top:1.25rem}
.ok{color:#1b6e2d}.nao{color:#8c1d18}
</style>
</head>
<body><main><div class="cartao">
%2
</div></main></body>
</html>
)").arg(texto::html(titulo), corpo);
}

// The period line is always present. The place line appears only when texto::lugar returns
// non-empty text, and the function line only when the invitation has a category.
QString blocoEvento(const Convite &c, const QTimeZone &zona)
{
    QString s = QStringLiteral("<div class=\"evento\">\n<h2>%1</h2>\n").arg(texto::html(c.evento));
    s += QStringLiteral("<p>&#128338; %1</p>\n").arg(texto::html(texto::periodo(c.inicio, c.termino, zona)));
    const QString onde = texto::lugar(c.local, c.endereco);
    if (!onde.isEmpty())
        s += QStringLiteral("<p>&#128205; %1</p>\n").arg(texto::html(onde));
    if (!c.categoria.isEmpty())
        s += QStringLiteral("<p>&#128100; Função: %1</p>\n").arg(texto::html(c.categoria));
    s += QStringLiteral("</div>\n");
    return s;
}

// The result is already escaped, so pergunta inserts it without escaping again. A name made only
// of spaces trims to empty and gets the plain greeting.
QString saudacao(const Convite &c)
{
    const QString nome = c.profissional.trimmed();
    return nome.isEmpty() ? QStringLiteral("Olá!") : QStringLiteral("Olá, %1!").arg(texto::html(nome));
}

} // namespace

// Builds the question page: greeting, event card, optional warning, and a form with one submit
// button per answer. The form posts to f.acao, and the pressed button sends r=sim or r=nao.
QString pergunta(const Convite &c, const Formulario &f, const QString &sugerida,
                 const QTimeZone &zona, const QString &aviso)
{
    QString corpo = QStringLiteral("<h1>Convite para trabalhar</h1>\n<p>%1 Você está sendo convidado(a) para trabalhar neste evento:</p>\n")
                        .arg(saudacao(c));
    corpo += blocoEvento(c, zona);
    if (!aviso.isEmpty())
        corpo += QStringLiteral("<p class=\"aviso\">%1</p>\n").arg(texto::html(aviso));
    corpo += QStringLiteral("<p><strong>Você tem disponibilidade?</strong> Toque em uma das respostas:</p>\n");
    corpo += QStringLiteral("<form method=\"post\" action=\"%1\" class=\"botoes\">\n").arg(texto::html(f.acao));
    // The hidden t field is written only when a token is given. A form whose action already
    // identifies the invitation carries just the answer.
    if (!f.token.isEmpty())
        corpo += QStringLiteral("<input type=\"hidden\" name=\"t\" value=\"%1\">\n").arg(texto::html(f.token));
    // Only "nao" highlights the refusal button. Any other value, empty included, highlights Sim.
    const bool destacaNao = sugerida == QLatin1String("nao");
    const bool destacaSim = !destacaNao;
    corpo += QStringLiteral("<button type=\"submit\" name=\"r\" value=\"sim\"%1>Sim</button>\n")
                 .arg(destacaSim ? QStringLiteral(" class=\"principal\"") : QString());
    corpo += QStringLiteral("<button type=\"submit\" name=\"r\" value=\"nao\"%1>Não posso</button>\n")
                 .arg(destacaNao ? QStringLiteral(" class=\"principal\"") : QString());
    corpo += QStringLiteral("</form>\n<p class=\"nota\">%1</p>\n").arg(texto::html(kDefinitiva));
    // The event name is passed unescaped here because documento escapes the whole title.
    return documento(QStringLiteral("Convite: ") + c.evento, corpo);
}

// Only the status confirmado counts as yes; every other status is shown as a refusal. With agora
// the page thanks the person by name; otherwise it says the invitation was already answered and
// repeats the stored answer.
QString resultado(const Convite &c, bool agora, const QTimeZone &zona)
{
    const bool sim = c.status == QLatin1String("confirmado");
    QString corpo;
    if (agora) {
        corpo = sim ? QStringLiteral("<h1 class=\"ok\">Presença confirmada!</h1>\n<p>Obrigado, %1. Sua presença neste evento foi confirmada:</p>\n")
                    : QStringLiteral("<h1 class=\"nao\">Resposta registrada</h1>\n<p>Tudo bem, %1. Registramos que você não pode trabalhar neste evento:</p>\n");
        corpo = corpo.arg(texto::html(c.profissional.trimmed()));
        corpo += blocoEvento(c, zona);
    } else {
        corpo = QStringLiteral("<h1>Este convite já foi respondido</h1>\n");
        corpo += blocoEvento(c, zona);
        corpo += sim ? QStringLiteral("<p>Resposta registrada: <strong class=\"ok\">Sim</strong> (presença confirmada).</p>\n")
                     : QStringLiteral("<p>Resposta registrada: <strong class=\"nao\">Não posso</strong>.</p>\n");
    }
    corpo += QStringLiteral("<p class=\"nota\">%1</p>\n").arg(texto::html(kDefinitiva));
    return documento(sim ? QStringLiteral("Presença confirmada") : QStringLiteral("Resposta registrada"), corpo);
}

// Fixed page with no invitation data, so it can be shown before any lookup succeeds.
QString naoEncontrado()
{
    return documento(QStringLiteral("Convite não encontrado"),
                     QStringLiteral("<h1>Convite não encontrado</h1>\n"
                                    "<p>Este link de convite não é válido ou o convite foi cancelado.</p>\n"
                                    "<p>Confira se o link está completo, como foi recebido, ou fale com o responsável da empresa.</p>\n"));
}

// Tells the person that nothing was recorded, which matches callers that return before committing.
QString indisponivel()
{
    return documento(QStringLiteral("Tente novamente"),
                     QStringLiteral("<h1>Não foi possível abrir o convite agora</h1>\n"
                                    "<p>O sistema está temporariamente indisponível. Sua resposta não foi registrada.</p>\n"
                                    "<p>Tente de novo em alguns minutos pelo mesmo link.</p>\n"));
}

} // namespace pagina_convite
