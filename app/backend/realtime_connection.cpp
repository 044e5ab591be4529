/*
 * Keeps one websocket to the realtime endpoint, shared by many channels, each joined to its own
 * topic with its change bindings. join creates a channel, then either sends its join or opens the
 * socket; aoConectar then joins every channel. Incoming messages are routed by topic through
 * aoMensagem to tratarResposta, tratarSistema and tratarMudanca. A channel becomes joined on an ok
 * reply and subscribed on the system ok message, and only a subscribed channel forwards changes
 * whose binding ids it holds. Timers drive heartbeats, join timeouts, per-channel rejoins,
 * back-off reconnects, and closing the socket shortly after the last channel leaves.
 */
#include "backend/realtime_connection.h"

#include <QJsonDocument>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// A heartbeat goes out every 25 s. One still unanswered at the next tick aborts the socket, so a
// dead link is found within about 50 s.
constexpr auto intervaloHeartbeat = std::chrono::seconds(25);
// A join with no reply within 10 s is abandoned and retried through the channel's rejoin timer.
constexpr auto limiteJoin = std::chrono::seconds(10);
// The socket stays open this long after its last channel left, so a screen that rebuilds its
// streams does not reconnect.
constexpr auto esperaFechar = std::chrono::seconds(2);

} // namespace

RealtimeConnection::RealtimeConnection(QUrl base, QString apiKey, TokenProvider token,
                                       QObject *parent)
    : QObject(parent), _apiKey(std::move(apiKey)), _token(std::move(token))
{
    _url = base;
    _url.setScheme(base.scheme() == u"https"_s ? u"wss"_s
                                                            : u"ws"_s);
    _url.setPath(u"/realtime/v1/websocket"_s);
    QUrlQuery consulta;
    consulta.addQueryItem(u"apikey"_s,
                          QString::fromUtf8(QUrl::toPercentEncoding(_apiKey)));
    consulta.addQueryItem(u"vsn"_s, u"1.0.0"_s);
    _url.setQuery(consulta);

    connect(&_socket, &QWebSocket::connected, this, &RealtimeConnection::aoConectar);
    connect(&_socket, &QWebSocket::disconnected, this, &RealtimeConnection::aoDesconectar);
    // An error counts as a disconnect only while the socket is not connected, for example a failed
    // open, which starts the reconnect schedule.
    connect(&_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this] {
        if (_socket.state() != QAbstractSocket::ConnectedState)
            aoDesconectar();
    });
    connect(&_socket, &QWebSocket::textMessageReceived, this, &RealtimeConnection::aoMensagem);

    _heartbeat.setInterval(intervaloHeartbeat);
    connect(&_heartbeat, &QTimer::timeout, this, &RealtimeConnection::aoHeartbeat);
    _reconexao.setSingleShot(true);
    connect(&_reconexao, &QTimer::timeout, this, &RealtimeConnection::conectar);
    _fecharOcioso.setSingleShot(true);
    _fecharOcioso.setInterval(esperaFechar);
    connect(&_fecharOcioso, &QTimer::timeout, this, [this] {
        // Closes only if no channel has joined during the 2 s wait.
        if (_channels.isEmpty())
            _socket.close();
    });
}

RealtimeConnection::~RealtimeConnection()
{
    // Signals are cut before the abort, so it cannot reach aoDesconectar and schedule a reconnect
    // while this object is being destroyed.
    _socket.disconnect(this);
    _socket.abort();
}

std::chrono::milliseconds RealtimeConnection::reconnectDelay(int attempt)
{
    static constexpr std::chrono::milliseconds pausas[] = {std::chrono::seconds(1),
                                                           std::chrono::seconds(2),
                                                           std::chrono::seconds(5),
                                                           std::chrono::seconds(10)};
    // Attempts 0, 1 and 2 wait 1, 2 and 5 s. Attempt 3 and above wait 10 s, and a negative attempt
    // clamps to 1 s.
    return pausas[std::clamp(attempt, 0, 3)];
}

bool RealtimeConnection::isConnected() const
{
    return _socket.state() == QAbstractSocket::ConnectedState;
}

