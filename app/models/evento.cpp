/*
 * Converts agenda events between backend rows and the Evento record, and builds a Google Maps
 * search link for the event's place. fromMap reads the start and end as Instante values and the
 * place fields as optional text and numbers. toMap writes these back, with explicit nulls for
 * absent optionals, and writes the instants through Instante::paraJson. linkMaps assembles query
 * parameters and leaves their encoding to Formatos::montarQuery.
 */
#include "models/evento.h"

#include "formatos.h"

#include "models/colunas.h"
#include "models/opcional_qml.h"

Evento::Evento(std::optional<QString> id, QString nome, QString local, Instante inicio,
               Instante termino, int qtdProfissionais, std::optional<QString> observacoes,
               std::optional<QString> coordenadorId, std::optional<QString> localEndereco,
               std::optional<QString> localPlaceId, std::optional<double> localLat,
               std::optional<double> localLng)
    : _id(std::move(id)), _nome(std::move(nome)), _local(std::move(local)),
      _inicio(std::move(inicio)), _termino(std::move(termino)), _qtdProfissionais(qtdProfissionais),
      _observacoes(std::move(observacoes)), _coordenadorId(std::move(coordenadorId)),
      _localEndereco(std::move(localEndereco)), _localPlaceId(std::move(localPlaceId)),
      _localLat(localLat), _localLng(localLng)
{
}

// nome, local, inicio, termino and qtd_profissionais are required. Nothing checks that termino
// comes after inicio. local_lat and local_lng are read separately, so one may be present without
// the other.
Evento Evento::fromMap(const QJsonObject &linha)
{
    const Colunas c(QStringLiteral("Evento"), linha);
    return Evento(c.textoOpcional(QStringLiteral("id")), c.texto(QStringLiteral("nome")),
                  c.texto(QStringLiteral("local")), c.instante(QStringLiteral("inicio")),
                  c.instante(QStringLiteral("termino")), c.inteiro(QStringLiteral("qtd_profissionais")),
                  c.textoOpcional(QStringLiteral("observacoes")),
                  c.textoOpcional(QStringLiteral("coordenador_id")),
                  c.textoOpcional(QStringLiteral("local_endereco")),
                  c.textoOpcional(QStringLiteral("local_place_id")),
                  c.realOpcional(QStringLiteral("local_lat")),
                  c.realOpcional(QStringLiteral("local_lng")));
}

// Unlike Profissional::toMap, nothing is trimmed here. id is left out, and absent optionals are
// written as JSON null instead of having their keys omitted.
QJsonObject Evento::toMap() const
{
    using namespace colunas;
    return {
        {QStringLiteral("nome"), _nome},
        {QStringLiteral("local"), _local},
        {QStringLiteral("inicio"), _inicio.paraJson()},
        {QStringLiteral("termino"), _termino.paraJson()},
        {QStringLiteral("qtd_profissionais"), _qtdProfissionais},
        {QStringLiteral("observacoes"), textoOuNulo(_observacoes)},
        {QStringLiteral("coordenador_id"), textoOuNulo(_coordenadorId)},
        {QStringLiteral("local_endereco"), textoOuNulo(_localEndereco)},
        {QStringLiteral("local_place_id"), textoOuNulo(_localPlaceId)},
        {QStringLiteral("local_lat"), realOuNulo(_localLat)},
        {QStringLiteral("local_lng"), realOuNulo(_localLng)},
    };
}

// The coordinates are not used. For local "Teatro" and endereco "Rua A, 10", the query is "Teatro,
// Rua A, 10". Without an endereco, the query is local alone.
QUrl Evento::linkMaps() const
{
    QList<QPair<QString, QString>> parametros = {
        {QStringLiteral("api"), QStringLiteral("1")},
        {QStringLiteral("query"),
         _localEndereco ? _local + QStringLiteral(", ") + *_localEndereco : _local},
    };
    // Added only when a place id exists, after api and query, so the parameter order is fixed.
    if (_localPlaceId)
        parametros.append({QStringLiteral("query_place_id"), *_localPlaceId});
    // StrictMode parsing marks the URL invalid instead of tolerating characters that montarQuery
    // left unencoded.
    return QUrl(QStringLiteral("https://%1/maps/search/?%2")
                    .arg(QLatin1String(hostGoogleMaps), Formatos::montarQuery(parametros)),
                QUrl::StrictMode);
}

QVariant Evento::idQml() const { return opcionalParaQml(_id); }
QVariant Evento::observacoesQml() const { return opcionalParaQml(_observacoes); }
QVariant Evento::coordenadorIdQml() const { return opcionalParaQml(_coordenadorId); }
QVariant Evento::localEnderecoQml() const { return opcionalParaQml(_localEndereco); }
QVariant Evento::localPlaceIdQml() const { return opcionalParaQml(_localPlaceId); }
QVariant Evento::localLatQml() const { return opcionalParaQml(_localLat); }
QVariant Evento::localLngQml() const { return opcionalParaQml(_localLng); }
