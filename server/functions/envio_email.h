#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoroTask>

// Delivery of composed e-mails: through an SMTP server when one is configured, otherwise as
// .eml files in the outbox folder (where a person or another program can pick them up).
class EnvioEmail
{
public:
    struct Config {
        QString host;              // SMTP server; empty means "write to the outbox"
        int porta = 0;             // 0: 587 (submission); 465 means implicit TLS
        QString usuario;
        QString senha;
        // "auto": implicit TLS on port 465, elsewhere STARTTLS when the server offers it (and
        // required when a password would otherwise cross the network in clear);
        // "required": TLS or no sending; "none": never TLS (a relay on the same machine).
        QString tls = QStringLiteral("auto");
        QString pastaSaida;        // the outbox folder
        int tempoLimiteSeg = 30;
    };

    struct Item {
        QString de;                // envelope sender (bare address)
        QString para;              // envelope recipient (bare address)
        QByteArray bruta;          // the whole message
        QString nomeArquivo;       // base name of the .eml in the outbox (no folder)
    };

    struct Resultado {
        bool ok = false;
        QString erro;              // the user's message when not ok
    };

    static bool usaSmtp(const Config &c) { return !c.host.isEmpty(); }

    // One result per item, in order. SMTP runs on a worker thread over one connection.
    static QCoro::Task<QList<Resultado>> enviar(Config config, QList<Item> itens);

    // The blocking halves, usable from any thread.
    static QList<Resultado> enviarSmtp(const Config &config, const QList<Item> &itens);
    static QList<Resultado> gravarNaSaida(const QString &pasta, const QList<Item> &itens);
};
