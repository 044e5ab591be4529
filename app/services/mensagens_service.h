#pragma once

#include "models/equipe.h"
#include "models/evento.h"

#include <QString>

#include <optional>

// The pieces of a WhatsApp invitation: the text with its answer links, the phone in the form
// the click-to-chat link needs, and the opening of that link. Stateless.
class MensagensService
{
public:
    MensagensService() = delete;

    // The invitation text; `categoria` is the name of the category the professional is called
    // for, absent when the invitation has none or it is not found. With a short link the text
    // carries that one link, otherwise the two answer links.
    static QString textoConvite(const Evento &evento, const Profissional &profissional,
                                const QString &token, const QString &codigo,
                                const std::optional<QString> &categoria);
    // The backend's answer link for yes or no; the token goes in as stored.
    static QString linkResposta(const QString &token, bool sim);
    // The site URL, "/c/" and the code; absent without site URL or without code.
    static std::optional<QString> linkCurto(const QString &codigo);
    // Digits only, one leading zero dropped, "55" put in front of a 10- or 11-digit Brazilian
    // number; absent when fewer than 12 digits remain or there is no phone.
    static std::optional<QString> telefoneWhatsApp(const std::optional<QString> &telefone);
    // Opens the click-to-chat link for the normalised phone with the text filled in; true when
    // the system could open it.
    static bool abrirWhatsApp(const QString &telefone, const QString &texto);

    static constexpr const char *hostWhatsApp = "wa.me";
};