QString RealtimeConnection::proximoRef()
{
    // Refs are increasing decimal strings shared by joins, leaves, heartbeats and token updates,
    // so each reply can be matched to its message.
    return QString::number(++_ref);
}

RealtimeChannel *RealtimeConnection::join(const QString &name, const QJsonArray &bindings)
{
    // The counter gives two joins of the same name distinct topics, such as
    // "realtime:public:items:1" and "realtime:public:items:2".
    const QString topic =
        u"realtime:%1:%2"_s.arg(name).arg(++_contadorTopicos);
    auto *channel = new RealtimeChannel(topic, bindings, this);
    channel->_esperaJoin.setSingleShot(true);
    channel->_esperaJoin.setInterval(limiteJoin);
    // The lambdas use the channel as their context, so they are disconnected when it is deleted.
    connect(&channel->_esperaJoin, &QTimer::timeout, channel, [this, channel] {
        // No answer to the join: leave that attempt and try again later.
        if (isConnected())
            enviar(channel->_topic, u"phx_leave"_s, {}, proximoRef(),
                   channel->_joinRef);
        // Clearing joinRef lets entrar send a new join, and a late reply to the old ref no longer
        // matches in tratarResposta.
        channel->_joinRef.clear();
        agendarRejoin(channel);
    });
    channel->_rejoin.setSingleShot(true);
    connect(&channel->_rejoin, &QTimer::timeout, channel, [this, channel] {
        // While disconnected nothing is sent; aoConectar joins every channel once the socket is
        // back.
        if (isConnected())
            entrar(channel);
    });
    _channels.insert(topic, channel);
    // A new channel cancels a pending idle close.
    _fecharOcioso.stop();
    if (isConnected())
        entrar(channel);
    else
        conectar();
    return channel;
}

void RealtimeConnection::leave(RealtimeChannel *channel)
{
    // A channel that is not registered, or was already left, returns here.
    if (!channel || !_channels.remove(channel->_topic))
        return;
    // phx_leave is sent only for a channel whose join was sent. deleteLater lets any signal
    // currently being delivered finish first.
    if (isConnected() && !channel->_joinRef.isEmpty())
        enviar(channel->_topic, u"phx_leave"_s, {}, proximoRef(), channel->_joinRef);
    channel->deleteLater();
    // With no channel left, a pending reconnect is cancelled and the socket closes after the 2 s
    // wait.
    if (_channels.isEmpty()) {
        _reconexao.stop();
        _fecharOcioso.start();
    }
}

void RealtimeConnection::setAuth(const QString &token)
{
    // A repeated token is not sent again. Channels that are not yet joined get the current token
    // from entrar.
    if (token == _ultimoToken)
        return;
    _ultimoToken = token;
    if (!isConnected())
        return;
    for (RealtimeChannel *channel : std::as_const(_channels))
        if (channel->_joined)
            enviar(channel->_topic, u"access_token"_s,
                   {{u"access_token"_s, token}}, proximoRef(), channel->_joinRef);
}

void RealtimeConnection::conectar()
{
    // Does nothing without channels or when already connected. A socket that is still connecting
    // or closing is aborted and opened again.
    if (_channels.isEmpty() || _socket.state() == QAbstractSocket::ConnectedState)
        return;
    if (_socket.state() != QAbstractSocket::UnconnectedState)
        _socket.abort();
    _socket.open(_url);
}

void RealtimeConnection::aoConectar()
{
    // A successful connection resets the reconnect back-off, drops any pending heartbeat, and
    // rejoins every channel with its own back-off reset.
    _tentativasConexao = 0;
    _heartbeatPendente.clear();
    _heartbeat.start();
    for (RealtimeChannel *channel : std::as_const(_channels)) {
        channel->_tentativas = 0;
        entrar(channel);
    }
}

void RealtimeConnection::aoDesconectar()
{
    _heartbeat.stop();
    _heartbeatPendente.clear();
    for (RealtimeChannel *channel : std::as_const(_channels)) {
        channel->_esperaJoin.stop();
        channel->_rejoin.stop();
        channel->_joinRef.clear();
        // Only channels that were joined or subscribed emit interrupted; a channel still waiting
        // for its join reply stays silent.
        const bool estava = channel->_joined || channel->_subscribed;
        channel->_joined = false;
        channel->_subscribed = false;
        if (estava)
            emit channel->interrupted();
    }
    agendarReconexao();
}

