#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <QCoroTask>

#include <chrono>
#include <functional>

class RealtimeConnection;

// One channel of the realtime connection: a set of table-change bindings under one topic.
class RealtimeChannel : public QObject
{
    Q_OBJECT

public:
    const QString &topic() const { return _topic; }
    bool isSubscribed() const { return _subscribed; }

signals:
    // The backend confirmed the subscription: changes flow from now on. Emitted again after
    // every rejoin, since changes made while the channel was away were not delivered.
    void subscribed();
    // The subscription was lost (connection dropped, channel closed); a rejoin follows.
    void interrupted();
    // One change of a bound table: the "data" object (type, record, old_record, ...).
    void change(const QJsonObject &data);
    // The backend refused or broke the subscription; the connection keeps trying to rejoin.
    void failed(const QString &mensagem);

private:
    friend class RealtimeConnection;
    RealtimeChannel(QString topic, QJsonArray bindings, QObject *parent)
        : QObject(parent), _topic(std::move(topic)), _bindings(std::move(bindings))
    {
    }

    QString _topic;
    QJsonArray _bindings;
    QSet<qint64> _bindingIds;
    QString _joinRef;
    bool _joined = false;
    bool _subscribed = false;
    int _tentativas = 0;
    QTimer _esperaJoin;
    QTimer _rejoin;
};

// The one WebSocket of a backend client, with every channel multiplexed on it: heartbeat,
// reconnection with a growing pause, and rejoin of every channel after it.
class RealtimeConnection : public QObject
{
    Q_OBJECT

public:
    using TokenProvider = std::function<QCoro::Task<QString>()>;

    RealtimeConnection(QUrl base, QString apiKey, TokenProvider token, QObject *parent = nullptr);
    ~RealtimeConnection() override;

    // Joins a new channel listening to `bindings` (postgres_changes entries). The channel
    // belongs to the connection; give it back with leave().
    RealtimeChannel *join(const QString &name, const QJsonArray &bindings);
    void leave(RealtimeChannel *channel);
    // Pushes a renewed access token to every joined channel.
    void setAuth(const QString &token);

    bool isConnected() const;
    int channelCount() const { return _channels.size(); }

    static std::chrono::milliseconds reconnectDelay(int attempt);

private:
    void conectar();
    void aoConectar();
    void aoDesconectar();
    void aoMensagem(const QString &texto);
    void aoHeartbeat();
    void agendarReconexao();
    void agendarRejoin(RealtimeChannel *channel);
    QCoro::Task<> entrar(QPointer<RealtimeChannel> channel);
    void enviar(const QString &topic, const QString &event, const QJsonObject &payload,
                const QString &ref, const QString &joinRef = {});
    QString proximoRef();
    void tratarResposta(RealtimeChannel *channel, const QString &ref, const QJsonObject &payload);
    void tratarSistema(RealtimeChannel *channel, const QJsonObject &payload);
    void tratarMudanca(RealtimeChannel *channel, const QJsonObject &payload);

    QUrl _url;
    QString _apiKey;
    TokenProvider _token;
    QString _ultimoToken;
    QWebSocket _socket;
    QHash<QString, RealtimeChannel *> _channels;
    qint64 _ref = 0;
    qint64 _contadorTopicos = 0;
    QString _heartbeatPendente;
    QTimer _heartbeat;
    QTimer _reconexao;
    QTimer _fecharOcioso;
    int _tentativasConexao = 0;
    bool _conectando = false;
};
