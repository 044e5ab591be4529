#pragma once

#include "backend/backend_client.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>
#include <QCoroTask>

#include <optional>

// One place suggestion of the place search.
struct SugestaoLocal
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString nome MEMBER nome CONSTANT)
    Q_PROPERTY(QString descricao MEMBER descricao CONSTANT)

public:
    QString id;
    // Empty when the search gave none.
    QString nome;
    QString descricao;

    bool operator==(const SugestaoLocal &) const = default;
};

// The place chosen from a suggestion, with its details.
struct LocalEscolhido
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString nome MEMBER nome CONSTANT)
    Q_PROPERTY(QString endereco MEMBER endereco CONSTANT)
    Q_PROPERTY(QVariant lat READ latQml CONSTANT)
    Q_PROPERTY(QVariant lng READ lngQml CONSTANT)

public:
    QString id;
    QString nome;
    QString endereco;
    std::optional<double> lat;
    std::optional<double> lng;

    bool operator==(const LocalEscolhido &) const = default;

private:
    QVariant latQml() const { return lat ? QVariant(*lat) : QVariant(); }
    QVariant lngQml() const { return lng ? QVariant(*lng) : QVariant(); }
};

// The place search of the backend function "buscar-local": suggestions for a text and the
// details of one suggestion. Both carry the dialog's search session.
class LocalService
{
public:
    explicit LocalService(BackendClient &client) : _client(&client) {}

    // Nothing when the search is not configured on the backend.
    QCoro::Task<std::optional<QList<SugestaoLocal>>> sugerir(QString busca, QString sessao) const;
    QCoro::Task<LocalEscolhido> detalhar(QString placeId, QString sessao) const;

    // A new search session: the current time in microseconds since 1970 UTC, in decimal.
    static QString novaSessao();

    // The readings of the function's answers (failing on any other shape).
    static std::optional<QList<SugestaoLocal>> lerSugestoes(const QJsonValue &resposta);
    static LocalEscolhido lerDetalhes(const QJsonValue &resposta);

private:
    BackendClient *_client;
};