void RealtimeConnection::agendarReconexao()
{
    // A running reconnect timer is not restarted, so an error and a disconnect together count as
    // one attempt.
    if (_channels.isEmpty() || _reconexao.isActive())
        return;
    _reconexao.start(reconnectDelay(_tentativasConexao++));
}

void RealtimeConnection::agendarRejoin(RealtimeChannel *channel)
{
    // A rejoin already scheduled keeps its time. Otherwise the channel's own attempt counter sets
    // the delay.
    if (!channel->_rejoin.isActive())
        channel->_rejoin.start(reconnectDelay(channel->_tentativas++));
}

QCoro::Task<> RealtimeConnection::entrar(QPointer<RealtimeChannel> channel)
{
    QPointer self(this);
    const QString token = co_await _token();
    // Awaiting the token may let anything change, so the connection, the channel and the socket
    // are checked again afterwards. A non-empty joinRef means another entrar already sent the
    // join.
    if (!self || !channel || !isConnected() || !channel->_joinRef.isEmpty())
        co_return;
    _ultimoToken = token;
    const QJsonObject config{
        {u"broadcast"_s,
         QJsonObject{{u"ack"_s, false}, {u"self"_s, false}}},
        {u"presence"_s,
         QJsonObject{{u"enabled"_s, false}, {u"key"_s, QString()}}},
        {u"postgres_changes"_s, channel->_bindings},
        {u"private"_s, false},
    };
    // The join's ref doubles as its join_ref, and replies and close events are matched against it.
    // Old binding ids are cleared because the reply lists new ones.
    channel->_joinRef = proximoRef();
    channel->_bindingIds.clear();
    enviar(channel->_topic, u"phx_join"_s,
           {{u"config"_s, config}, {u"access_token"_s, token}},
           channel->_joinRef, channel->_joinRef);
    // Starts the 10 s join timeout, which the matching reply stops.
    channel->_esperaJoin.start();
}

void RealtimeConnection::enviar(const QString &topic, const QString &event,
                                const QJsonObject &payload, const QString &ref,
                                const QString &joinRef)
{
    QJsonObject mensagem{{u"topic"_s, topic},
                         {u"event"_s, event},
                         {u"payload"_s, payload},
                         {u"ref"_s, ref}};
    // join_ref is left out for messages with no channel join, such as heartbeats.
    if (!joinRef.isEmpty())
        mensagem.insert(u"join_ref"_s, joinRef);
    _socket.sendTextMessage(
        QString::fromUtf8(QJsonDocument(mensagem).toJson(QJsonDocument::Compact)));
}

void RealtimeConnection::aoHeartbeat()
{
    if (!_heartbeatPendente.isEmpty()) {
        // The last heartbeat went unanswered: the connection is dead even if TCP has not noticed.
        _socket.abort();
        return;
    }
    // The ref of the heartbeat in flight. aoMensagem clears it when the matching reply arrives.
    _heartbeatPendente = proximoRef();
    enviar(u"phoenix"_s, u"heartbeat"_s, {}, _heartbeatPendente);
}

