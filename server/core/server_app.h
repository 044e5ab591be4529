#pragma once
// The running server: starts (or connects to) PostgreSQL, migrates, installs the modules,
// listens, writes DATA/client.json and prints the same on one line. stop() shuts down in
// order (HTTP, modules, pools, cluster).
#include "core/config.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <memory>

class Database;
class EmbeddedPostgres;
class HttpServer;
class Jwt;
struct ServerContext;

class ServerApp : public QObject {
    Q_OBJECT
public:
    explicit ServerApp(ServerConfig config, QObject *parent = nullptr);
    ~ServerApp() override;

    QCoro::Task<bool> start(QString *error);
    void stop();

    QJsonObject clientInfo() const;

signals:
    void fatal(const QString &message);

private:
    bool loadSecret(QString *error);

    ServerConfig m_config;
    QByteArray m_secret;
    std::unique_ptr<EmbeddedPostgres> m_postgres;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Database> m_ownerDb;
    std::unique_ptr<Jwt> m_jwt;
    std::unique_ptr<QObject> m_root;
    std::unique_ptr<HttpServer> m_http;
    std::unique_ptr<ServerContext> m_ctx;
};
