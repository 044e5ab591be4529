#pragma once

#include "models/evento.h"

#include <QDateTime>
#include <QString>

// Links that put events into the users' calendars: the personal feed served by the backend,
// its subscription for the system calendar and for Google Calendar, and a one-off link that
// adds one event to Google Calendar. Stateless; the links that open go through UrlLauncher and
// whether the system could open them is not reported.
class CalendarioService
{
public:
    CalendarioService() = delete;

    // The backend URL, "/functions/v1/agenda-ics?token=" and the token as stored.
    static QString urlFeed(const QString &token);
    // Opens the feed with the scheme "webcal" (taken by the calendar application registered
    // for it). A feed link that does not parse opens nothing.
    static void assinarNoAppDoSistema(const QString &token);
    // Opens Google Calendar's subscription page with the feed's webcal address in "cid".
    static void assinarNoGoogle(const QString &token);
    // Opens Google Calendar's event template filled with the event.
    static void adicionarEventoNoGoogle(const Evento &evento);
    // The instant in UTC as "20250314T230000Z" (year not padded, seconds' fractions dropped).
    static QString _utc(const QDateTime &instante);

    static constexpr const char *hostGoogleCalendar = "calendar.google.com";
};