void RealtimeConnection::aoMensagem(const QString &texto)
{
    // Text that is not a JSON object yields an empty object, so topic reads empty and the message
    // is dropped at the channel lookup.
    const QJsonObject mensagem = QJsonDocument::fromJson(texto.toUtf8()).object();
    const QString topic = mensagem.value(u"topic"_s).toString();
    const QString event = mensagem.value(u"event"_s).toString();
    const QJsonObject payload = mensagem.value(u"payload"_s).toObject();
    const QString ref = mensagem.value(u"ref"_s).toString();

    if (topic == u"phoenix"_s) {
        if (event == u"phx_reply"_s && ref == _heartbeatPendente)
            _heartbeatPendente.clear();
        return;
    }
    // Messages for topics that have already left are ignored.
    RealtimeChannel *channel = _channels.value(topic);
    if (!channel)
        return;
    if (event == u"phx_reply"_s)
        tratarResposta(channel, ref, payload);
    else if (event == u"system"_s)
        tratarSistema(channel, payload);
    else if (event == u"postgres_changes"_s)
        tratarMudanca(channel, payload);
    else if ((event == u"phx_close"_s || event == u"phx_error"_s)
             && ref == channel->_joinRef) {
        // Closed by the backend (an expired token, a crash on its side): rejoin with a fresh
        // token rather than leave the screen with a list that silently stopped changing.
        const bool estava = channel->_joined || channel->_subscribed;
        // Only a close or error carrying the current join ref reaches here, so one for an
        // abandoned join attempt is ignored.
        channel->_joined = false;
        channel->_subscribed = false;
        channel->_joinRef.clear();
        channel->_esperaJoin.stop();
        if (estava)
            emit channel->interrupted();
        agendarRejoin(channel);
    }
}

void RealtimeConnection::tratarResposta(RealtimeChannel *channel, const QString &ref,
                                        const QJsonObject &payload)
{
    // Only the first reply to the current join counts. Replies with other refs, or arriving after
    // joining, are ignored.
    if (ref.isEmpty() || ref != channel->_joinRef || channel->_joined)
        return;
    channel->_esperaJoin.stop();
    // A refused join is reported and retried with back-off, and the channel stays registered.
    if (payload.value(u"status"_s).toString() != u"ok"_s) {
        const QJsonObject resposta = payload.value(u"response"_s).toObject();
        QString motivo = resposta.value(u"reason"_s).toString();
        if (motivo.isEmpty())
            motivo = u"inscrição recusada pelo servidor"_s;
        channel->_joinRef.clear();
        emit channel->failed(u"Falha na atualização ao vivo: %1"_s.arg(motivo));
        agendarRejoin(channel);
        return;
    }
    channel->_joined = true;
    channel->_tentativas = 0;
    // The server's id for each binding. tratarMudanca forwards a change only if one of its ids is
    // among these.
    const QJsonArray ligacoes = payload.value(u"response"_s)
                                    .toObject()
                                    .value(u"postgres_changes"_s)
                                    .toArray();
    for (const QJsonValue &ligacao : ligacoes)
        channel->_bindingIds.insert(
            static_cast<qint64>(ligacao.toObject().value(u"id"_s).toDouble()));
}

void RealtimeConnection::tratarSistema(RealtimeChannel *channel, const QJsonObject &payload)
{
    const QString extensao = payload.value(u"extension"_s).toString();
    const QString status = payload.value(u"status"_s).toString();
    if (extensao == u"postgres_changes"_s && status == u"ok"_s) {
        // subscribed fires once per join, after the ok reply and on the first system ok only.
        // aoDesconectar and a close event reset both flags.
        if (channel->_joined && !channel->_subscribed) {
            channel->_subscribed = true;
            emit channel->subscribed();
        }
        return;
    }
    // A system error is reported with its message, or with the whole payload as compact JSON when
    // message is not a string. The channel state is left unchanged.
    if (status == u"error"_s) {
        const QJsonValue mensagem = payload.value(u"message"_s);
        emit channel->failed(u"Falha na atualização ao vivo: %1"_s
                                 .arg(mensagem.isString()
                                          ? mensagem.toString()
                                          : QString::fromUtf8(QJsonDocument(payload).toJson(
                                              QJsonDocument::Compact))));
    }
}

void RealtimeConnection::tratarMudanca(RealtimeChannel *channel, const QJsonObject &payload)
{
    // Changes before the subscription is confirmed are dropped.
    if (!channel->_subscribed)
        return;
    const QJsonArray ids = payload.value(u"ids"_s).toArray();
    // With no ids recorded, every change is accepted; otherwise one matching id is enough. For
    // example, binding ids {7, 9} accept a change with ids [3, 9].
    bool nossa = channel->_bindingIds.isEmpty();
    for (const QJsonValue &id : ids)
        if (channel->_bindingIds.contains(static_cast<qint64>(id.toDouble())))
            nossa = true;
    if (nossa)
        emit channel->change(payload.value(u"data"_s).toObject());
}
