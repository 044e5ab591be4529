/*
 * Sends one HTTP request through a QNetworkAccessManager and turns the reply into an HttpResposta
 * value. enviar() sets a 30-second transfer limit and the raw headers, awaits the reply, and
 * copies status, body, content type and headers. Status 0 marks a request with no HTTP answer, and
 * the reason goes in falhaRede.
 */
#include "backend/http_transport.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {
// A backend that accepted the connection but never answers must not hang a screen for ever.
constexpr int limiteTransferenciaMs = 30000;
} // namespace

// Names are compared case-insensitively; the first match wins, and an absent header gives an empty
// array.
QByteArray HttpResposta::cabecalho(const QByteArray &nome) const
{
    for (const auto &[chave, valor] : cabecalhos)
        if (chave.compare(nome, Qt::CaseInsensitive) == 0)
            return valor;
    return {};
}

// An empty body gives null, and a top-level object or array is returned as it is. Scalars are
// retried inside brackets: body 3 parses as [3] and yields 3. Any other body, such as plain text
// or "1,2" (which wraps to two elements), is returned as text.
QJsonValue HttpResposta::corpoDecodificado() const
{
    if (corpo.isEmpty())
        return QJsonValue::Null;
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(corpo, &erro);
    if (erro.error == QJsonParseError::NoError) {
        if (doc.isObject())
            return doc.object();
        if (doc.isArray())
            return doc.array();
    }
    // Scalars at the top level ("true", "3", "\"x\"") are not documents for QJsonDocument.
    const QJsonDocument embrulhado = QJsonDocument::fromJson("[" + corpo + "]", &erro);
    if (erro.error == QJsonParseError::NoError && embrulhado.array().size() == 1)
        return embrulhado.array().first();
    return QString::fromUtf8(corpo);
}

QCoro::Task<HttpResposta> HttpTransport::enviar(QByteArray verbo, QUrl url, Cabecalhos cabecalhos,
                                                QByteArray corpo)
{
    QNetworkRequest pedido(url);
    pedido.setTransferTimeout(limiteTransferenciaMs);
    for (const auto &[nome, valor] : cabecalhos)
        pedido.setRawHeader(nome, valor);

    // The reply is a child of the manager and may be deleted while it is awaited. A null pointer
    // afterwards is reported as a cancelled request with status 0.
    QPointer<QNetworkReply> resposta;
    if (verbo == "GET")
        resposta = _rede->get(pedido);
    else
        resposta = _rede->sendCustomRequest(pedido, verbo, corpo);

    co_await qCoro(resposta.data()).waitForFinished();

    HttpResposta r;
    if (!resposta) {
        r.falhaRede = u"pedido cancelado"_s;
        co_return r;
    }
    // deleteLater() lets the reads below run; the reply is freed once control returns to the event
    // loop.
    resposta->deleteLater();
    r.status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.corpo = resposta->readAll();
    r.tipoConteudo = resposta->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    r.cabecalhos = resposta->rawHeaderPairs();
    if (r.status == 0)
        r.falhaRede = resposta->errorString();
    co_return r;
}
