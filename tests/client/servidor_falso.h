/*
 * Runs a test HTTP server on loopback, on a port the system picks. Requests to any path land in
 * the missing handler, which records them in pedidos and answers with responder, or with 404 and
 * {} when responder is unset.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QList>
#include <QUrl>

#include <functional>

// A few HTTP answers on loopback, for the endpoints whose answers a test must choose (server
// functions with every answer shape, an authentication service that refuses a refresh).
// Every request is recorded; `responder` decides each answer.
class ServidorFalso
{
public:
    struct Pedido
    {
        QByteArray metodo;
        QUrl url;
        QByteArray corpo;
        QHash<QByteArray, QByteArray> cabecalhos;
    };
    struct Resposta
    {
        int status = 200;
        QByteArray corpo;
        QByteArray tipo = "application/json";
    };

    ServidorFalso()
    {
        _servidor.setMissingHandler(
            [this](const QHttpServerRequest &pedido, QHttpServerResponder &&resposta) {
                Pedido p;
                p.metodo = metodoDe(pedido.method());
                p.url = pedido.url();
                p.corpo = pedido.body();
                for (const auto &[nome, valor] : pedido.headers())
                    p.cabecalhos.insert(nome.toLower(), valor);
                pedidos.append(p);
                const Resposta r = responder ? responder(p) : Resposta{404, "{}"};
                resposta.write(r.corpo, r.tipo,
                               static_cast<QHttpServerResponder::StatusCode>(r.status));
            });
        // listen returns the chosen port, or 0 on failure, which ok() reports.
        _porta = _servidor.listen(QHostAddress::LocalHost, 0);
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(_porta); }
    bool ok() const { return _porta > 0; }

    std::function<Resposta(const Pedido &)> responder;
    QList<Pedido> pedidos;

private:
    static QByteArray metodoDe(QHttpServerRequest::Method m)
    {
        switch (m) {
        case QHttpServerRequest::Method::Get: return "GET";
        case QHttpServerRequest::Method::Post: return "POST";
        case QHttpServerRequest::Method::Patch: return "PATCH";
        case QHttpServerRequest::Method::Delete: return "DELETE";
        case QHttpServerRequest::Method::Put: return "PUT";
        // HEAD, OPTIONS and any other method are all recorded as OTHER.
        default: return "OTHER";
        }
    }

    QHttpServer _servidor;
    quint16 _porta = 0;
};
