#pragma once

#include "backend/auth_client.h"
#include "backend/errors.h"
#include "backend/live_stream.h"
#include "backend/rest_query.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class RealtimeConnection;
class SessionStore;
class BackendClient;

struct BackendOptions
{
    // Keep the session in the system's secret store (a file readable by its owner only is the
    // fallback either way).
    bool useKeychain = true;
    // Folder of that file; empty: the per-user data folder's "tarvela".
    QString sessionFolder;
    // How often the session's expiry is checked.
    std::chrono::milliseconds refreshTick = std::chrono::seconds(30);
};

// A table request bound to the client that runs it. Build it with BackendClient::from(), chain
// the shape, then finish with one of the awaitable calls.
class QueryBuilder
{
public:
    QueryBuilder &select(const QString &columns = {})
    {
        _query.select(columns);
        return *this;
    }
    QueryBuilder &eq(const QString &column, const QString &value)
    {
        _query.eq(column, value);
        return *this;
    }
    QueryBuilder &order(const QString &column, bool ascending = true)
    {
        _query.order(column, ascending);
        return *this;
    }
    QueryBuilder &insert(const QJsonValue &rows)
    {
        _query.insert(rows);
        return *this;
    }
    QueryBuilder &update(const QJsonObject &values)
    {
        _query.update(values);
        return *this;
    }
    QueryBuilder &remove()
    {
        _query.remove();
        return *this;
    }
    QueryBuilder &upsert(const QJsonValue &rows, const QString &onConflict,
                         bool ignoreDuplicates = false)
    {
        _query.upsert(rows, onConflict, ignoreDuplicates);
        return *this;
    }

    // Every row (a write returns the rows only when select() named columns).
    QCoro::Task<QJsonArray> rows() const;
    // Exactly one row; anything else raises a RequestError.
    QCoro::Task<QJsonObject> single() const;
    // None gives nothing; more than one raises a RequestError.
    QCoro::Task<std::optional<QJsonObject>> maybeSingle() const;
    // A write whose answer is not needed.
    QCoro::Task<> execute() const;

    const RestQuery &query() const { return _query; }

private:
    friend class BackendClient;
    QueryBuilder(BackendClient *client, QString table) : _client(client), _query(std::move(table))
    {
    }

    BackendClient *_client;
    RestQuery _query;
};

// The one backend client of the process: authentication, tables, live row streams and server
// functions, all derived from the backend URL and sent with the publishable key.
class BackendClient : public QObject
{
    Q_OBJECT

public:
    // Opens the client; a stored session is back in place when the task completes.
    static QCoro::Task<std::unique_ptr<BackendClient>> open(QString url, QString anonKey,
                                                            BackendOptions options = {});
    ~BackendClient() override;

    AuthClient &auth() { return *_auth; }
    RealtimeConnection &realtime() { return *_realtime; }
    const QUrl &url() const { return _url; }

    QueryBuilder from(const QString &table) { return QueryBuilder(this, table); }

    // Runs one table request; the decoded answer (an array, an object for Cardinality::One, or
    // null for a write without returned columns). Failures raise RequestError.
    QCoro::Task<QJsonValue> execute(RestQuery query, Cardinality cardinality);

    // POST to /functions/v1/<name> with a JSON body; the decoded answer. Raises FunctionError.
    QCoro::Task<QJsonValue> invoke(QString function, QJsonObject body);

    // A live list of rows, held (and dropped) by the screen that shows it.
    std::unique_ptr<LiveStream> stream(LiveStreamSpec spec);

    // The key under which this backend's session is stored.
    static QString sessionKey(const QUrl &url);
    static QString defaultSessionFolder();

private:
    BackendClient(QUrl url, QString anonKey, BackendOptions options);
    QCoro::Task<HttpResposta> enviarAutenticado(QByteArray verbo, QUrl url,
                                                HttpTransport::Cabecalhos cabecalhos,
                                                QByteArray corpo);

    QUrl _url;
    QString _anonKey;
    QNetworkAccessManager _rede;
    HttpTransport _http;
    SessionStore *_store;
    AuthClient *_auth;
    RealtimeConnection *_realtime;
};
