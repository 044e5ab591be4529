#pragma once

#include "backend/backend_client.h"
#include "models/evento.h"

#include <QList>
#include <QString>
#include <QCoroTask>

#include <memory>
#include <optional>

// The queries on `eventos` and the signed-in user's calendar token. Holds only the shared
// client; create one wherever it is needed.
class EventosRepository
{
public:
    explicit EventosRepository(BackendClient &client) : _client(&client) {}

    // Every event the backend lets the user read, ascending by start.
    std::unique_ptr<LiveValue<QList<Evento>>> observarEventos() const;
    // The event, or nothing once it is deleted (or not visible).
    std::unique_ptr<LiveValue<std::optional<Evento>>> observarEvento(QString id) const;

    // Inserts an event without id, updates the row of one with id; the row is not read back.
    QCoro::Task<> salvar(Evento evento) const;
    QCoro::Task<> excluir(QString id) const;
    // Fails without a session, without exactly one profile row, or when the token is null.
    QCoro::Task<QString> tokenAgenda() const;

private:
    BackendClient *_client;
};
