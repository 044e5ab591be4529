#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

// The answer page that a professional opens from an invitation link (the answer links and the
// short link). Pure rendering: the caller finds the invitation and records the answer.
namespace pagina_convite {

struct Convite {
    QString profissional;  // the professional's name
    QString evento;
    QDateTime inicio;
    QDateTime termino;
    QString local;
    QString endereco;
    QString categoria;     // empty without a category
    QString status;        // pendente, enviado, confirmado or recusado
};

// Where the page's form posts and what it carries besides the answer: the answer function's form
// carries the token in a hidden field; the short link's form posts back to the short link itself.
struct Formulario {
    QString acao;            // the form's action (a path)
    QString token;           // empty when the action itself identifies the invitation
};

// The question, before any answer: the event and one tap to answer. `sugerida` is the answer that
// the opened link carried ("sim" or "nao"), which becomes the highlighted button; empty shows
// both buttons alike. `aviso` is an optional line above the buttons.
QString pergunta(const Convite &c, const Formulario &f, const QString &sugerida,
                 const QTimeZone &zona, const QString &aviso = {});

// After the answer was recorded now (`agora` true) or earlier: the outcome and, for an earlier
// answer, that it is final.
QString resultado(const Convite &c, bool agora, const QTimeZone &zona);

// No invitation for this token or code.
QString naoEncontrado();

// The answer could not be read or written (the database is out of reach).
QString indisponivel();

} // namespace pagina_convite
