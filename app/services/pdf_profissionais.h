#pragma once

#include "models/equipe.h"
#include "models/evento.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The registry fields that the team PDF can show besides the name, in the order of the
// options dialog's checkboxes and of the table's columns.
enum class CampoFicha { categoria, cpf, rg, nascimento, telefone, email, endereco, placa };

inline constexpr std::array<CampoFicha, 8> todosCamposFicha = {
    CampoFicha::categoria, CampoFicha::cpf,      CampoFicha::rg,       CampoFicha::nascimento,
    CampoFicha::telefone,  CampoFicha::email,    CampoFicha::endereco, CampoFicha::placa,
};

// The field's label: checkbox text and column heading.
QString rotulo(CampoFicha campo);

// One row of the table: a professional and the name of the category for which he or she was
// called (absent when the invitation has none or the category no longer exists).
struct EntradaFicha
{
    std::optional<QString> categoria;
    Profissional profissional;
};

// The text of one cell; an absent value gives the empty text.
QString valorCampo(CampoFicha campo, const EntradaFicha &entrada);

// Eleven digits as 999.999.999-99; anything else as stored (absent gives the empty text).
QString formatarCpf(const std::optional<QString> &cpf);

// "equipe-<the event's name reduced to a-z, 0-9 and single hyphens>.pdf", or
// "equipe-evento.pdf" when nothing of the name is left.
QString nomeArquivoPdf(const QString &nomeEvento);

// The team of an event as an A4 PDF document: a header with the event, a table with the name
// and the chosen fields (in `todosCamposFicha` order whatever the order of `campos`), one row
// per entry in the given order, and "Página N de M" on every page. Throws std::runtime_error
// with a Portuguese message when the PDF writer fails.
QByteArray gerarPdfEquipe(const QList<CampoFicha> &campos, const Evento &evento,
                          const QList<EntradaFicha> &entradas);
