#pragma once
// The server's own PostgreSQL cluster in DATA/pg: created with initdb on first start and
// started as a child process on every start, listening only on a Unix socket in DATA/pg/run
// (no TCP). When the server runs as root, initdb and postgres run as an unprivileged system
// account (ServerConfig::pgUser) that owns DATA/pg. The child gets SIGINT (fast shutdown)
// when the server exits, even if it dies without cleaning up (PR_SET_PDEATHSIG).
#include "core/config.h"

#include <QCoroTask>
#include <QObject>
#include <QProcess>
#include <memory>

class EmbeddedPostgres : public QObject {
    Q_OBJECT
public:
    explicit EmbeddedPostgres(const ServerConfig &config, QObject *parent = nullptr);
    ~EmbeddedPostgres() override;

    // Creates the cluster if needed and starts it; false with a message on failure.
    QCoro::Task<bool> start(QString *error);
    // Fast shutdown; waits up to 15 s.
    void stop();

    // libpq connection string for `user` on the cluster's socket.
    QByteArray conninfo(const QString &user, const QString &database = QStringLiteral("postgres")) const;
    QString clusterDir() const;

signals:
    void exitedUnexpectedly();

private:
    bool prepareFolders(QString *error);
    QCoro::Task<bool> runInitdb(QString *error);
    void setupChild(QProcess &p) const;

    const ServerConfig &m_config;
    std::unique_ptr<QProcess> m_postgres;
    bool m_stopping = false;
    int m_uid = -1;  // account that runs the cluster when we are root
    int m_gid = -1;
};
