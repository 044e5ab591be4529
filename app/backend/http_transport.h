#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QCoroTask>

// One HTTP exchange as the backend client sees it.
struct HttpResposta
{
    // 0 when no answer came (connection refused, timeout, ...): `falhaRede` says why.
    int status = 0;
    QByteArray corpo;
    QByteArray tipoConteudo;
    QString falhaRede;
    QList<QPair<QByteArray, QByteArray>> cabecalhos;

    bool ok() const { return status >= 200 && status <= 299; }
    QByteArray cabecalho(const QByteArray &nome) const;
    // JSON bodies decoded; any other non-empty body as its text; an empty body as null.
    QJsonValue corpoDecodificado() const;
};

class HttpTransport
{
public:
    using Cabecalhos = QList<QPair<QByteArray, QByteArray>>;

    explicit HttpTransport(QNetworkAccessManager *rede) : _rede(rede) {}

    QCoro::Task<HttpResposta> enviar(QByteArray verbo, QUrl url, Cabecalhos cabecalhos,
                                     QByteArray corpo = {});

private:
    QNetworkAccessManager *_rede;
};
