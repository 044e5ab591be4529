#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

// Composition of the invitation e-mail (RFC 5322 + MIME, UTF-8) sent by "convidar".
namespace email_convite {

struct Endereco {
    QString nome;     // display name, may be empty
    QString email;    // bare address
};

// Parses "Nome <a@b.c>" or "a@b.c". Gives nothing for an address that is not usable in a
// header or an SMTP envelope (no "@", blanks, control characters, angle brackets...).
std::optional<Endereco> lerEndereco(const QString &texto);

// Whether a bare address is usable (one "@", no blanks, controls, quotes or brackets).
bool enderecoValido(const QString &email);

struct Dados {
    Endereco remetente;
    Endereco destinatario;
    QString evento;
    QDateTime inicio;
    QDateTime termino;
    QString local;
    QString endereco;
    QString categoria;    // empty without category
    // Either the short link, or the two answer links.
    QString linkCurto;
    QString linkSim;
    QString linkNao;
};

struct Mensagem {
    QString assunto;
    QString texto;        // the plain-text body
    QString html;         // the HTML body
    QByteArray bruta;     // the whole message as sent (CRLF line ends)
};

// `agora` is the Date header; `idMensagem` the unique part of Message-ID.
Mensagem compor(const Dados &d, const QTimeZone &zona, const QDateTime &agora, const QString &idMensagem);

// RFC 2047 encoded words for a header value with non-ASCII text (left as is when plain ASCII).
QByteArray cabecalhoCodificado(const QString &valor);

} // namespace email_convite
