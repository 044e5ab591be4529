#pragma once

#include "backend/live_rows.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class BackendClient;
class RealtimeChannel;

// What a live stream follows: a table with its primary key, at most one equality filter and
// at most one ascending order column.
struct LiveStreamSpec
{
    QString table;
    QStringList primaryKey;
    std::optional<std::pair<QString, QString>> eq;
    QString orderColumn;
};

// A live list of table rows, owned by whoever shows it. It joins its own channel, loads the
// rows once the subscription is confirmed (changes arriving meanwhile are held and replayed),
// then follows every change; after a reconnection it reloads, so nothing is missed and no
// stale row stays. Destroying it leaves the channel.
class LiveStream : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    LiveStream(BackendClient *client, LiveStreamSpec spec, QObject *parent = nullptr);
    ~LiveStream() override;

    const QList<QJsonObject> &rows() const { return _rows.rows(); }
    // True until the first complete list (or the first failure).
    bool loading() const { return _loading; }
    // The last failure's text; empty once a complete list arrived after it.
    QString error() const { return _error; }
    const LiveStreamSpec &spec() const { return _spec; }

signals:
    // The complete current list (rows()).
    void rowsChanged();
    void failed(const QString &mensagem);
    void loadingChanged();
    void errorChanged();

private:
    QCoro::Task<> carregar();
    void aoMudar(const QJsonObject &data);
    void aoInterromper();
    void falhar(const QString &mensagem);
    void emitir();

    QPointer<BackendClient> _client;
    LiveStreamSpec _spec;
    QPointer<RealtimeChannel> _channel;
    LiveRows _rows;
    QList<QJsonObject> _pendentes;
    bool _carregando = false;
    bool _inscrito = false;
    int _geracao = 0;
    int _falhasCarga = 0;
    bool _loading = true;
    QString _error;
};

// A live stream seen through a conversion: what a screen holds. Every complete list is
// converted (e.g. row by row into records); a conversion that fails turns that update into an
// error and keeps the previous value.
class LiveQuery : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    bool loading() const { return _loading; }
    QString error() const { return _error; }
    // True once a first value was converted.
    bool hasValue() const { return _hasValue; }

signals:
    void changed();
    void failed(const QString &mensagem);
    void loadingChanged();
    void errorChanged();

protected:
    LiveQuery(std::unique_ptr<LiveStream> fonte, QObject *parent);
    // Throws when the rows cannot become the value.
    virtual void converter(const QList<QJsonObject> &rows) = 0;
    void iniciar();

private:
    void aoMudar();
    void falhar(const QString &mensagem);
    void definirLoading(bool valor);
    void definirErro(const QString &valor);

    std::unique_ptr<LiveStream> _fonte;
    bool _loading = true;
    bool _hasValue = false;
    QString _error;
};

template<typename T>
class LiveValue : public LiveQuery
{
public:
    using Conversion = std::function<T(const QList<QJsonObject> &)>;

    LiveValue(std::unique_ptr<LiveStream> fonte, Conversion conversao, QObject *parent = nullptr)
        : LiveQuery(std::move(fonte), parent), _conversao(std::move(conversao))
    {
        iniciar();
    }

    const T &value() const { return _valor; }

protected:
    void converter(const QList<QJsonObject> &rows) override { _valor = _conversao(rows); }

private:
    Conversion _conversao;
    T _valor{};
};

// Text of any failure caught while converting or requesting.
QString textoDaFalha(const std::exception &erro);
