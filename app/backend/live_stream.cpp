/*
 * Builds a live row list from a realtime channel plus paged REST reads, and wraps such a list in a
 * converted value. LiveStream joins a channel when constructed. The channel's subscribed signal
 * sets _inscrito and starts carregar, which reads every page. Meanwhile aoMudar queues incoming
 * changes in _pendentes until the load ends, and they are then replayed through LiveRows. The
 * _geracao counter lets a newer load or an interruption stop an older coroutine after its await.
 * LiveQuery listens to rowsChanged and failed, runs the subclass's conversion, and keeps its own
 * loading and error state in step.
 */
#include "backend/live_stream.h"

#include "backend/backend_client.h"
#include "backend/errors.h"
#include "backend/realtime_connection.h"

#include <QJsonArray>
#include <QSet>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The REST interface may cap the rows of one answer (1000 on hosted projects): the initial
// load reads pages of this size.
constexpr qsizetype tamanhoPagina = 1000;

QString chaveDe(const QJsonObject &linha, const QStringList &primaryKey)
{
    QString chave;
    for (const QString &coluna : primaryKey) {
        const QJsonValue v = linha.value(coluna);
        chave += (v.isString() ? v.toString() : QString::number(v.toDouble(), 'g', 17));
        chave += QChar(0x1f);
    }
    return chave;
}

} // namespace

// A BackendError supplies its own message. Any other exception gives its what() text decoded as
// UTF-8.
QString textoDaFalha(const std::exception &erro)
{
    if (const auto *backend = dynamic_cast<const BackendError *>(&erro))
        return backend->mensagem();
    return QString::fromUtf8(erro.what());
}

LiveStream::LiveStream(BackendClient *client, LiveStreamSpec spec, QObject *parent)
    : QObject(parent), _client(client), _spec(std::move(spec)),
      _rows(_spec.primaryKey, _spec.orderColumn, _spec.eq)
{
    // The main binding takes every event on the table. When a filter is set, it is narrowed to the
    // equality filter in the form column=eq.value.
    QJsonObject ligacao{{u"event"_s, u"*"_s},
                        {u"schema"_s, u"public"_s},
                        {u"table"_s, _spec.table}};
    QJsonArray ligacoes;
    if (_spec.eq) {
        ligacao.insert(u"filter"_s,
                       u"%1=eq.%2"_s.arg(_spec.eq->first, _spec.eq->second));
        ligacoes.append(ligacao);
        // A delete carries only the primary key unless the table keeps whole old rows, so it
        // may not match a filter on another column: deletes are taken from the whole table and
        // only rows of this list are removed.
        ligacoes.append(QJsonObject{{u"event"_s, u"DELETE"_s},
                                    {u"schema"_s, u"public"_s},
                                    {u"table"_s, _spec.table}});
    } else {
        ligacoes.append(ligacao);
    }
    // join adds a counter to the topic, so each stream gets its own channel even for the same
    // table.
    _channel = _client->realtime().join(u"public:"_s + _spec.table, ligacoes);
    // Every confirmed subscription starts a fresh load, including the one that follows a rejoin.
    connect(_channel, &RealtimeChannel::subscribed, this, [this] {
        _inscrito = true;
        carregar();
    });
    connect(_channel, &RealtimeChannel::change, this, &LiveStream::aoMudar);
    connect(_channel, &RealtimeChannel::interrupted, this, &LiveStream::aoInterromper);
    connect(_channel, &RealtimeChannel::failed, this, &LiveStream::falhar);
}

LiveStream::~LiveStream()
{
    // _client is a QPointer, so leaving is skipped if the client is already gone.
    if (_client && _channel)
        _client->realtime().leave(_channel);
}

