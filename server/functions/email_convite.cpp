/*
 * Builds the invitation e-mail. It produces a subject, a plain-text body and an HTML body with the
 * same content, and the raw RFC 5322 message that carries both bodies as base64 parts of a
 * multipart/alternative. compor is the entry point: it calls corpoTexto and corpoHtml, then writes
 * the headers through enderecoCabecalho and cabecalhoCodificado. lerEndereco and enderecoValido
 * check addresses before they can reach a header or an SMTP envelope. soAscii is shared by address
 * validation and the choice between a quoted name and encoded words.
 */
#include "functions/email_convite.h"

#include "functions/texto.h"

#include <QLocale>
#include <QRegularExpression>

namespace email_convite {

namespace {

const QString kDefinitiva = QStringLiteral(
    "A resposta é definitiva. Se sua disponibilidade mudar depois, fale com o responsável da empresa.");

// False for any character at or above 0x80 and for any control below 0x20, so tab, CR and LF also
// fail; an empty string passes.
bool soAscii(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() >= 0x80 || c.unicode() < 0x20)
            return false;
    return true;
}

// Display name for a header: quoted when plain ASCII, encoded words otherwise.
QByteArray nomeCabecalho(const QString &nome)
{
    if (soAscii(nome)) {
        QByteArray q = nome.toLatin1();
        // Backslashes are doubled before quotes are escaped; the other order would double the
        // backslash just added to each quote. Example: a"b becomes "a\"b".
        q.replace('\\', "\\\\").replace('"', "\\\"");
        return '"' + q + '"';
    }
    return cabecalhoCodificado(nome);
}

QByteArray enderecoCabecalho(const Endereco &e)
{
    // simplified trims the name and collapses runs of blanks and line breaks, so a name that is
    // all blanks falls back to the bare <email> form.
    const QString nome = e.nome.simplified();
    if (nome.isEmpty())
        return '<' + e.email.toLatin1() + '>';
    return nomeCabecalho(nome) + " <" + e.email.toLatin1() + '>';
}

// Base64 body in lines of 76 characters.
QByteArray base64Linhas(const QByteArray &dados)
{
    const QByteArray b = dados.toBase64();
    QByteArray out;
    // Cuts the base64 text every 76 characters, each line ending in CRLF: 100 characters give
    // lines of 76 and 24. Empty data gives an empty body.
    for (qsizetype i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + "\r\n";
    return out;
}

QString comCrlf(QString s)
{
    // CRLF is first reduced to LF so that existing CRLF pairs do not become CR CR LF in the next
    // step; a lone CR is left as it is.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return s;
}

QString corpoTexto(const Dados &d, const QTimeZone &zona)
{
    QString t = QStringLiteral("Olá, %1!\n\n").arg(d.destinatario.nome.trimmed());
    t += QStringLiteral("Você está sendo convidado(a) para trabalhar no evento \"%1\".\n\n").arg(d.evento);
    t += QStringLiteral("Quando: %1\n").arg(texto::periodo(d.inicio, d.termino, zona));
    const QString onde = texto::lugar(d.local, d.endereco);
    if (!onde.isEmpty())
        t += QStringLiteral("Onde: %1\n").arg(onde);
    if (!d.categoria.isEmpty())
        t += QStringLiteral("Função: %1\n").arg(d.categoria);
    t += QStringLiteral("\nVocê tem disponibilidade?\n");
    // When a short link is present, it is the only link written and linkSim/linkNao are ignored;
    // the HTML body follows the same rule.
    if (!d.linkCurto.isEmpty()) {
        t += QStringLiteral("Responda aqui: %1\n").arg(d.linkCurto);
    } else {
        t += QStringLiteral("Sim: %1\n").arg(d.linkSim);
        t += QStringLiteral("Não posso: %1\n").arg(d.linkNao);
    }
    t += QStringLiteral("\n") + kDefinitiva + QStringLiteral("\n");
    return t;
}

// Both the link and the label pass through texto::html; principal picks the filled colours over
// the outlined ones.
QString botao(const QString &link, const QString &rotulo, bool principal)
{
    return QStringLiteral("<a href=\"%1\" style=\"display:inline-block;padding:12px 24px;margin:4px 8px 4px 0;border-radius:24px;"
                          "border:2px solid #6750a4;text-decoration:none;font-weight:bold;%2\">%3</a>")
        .arg(texto::html(link),
             principal ? QStringLiteral("background:#6750a4;color:#ffffff;") : QStringLiteral("background:#ffffff;color:#6750a4;"),
             texto::html(rotulo));
}

QString corpoHtml(const Dados &d, const QTimeZone &zona)
{
    QString h = QStringLiteral("<!DOCTYPE html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\">"
                               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"></head>\n"
                               "<body style=\"font-family:Arial,Helvetica,sans-serif;color:#1c1b1f;line-height:1.45\">\n");
    h += QStringLiteral("<p>Olá, %1!</p>\n").arg(texto::html(d.destinatario.nome.trimmed()));
    h += QStringLiteral("<p>Você está sendo convidado(a) para trabalhar no evento <strong>%1</strong>.</p>\n").arg(texto::html(d.evento));
    h += QStringLiteral("<p>&#128338; %1").arg(texto::html(texto::periodo(d.inicio, d.termino, zona)));
    const QString onde = texto::lugar(d.local, d.endereco);
    if (!onde.isEmpty())
        h += QStringLiteral("<br>\n&#128205; %1").arg(texto::html(onde));
    if (!d.categoria.isEmpty())
        h += QStringLiteral("<br>\n&#128100; Função: %1").arg(texto::html(d.categoria));
    h += QStringLiteral("</p>\n<p><strong>Você tem disponibilidade?</strong></p>\n<p>");
    if (!d.linkCurto.isEmpty())
        h += botao(d.linkCurto, QStringLiteral("Responder ao convite"), true);
    else
        h += botao(d.linkSim, QStringLiteral("Sim"), true) + QStringLiteral("\n") + botao(d.linkNao, QStringLiteral("Não posso"), false);
    h += QStringLiteral("</p>\n<p style=\"font-style:italic;color:#49454f\">%1</p>\n</body></html>\n").arg(texto::html(kDefinitiva));
    return h;
}

} // namespace

bool enderecoValido(const QString &email)
{
    // The local part excludes blanks, "@", brackets, parentheses, backslash, comma, semicolon,
    // colon and quote, and the domain excludes "@", so exactly one "@" can match. The domain must
    // start and end with a letter or digit: "a@b" passes, "a@-b" fails.
    static const QRegularExpression re(QStringLiteral(R"(^[^\s@<>()\[\]\\,;:"]+@[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?$)"));
    if (!soAscii(email) || email.size() > 254)
        return false;
    return re.match(email).hasMatch() && !email.contains(QLatin1String(".."));
}

std::optional<Endereco> lerEndereco(const QString &texto)
{
    const QString t = texto.trimmed();
    const qsizetype abre = t.lastIndexOf(QLatin1Char('<'));
    Endereco e;
    if (abre >= 0) {
        if (!t.endsWith(QLatin1Char('>')))
            return std::nullopt;
        e.email = t.mid(abre + 1, t.size() - abre - 2).trimmed();
        e.nome = t.left(abre).trimmed();
        // Removes one pair of surrounding quotes only; escapes inside the name are kept verbatim.
        if (e.nome.size() >= 2 && e.nome.startsWith(QLatin1Char('"')) && e.nome.endsWith(QLatin1Char('"')))
            e.nome = e.nome.mid(1, e.nome.size() - 2);
        for (const QChar c : e.nome)
            if (c.unicode() < 0x20 || c == QLatin1Char('<') || c == QLatin1Char('>'))
                return std::nullopt;
    } else {
        e.email = t;
    }
    if (!enderecoValido(e.email))
        return std::nullopt;
    return e;
}

QByteArray cabecalhoCodificado(const QString &valor)
{
    if (soAscii(valor))
        return valor.toLatin1();
    // Encoded words of 64 characters at most (39 bytes give 52 of base64), so even the first line
    // with its header name stays within 78; a UTF-8 sequence is never split between two words.
    QByteArray out;
    const QByteArray utf8 = valor.toUtf8();
    qsizetype i = 0;
    while (i < utf8.size()) {
        qsizetype fim = std::min<qsizetype>(i + 39, utf8.size());
        // Steps back while the byte at fim is a UTF-8 continuation byte (10xxxxxx). If i+39 lands
        // on the second byte of a two-byte character, that word carries 38 bytes and the character
        // starts the next word.
        while (fim < utf8.size() && (static_cast<unsigned char>(utf8.at(fim)) & 0xC0) == 0x80)
            --fim;
        // Each later encoded word goes on a folded continuation line that starts with a blank.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + utf8.mid(i, fim - i).toBase64() + "?=";
        i = fim;
    }
    return out;
}

Mensagem compor(const Dados &d, const QTimeZone &zona, const QDateTime &agora, const QString &idMensagem)
{
    Mensagem m;
    // The event name is simplified so that line breaks in it become spaces before the subject is
    // encoded into a header.
    m.assunto = QStringLiteral("Convite: %1 - %2").arg(d.evento.simplified(), texto::dataHora(d.inicio, zona));
    m.texto = corpoTexto(d, zona);
    m.html = corpoHtml(d, zona);

    // The boundary is derived from the message id: its Latin-1 bytes in hex, cut to 32 characters,
    // so the boundary uses only 0-9 and a-f and stays the same for the same id.
    const QByteArray fronteira = "=_tarvela_" + idMensagem.toLatin1().toHex().left(32);
    // Takes the text after the sender's first "@"; it becomes the right side of Message-ID.
    const QString dominio = d.remetente.email.section(QLatin1Char('@'), 1);
    // The C locale gives English day and month names as the Date header expects, whatever the
    // system locale; the time is converted to UTC to match the fixed +0000.
    static const QLocale c(QLocale::C);
    QByteArray b;
    b += "From: " + enderecoCabecalho(d.remetente) + "\r\n";
    b += "To: " + enderecoCabecalho(d.destinatario) + "\r\n";
    b += "Subject: " + cabecalhoCodificado(m.assunto) + "\r\n";
    b += "Date: " + c.toString(agora.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() + " +0000\r\n";
    b += "Message-ID: <" + idMensagem.toLatin1() + '@' + dominio.toLatin1() + ">\r\n";
    b += "MIME-Version: 1.0\r\n";
    b += "Content-Type: multipart/alternative; boundary=\"" + fronteira + "\"\r\n";
    b += "\r\n";
    b += "--" + fronteira + "\r\n";
    b += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    // Each body is switched to CRLF line ends before UTF-8 and base64 encoding, so the decoded
    // parts use the same line ends as the message.
    b += base64Linhas(comCrlf(m.texto).toUtf8());
    b += "--" + fronteira + "\r\n";
    b += "Content-Type: text/html; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    b += base64Linhas(comCrlf(m.html).toUtf8());
    // The closing delimiter ends with "--" after the boundary and ends the multipart.
    b += "--" + fronteira + "--\r\n";
    m.bruta = b;
    return m;
}

} // namespace email_convite
