/*
 * Maps Material icon names to code points through one fixed table. codigo looks a name up, nomes
 * lists the table in its own order, and glifo turns a code point into the single-character text
 * QML draws with either icon font family.
 */
#include "ui/icones.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Both fonts place each icon at the same code point.
constexpr std::array<std::pair<std::u16string_view, char32_t>, 66> kIcones{{
    {u"event", 0xE878},
    {u"calendar_today", 0xE935},
    {u"calendar_month", 0xEBCC},
    {u"edit_calendar", 0xE742},
    {u"event_available", 0xE614},
    {u"badge", 0xEA67},
    {u"inventory_2", 0xE1A1},
    {u"inventory", 0xE179},
    {u"payments", 0xEF63},
    {u"admin_panel_settings", 0xEF3D},
    {u"brightness_auto", 0xE1AB},
    {u"light_mode", 0xE518},
    {u"dark_mode", 0xE51C},
    {u"sync", 0xE627},
    {u"logout", 0xE9BA},
    {u"login", 0xEA77},
    {u"add", 0xE145},
    {u"remove", 0xE15B},
    {u"chevron_right", 0xE5CC},
    {u"chevron_left", 0xE5CB},
    {u"celebration", 0xEA65},
    {u"place", 0xE55F},
    {u"explore", 0xE87A},
    {u"play_arrow", 0xE037},
    {u"stop", 0xE047},
    {u"groups", 0xF233},
    {u"notes", 0xE26C},
    {u"manage_accounts", 0xF02E},
    {u"info", 0xE88E},
    {u"checklist", 0xE6B1},
    {u"map", 0xE55B},
    {u"link", 0xE157},
    {u"edit", 0xE3C9},
    {u"person_add", 0xE7FE},
    {u"mail", 0xE158},
    {u"mark_email_unread", 0xF18A},
    {u"picture_as_pdf", 0xE415},
    {u"check_circle", 0xE86C},
    {u"work_outline", 0xE943},
    {u"schedule", 0xE8B5},
    {u"cancel", 0xE5C9},
    {u"chat", 0xE0B7},
    {u"more_vert", 0xE5D4},
    {u"search", 0xE8B6},
    {u"verified_user", 0xE8E8},
    {u"delete", 0xE872},
    {u"person", 0xE7FD},
    {u"cake", 0xE7E9},
    {u"home", 0xE88A},
    {u"phone", 0xE0CD},
    {u"directions_car", 0xE531},
    {u"workspace_premium", 0xE7AF},
    {u"refresh", 0xE5D5},
    {u"date_range", 0xE916},
    {u"clear", 0xE14C},
    {u"close", 0xE5CD},
    {u"keyboard", 0xE312},
    {u"arrow_back", 0xE5C4},
    {u"expand_more", 0xE5CF},
    {u"arrow_drop_down", 0xE5C5},
    {u"arrow_drop_up", 0xE5C7},
    {u"check", 0xE5CA},
    {u"content_copy", 0xE14D},
    {u"error", 0xE000},
    {u"warning", 0xE002},
    {u"arrow_forward", 0xE5C8},
}};

} // namespace

std::optional<char32_t> Icones::codigo(QStringView nome)
{
    // Linear search over the table, where the first entry wins. The comparison is exact and
    // case-sensitive, so "Add" or " add" is not found.
    const auto it = std::find_if(kIcones.begin(), kIcones.end(), [&](const auto &par) {
        return QStringView(par.first) == nome;
    });
    if (it == kIcones.end())
        return std::nullopt;
    return it->second;
}

QStringList Icones::nomes()
{
    QStringList lista;
    // The table size is known in advance, so the list is sized once.
    lista.reserve(int(kIcones.size()));
    for (const auto &[nome, _] : kIcones)
        lista << QString::fromUtf16(nome.data(), qsizetype(nome.size()));
    return lista;
}

QString Icones::glifo(const QString &nome) const
{
    const auto cp = codigo(nome);
    if (!cp) {
        // The warning goes to Qt's message handler. The caller still gets an empty string, which
        // draws nothing.
        qWarning("Ícone desconhecido: %s", qPrintable(nome));
        return {};
    }
    // fromUcs4 produces the UTF-16 form of the code point. For example, "add" at 0xE145 becomes a
    // one-unit string.
    const char32_t texto[] = {*cp};
    return QString::fromUcs4(texto, 1);
}