QCoro::Task<> LiveStream::carregar()
{
    // self detects the stream being destroyed during an await. geracao marks this load so that a
    // newer load or an interruption makes it stop.
    QPointer self(this);
    const int geracao = ++_geracao;
    _carregando = true;
    // Changes held for an earlier load are dropped, because this load reads the table again from
    // the start.
    _pendentes.clear();

    QList<QJsonObject> linhas;
    QSet<QString> vistas;
    QString falha;
    // Pages are requested at offsets 0, 1000, 2000 and so on, until a short page arrives.
    for (qsizetype inicio = 0;; inicio += tamanhoPagina) {
        RestQuery consulta(_spec.table);
        consulta.select();
        if (_spec.eq)
            consulta.eq(_spec.eq->first, _spec.eq->second);
        if (!_spec.orderColumn.isEmpty())
            consulta.order(_spec.orderColumn);
        // The key as the last order makes pages follow one another without gaps or repeats.
        for (const QString &coluna : _spec.primaryKey)
            consulta.order(coluna);
        consulta.range(inicio, tamanhoPagina);
        QJsonArray pagina;
        try {
            pagina = (co_await _client->execute(consulta, Cardinality::Many)).toArray();
        } catch (const std::exception &erro) {
            // The failure text is kept, and the loop ends only after the generation check below.
            falha = textoDaFalha(erro);
        }
        // If the stream was destroyed, or _geracao moved on during the await, this load ends
        // without touching any state.
        if (!self || geracao != _geracao)
            co_return;
        if (!falha.isEmpty())
            break;
        for (const QJsonValue &valor : std::as_const(pagina)) {
            const QJsonObject linha = valor.toObject();
            // A row that moved between two pages is listed once; its change is replayed below.
            if (!vistas.contains(chaveDe(linha, _spec.primaryKey))) {
                vistas.insert(chaveDe(linha, _spec.primaryKey));
                linhas.append(linha);
            }
        }
        // A page with fewer than 1000 rows is the last. A table with exactly 1000 rows costs one
        // more, empty, request.
        if (pagina.size() < tamanhoPagina)
            break;
    }

    _carregando = false;
    // A failed load keeps the rows shown before and reports the error. The retry delay grows with
    // _falhasCarga: 1, 2, 5, then 10 seconds.
    if (!falha.isEmpty()) {
        falhar(falha);
        // Try again while subscribed: the changes keep being held until a load succeeds.
        QTimer::singleShot(RealtimeConnection::reconnectDelay(_falhasCarga++), this,
                           [this, geracao] {
                               // The retry runs only if no interruption or newer load has happened
                               // since, and nothing is loading now.
                               if (_inscrito && geracao == _geracao && !_carregando)
                                   carregar();
                           });
        co_return;
    }
    // Success resets the retry count, so the next failure waits 1 second again.
    _falhasCarga = 0;
    _rows.reset(std::move(linhas));
    // Changes that arrived during the load are applied in arrival order on top of the fresh list.
    // One that needs a reload starts a new load, and nothing is emitted until that load ends.
    const QList<QJsonObject> pendentes = std::exchange(_pendentes, {});
    for (const QJsonObject &mudanca : pendentes) {
        if (_rows.apply(mudanca) == LiveRows::Result::NeedsReload) {
            carregar();
            co_return;
        }
    }
    emitir();
}

void LiveStream::aoMudar(const QJsonObject &data)
{
    // Changes before a confirmed subscription, or after an interruption, are dropped; the next
    // load covers them.
    if (!_inscrito)
        return;
    if (_carregando) {
        _pendentes.append(data);
        return;
    }
    switch (_rows.apply(data)) {
    case LiveRows::Result::Unchanged:
        break;
    case LiveRows::Result::Changed:
        emitir();
        break;
    case LiveRows::Result::NeedsReload:
        carregar();
        break;
    }
}

void LiveStream::aoInterromper()
{
    // The list stays as it was last known; the rejoin reloads it.
    _inscrito = false;
    _carregando = false;
    // Bumping the generation makes any load in flight stop at its next check, and turns its
    // pending retry into a no-op.
    ++_geracao;
    _pendentes.clear();
}

// Records the error, ends loading only if it is still on, and forwards the message. The rows are
// not touched.
void LiveStream::falhar(const QString &mensagem)
{
    _error = mensagem;
    emit errorChanged();
    if (_loading) {
        _loading = false;
        emit loadingChanged();
    }
    emit failed(mensagem);
}

void LiveStream::emitir()
{
    // A complete list clears any earlier error.
    if (!_error.isEmpty()) {
        _error.clear();
        emit errorChanged();
    }
    if (_loading) {
        _loading = false;
        emit loadingChanged();
    }
    emit rowsChanged();
}

LiveQuery::LiveQuery(std::unique_ptr<LiveStream> fonte, QObject *parent)
    : QObject(parent), _fonte(std::move(fonte))
{
}

// Called from the LiveValue constructor body, so the conversion is already in place when any
// signal reaches aoMudar.
void LiveQuery::iniciar()
{
    connect(_fonte.get(), &LiveStream::rowsChanged, this, &LiveQuery::aoMudar);
    connect(_fonte.get(), &LiveStream::failed, this, &LiveQuery::falhar);
}

void LiveQuery::aoMudar()
{
    // If the conversion throws, the previous value stays and falhar records the error. On success
    // the error clears and loading ends.
    try {
        converter(_fonte->rows());
    } catch (const std::exception &erro) {
        falhar(textoDaFalha(erro));
        return;
    }
    _hasValue = true;
    definirErro({});
    definirLoading(false);
    emit changed();
}

void LiveQuery::falhar(const QString &mensagem)
{
    definirErro(mensagem);
    definirLoading(false);
    emit failed(mensagem);
}

void LiveQuery::definirLoading(bool valor)
{
    // Emits only on a real change.
    if (_loading == valor)
        return;
    _loading = valor;
    emit loadingChanged();
}

void LiveQuery::definirErro(const QString &valor)
{
    if (_error == valor)
        return;
    _error = valor;
    emit errorChanged();
}
