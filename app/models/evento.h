/*
 * Declares Evento, a Q_GADGET value record for one agenda event whose properties QML reads as
 * CONSTANT. Start and end are held as Instante. The inicio and termino getters and properties give
 * a QDateTime through momento, while inicioExato and terminoExato return the stored Instante
 * itself. Optional fields are exposed to QML as QVariant through private Qml accessors.
 */
#pragma once

#include "models/instante.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

// One row of `eventos`: an event of the agenda.
class Evento
{
    Q_GADGET
    Q_PROPERTY(QVariant id READ idQml CONSTANT)
    Q_PROPERTY(QString nome READ nome CONSTANT)
    Q_PROPERTY(QString local READ local CONSTANT)
    Q_PROPERTY(QDateTime inicio READ inicio CONSTANT)
    Q_PROPERTY(QDateTime termino READ termino CONSTANT)
    Q_PROPERTY(int qtdProfissionais READ qtdProfissionais CONSTANT)
    Q_PROPERTY(QVariant observacoes READ observacoesQml CONSTANT)
    Q_PROPERTY(QVariant coordenadorId READ coordenadorIdQml CONSTANT)
    Q_PROPERTY(QVariant localEndereco READ localEnderecoQml CONSTANT)
    Q_PROPERTY(QVariant localPlaceId READ localPlaceIdQml CONSTANT)
    Q_PROPERTY(QVariant localLat READ localLatQml CONSTANT)
    Q_PROPERTY(QVariant localLng READ localLngQml CONSTANT)

public:
    Evento() = default;
    Evento(std::optional<QString> id, QString nome, QString local, Instante inicio, Instante termino,
           int qtdProfissionais, std::optional<QString> observacoes = {},
           std::optional<QString> coordenadorId = {}, std::optional<QString> localEndereco = {},
           std::optional<QString> localPlaceId = {}, std::optional<double> localLat = {},
           std::optional<double> localLng = {});

    // Throws ErroConversao when a required column or an instant cannot be read.
    static Evento fromMap(const QJsonObject &linha);
    // The eleven columns other than id, nulls included.
    QJsonObject toMap() const;

    // The place on Google Maps: a search for `local` (and the address when there is one),
    // pinned to the place id when the place came from the place search.
    QUrl linkMaps() const;
    // Public so that callers can compare against the host that linkMaps puts into its URL.
    static constexpr const char *hostGoogleMaps = "www.google.com";

    const std::optional<QString> &id() const { return _id; }
    QString nome() const { return _nome; }
    QString local() const { return _local; }
    QDateTime inicio() const { return _inicio.momento(); }
    QDateTime termino() const { return _termino.momento(); }
    // Returns the Instante that fromMap stored, and that toMap serialises through paraJson.
    const Instante &inicioExato() const { return _inicio; }
    const Instante &terminoExato() const { return _termino; }
    int qtdProfissionais() const { return _qtdProfissionais; }
    const std::optional<QString> &observacoes() const { return _observacoes; }
    const std::optional<QString> &coordenadorId() const { return _coordenadorId; }
    const std::optional<QString> &localEndereco() const { return _localEndereco; }
    const std::optional<QString> &localPlaceId() const { return _localPlaceId; }
    const std::optional<double> &localLat() const { return _localLat; }
    const std::optional<double> &localLng() const { return _localLng; }

    // Compares the Instante members with their own operator==, along with every other field.
    bool operator==(const Evento &outro) const = default;

private:
    QVariant idQml() const;
    QVariant observacoesQml() const;
    QVariant coordenadorIdQml() const;
    QVariant localEnderecoQml() const;
    QVariant localPlaceIdQml() const;
    QVariant localLatQml() const;
    QVariant localLngQml() const;

    std::optional<QString> _id;
    QString _nome;
    QString _local;
    Instante _inicio;
    Instante _termino;
    // Zero only for a default-constructed Evento. fromMap requires the column.
    int _qtdProfissionais = 0;
    std::optional<QString> _observacoes;
    std::optional<QString> _coordenadorId;
    std::optional<QString> _localEndereco;
    std::optional<QString> _localPlaceId;
    // Independent of _localLng. Neither linkMaps nor toMap requires the two to come as a pair.
    std::optional<double> _localLat;
    std::optional<double> _localLng;
};
