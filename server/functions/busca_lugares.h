#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <QCoroTask>

class QNetworkAccessManager;

// Relay of "buscar-local" to the place-search provider (the Places API of Google Maps): text
// suggestions and the details of one suggestion, with the caller's session token passed on so
// the provider bills one search session. Answers are mapped to the shapes the application reads.
class BuscaLugares
{
public:
    struct Config {
        QUrl urlBase;      // e.g. https://places.googleapis.com
        QString chave;     // API key; empty means not configured
        QString idioma = QStringLiteral("pt-BR");
        QString regiao = QStringLiteral("br");
    };

    BuscaLugares(QNetworkAccessManager &rede, Config config);

    bool configurado() const { return !m_config.chave.isEmpty(); }

    // {"configurado": true, "sugestoes": [{"id", "nome", "descricao"}]} or, on a provider
    // failure, {"configurado": true, "erro": "..."}.
    QCoro::Task<QJsonObject> sugerir(QString busca, QString sessao);

    // {"configurado": true, "local": {"id", "nome", "endereco", "lat", "lng"}} or
    // {"configurado": true, "erro": "..."}.
    QCoro::Task<QJsonObject> detalhar(QString placeId, QString sessao);

    // The mapping of the provider's answers, apart so it can be checked without a network.
    static QJsonObject mapearSugestoes(const QJsonObject &resposta);
    static QJsonObject mapearDetalhes(const QJsonObject &resposta);
    // The provider's error body, or the status alone, as the user's message.
    static QString mensagemDeErro(int status, const QByteArray &corpo);
    // Place identifiers are opaque tokens of letters, digits, "-" and "_".
    static bool placeIdValido(const QString &placeId);

private:
    QNetworkAccessManager &m_rede;
    Config m_config;
};
