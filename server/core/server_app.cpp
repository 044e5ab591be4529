/*
 * Starts the server step by step and shuts it down again. start() prepares the data folder and the
 * signing secret, then either starts embedded PostgreSQL or uses the configured URL. It migrates
 * through a short-lived owner connection, opens two pools, and builds the HTTP server with a key
 * check and the shared ServerContext. It then listens, derives the public URL, installs the
 * modules and writes client.json; any failure fills *error and returns false. stop() releases
 * everything in dependency order, and the destructor also calls it.
 */
#include "core/server_app.h"

#include "core/database.h"
#include "core/embedded_postgres.h"
#include "core/http_server.h"
#include "core/jwt.h"
#include "core/migrator.h"
#include "core/server_context.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSaveFile>

#include <sys/stat.h>

ServerApp::ServerApp(ServerConfig config, QObject *parent) : QObject(parent), m_config(std::move(config)) {}

ServerApp::~ServerApp()
{
    // stop() checks or resets each member, so a second call finds nothing left to shut down.
    stop();
}

bool ServerApp::loadSecret(QString *error)
{
    // A configured secret takes precedence over the file; the 32-byte minimum below applies only
    // to a secret read from the file.
    if (!m_config.jwtSecret.isEmpty()) {
        m_secret = m_config.jwtSecret.toUtf8();
        return true;
    }
    const QString path = QDir(m_config.dataDir).filePath(u"jwt-secret"_qs);
    QFile f(path);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QString::fromUtf8("cannot read %1").arg(path);
            return false;
        }
        // Trimming drops the newline that is written after a generated secret.
        m_secret = f.readAll().trimmed();
        if (m_secret.size() < 32) {
            *error = QString::fromUtf8("%1 holds less than 32 bytes").arg(path);
            return false;
        }
        return true;
    }
    // 48 random bytes, filled as twelve 32-bit words, encode to 64 base64 characters, above the
    // 32-byte minimum.
    QByteArray raw(48, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(raw.data()), reinterpret_cast<quint32 *>(raw.data() + raw.size()));
    m_secret = raw.toBase64();
    // QSaveFile writes to a temporary file and renames it on commit(), so a failed write leaves no
    // partial secret; the file is readable by its owner only.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || out.write(m_secret + '\n') < 0 || !out.commit()) {
        *error = QString::fromUtf8("cannot write %1").arg(path);
        return false;
    }
    return true;
}

QCoro::Task<bool> ServerApp::start(QString *error)
{
    if (!QDir().mkpath(m_config.dataDir)) {
        *error = QString::fromUtf8("cannot create %1").arg(m_config.dataDir);
        co_return false;
    }
    ::chmod(QFile::encodeName(m_config.dataDir).constData(), 0700);
    if (!loadSecret(error))
        co_return false;
    m_jwt = std::make_unique<Jwt>(m_secret);

    QByteArray ownerInfo, requestInfo;
    if (m_config.databaseUrl.isEmpty()) {
        m_postgres = std::make_unique<EmbeddedPostgres>(m_config);
        connect(m_postgres.get(), &EmbeddedPostgres::exitedUnexpectedly, this,
                [this] { emit fatal(u"PostgreSQL stopped unexpectedly; see pg/postgres.log in the data folder"_qs); });
        if (!co_await m_postgres->start(error))
            co_return false;
        ownerInfo = m_postgres->conninfo(u"postgres"_qs);
        requestInfo = m_postgres->conninfo(u"authenticator"_qs);
    } else {
        ownerInfo = requestInfo = m_config.databaseUrl.toUtf8();
    }

    {
        // The owner connection lives only inside this block, so it closes once migration ends and
        // before the pools open.
        auto owner = co_await PgConnection::open(ownerInfo, error);
        if (!owner)
            co_return false;
        if (!co_await migrateDatabase(owner.get(), MigrationDirs{}, m_config.masterEmail, error))
            co_return false;
    }

    m_ownerDb = std::make_unique<Database>(ownerInfo, 4);
    m_db = std::make_unique<Database>(requestInfo, m_config.poolSize);
    if (!co_await m_ownerDb->open(error) || !co_await m_db->open(error))
        co_return false;

    const QByteArray anonKey = m_jwt->anonKey();
    Jwt *jwt = m_jwt.get();
    // The check captures a raw Jwt pointer; m_jwt is declared before m_http, so m_jwt is destroyed
    // after it.
    m_http = std::make_unique<HttpServer>(m_config.maxBodyBytes, [jwt](const QByteArray &key) {
        // The gateway accepts the keys made with this server's secret: the anonymous key and
        // service keys (role service_role), never a user's own access token.
        const auto v = jwt->verify(key);
        if (!v.ok)
            return false;
        const QString role = v.claims.value(u"role"_qs).toString();
        return role == u"anon" || role == u"service_role";
    });
    m_root = std::make_unique<QObject>();
    // ServerContext holds references to these members, which is why stop() resets it before the
    // pools.
    m_ctx = std::make_unique<ServerContext>(ServerContext{m_config, *m_db, *m_ownerDb, *m_jwt, *m_http, m_root.get()});

    // start() returns the bound port, or 0 on failure; the bound port, not the configured one,
    // goes into the URL.
    const quint16 port = m_http->start(m_config.listen, m_config.port, error);
    if (!port)
        co_return false;
    QString host = m_config.listen.toString();
    if (m_config.listen == QHostAddress::AnyIPv4 || m_config.listen == QHostAddress::Any || m_config.listen == QHostAddress::AnyIPv6)
        host = u"127.0.0.1"_qs;
    else if (m_config.listen.protocol() == QAbstractSocket::IPv6Protocol)
        host = u'[' + host + u']';
    m_config.publicUrl = QString::fromUtf8("http://%1:%2").arg(host).arg(port);
    if (m_config.siteUrl.isEmpty())
        m_config.siteUrl = m_config.publicUrl;

    // Modules are installed after publicUrl and siteUrl are final, and they read the config
    // through the reference held in the context.
    ServerModules::installAll(*m_ctx);

    QSaveFile out(QDir(m_config.dataDir).filePath(u"client.json"_qs));
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(clientInfo()).toJson()) < 0 || !out.commit()) {
        *error = QString::fromUtf8("cannot write client.json in %1").arg(m_config.dataDir);
        co_return false;
    }
    Q_UNUSED(anonKey);
    co_return true;
}

QJsonObject ServerApp::clientInfo() const
{
    return QJsonObject{{u"supabaseUrl"_qs, m_config.publicUrl},
                       {u"supabaseAnonKey"_qs, QString::fromLatin1(m_jwt->anonKey())},
                       {u"siteUrl"_qs, m_config.siteUrl},
                       {u"masterEmail"_qs, m_config.masterEmail}};
}

void ServerApp::stop()
{
    // HTTP goes first so that no request arrives during shutdown. Then come the objects under
    // m_root and the context, then the pools, then the embedded cluster.
    m_http.reset();
    m_root.reset();
    m_ctx.reset();
    if (m_db)
        m_db->closeAll();
    if (m_ownerDb)
        m_ownerDb->closeAll();
    m_db.reset();
    m_ownerDb.reset();
    if (m_postgres)
        m_postgres->stop();
    m_postgres.reset();
}
