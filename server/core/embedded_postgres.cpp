/*
 * Runs a private PostgreSQL cluster under DATA/pg. start() prepares the folders and their
 * ownership, runs initdb once when PG_VERSION is absent, launches postgres on a Unix socket only,
 * and polls with test connections until one succeeds. When the server runs as root, both child
 * processes switch to the pgUser account through setupChild, and prepareFolders checks from a
 * forked child that this account can reach the cluster. stop() sends SIGINT and kills the process
 * if it does not finish; any other exit emits exitedUnexpectedly.
 */
#include "core/embedded_postgres.h"

#include "core/pg_connection.h"

#include <QCoroProcess>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Changes the owner of path and of everything below a real folder, stopping at the first failure;
// symlinked folders are not descended into.
bool chownTree(const QString &path, int uid, int gid)
{
    if (::chown(QFile::encodeName(path).constData(), uid, gid) != 0)
        return false;
    QFileInfo fi(path);
    if (fi.isDir() && !fi.isSymLink()) {
        for (const QFileInfo &e : QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            if (!chownTree(e.absoluteFilePath(), uid, gid))
                return false;
        }
    }
    return true;
}

// Whether the account uid:gid may search (pass through) the folder. Asked of the kernel by a
// child that takes that account, so ACLs and group rights count as they will for PostgreSQL.
bool reachableAs(const QString &folder, int uid, int gid)
{
    const QByteArray path = QFile::encodeName(folder);
    // The check runs in a forked child, so the account switch leaves this process untouched.
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // Only async-signal-safe calls between fork and _exit.
        ::setgroups(0, nullptr);
        // A failed switch exits with 2, which reads as unreachable like any nonzero status.
        if (::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        ::_exit(::access(path.constData(), X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    // A child ended by a signal also reads as unreachable.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

EmbeddedPostgres::EmbeddedPostgres(const ServerConfig &config, QObject *parent) : QObject(parent), m_config(config) {}

EmbeddedPostgres::~EmbeddedPostgres()
{
    stop();
}

QString EmbeddedPostgres::clusterDir() const
{
    return QDir(m_config.dataDir).filePath(QString::fromUtf8("pg"));
}

QByteArray EmbeddedPostgres::conninfo(const QString &user, const QString &database) const
{
    // Values are quoted for libpq: backslash and single quote escaped.
    auto q = [](QString v) { v.replace(u'\\', u"\\\\"_qs).replace(u'\'', u"\\'"_qs); return "'" + v.toUtf8() + "'"; };
    // Port 5432 only names the socket file inside run; postgres is started with an empty
    // listen_addresses, so no TCP port is used.
    return "host=" + q(clusterDir() + u"/run"_qs) + " port=5432 user=" + q(user) + " dbname=" + q(database)
        + " application_name=tarvela-server";
}

void EmbeddedPostgres::setupChild(QProcess &p) const
{
    // Copied into locals so the modifier, which runs in the forked child, captures plain values.
    const int uid = m_uid, gid = m_gid;
    const pid_t parent = ::getpid();
    p.setChildProcessModifier([uid, gid, parent] {
        // A negative uid means no account switch; prepareFolders sets m_uid only when running as
        // root.
        if (uid >= 0) {
            ::setgroups(0, nullptr);
            // setgroups drops root's supplementary groups, and gid changes before uid because a
            // non-root process can no longer change it. Exit status 126 marks a failed switch.
            if (::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(126);
        }
        // After the switch of account, which would clear it. If we already died, go now.
        ::prctl(PR_SET_PDEATHSIG, SIGINT);
        // The parent pid differs when this process died before prctl took effect.
        if (::getppid() != parent)
            ::_exit(1);
    });
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(clusterDir());
}

bool EmbeddedPostgres::prepareFolders(QString *error)
{
    const QString pg = clusterDir();
    // mkpath creates DATA/pg and its run subfolder in one call.
    if (!QDir().mkpath(pg + u"/run"_qs)) {
        *error = QString::fromUtf8("cannot create %1").arg(pg);
        return false;
    }
    // A Unix socket path must fit in sun_path.
    const QByteArray socketPath = QFile::encodeName(pg + u"/run/.s.PGSQL.5432.lock"_qs);
    // The lock file name is the socket name plus ".lock", so if it fits with its terminator, the
    // socket path fits too.
    if (socketPath.size() >= qsizetype(sizeof(sockaddr_un::sun_path))) {
        *error = QString::fromUtf8("the data folder path is too long for PostgreSQL's socket; choose a shorter --data-dir");
        return false;
    }
    // Only as root is the cluster handed to pgUser; otherwise it runs as the current user.
    if (::geteuid() == 0) {
        const QByteArray user = m_config.pgUser.toLocal8Bit();
        struct passwd *pw = ::getpwnam(user.constData());
        if (!pw) {
            *error = QString::fromUtf8("running as root, but there is no system account %1 to run PostgreSQL (see --pg-user)").arg(m_config.pgUser);
            return false;
        }
        m_uid = int(pw->pw_uid);
        m_gid = int(pw->pw_gid);
        if (!chownTree(pg, m_uid, m_gid)) {
            *error = QString::fromUtf8("cannot give %1 to %2").arg(pg, m_config.pgUser);
            return false;
        }
        // The account must be able to reach DATA/pg: the data folder and its parents need
        // search permission for it (the x bit for others, or an ACL entry), nothing more.
        // Our own files in DATA stay owner-only.
        ::chmod(QFile::encodeName(m_config.dataDir).constData(), 0711);
        if (!reachableAs(pg, m_uid, m_gid)) {
            // Name the first folder on the way that the account cannot pass.
            QStringList way;
            // Collects the data folder's parents from the root down, e.g. /srv/t gives / and /srv,
            // then /srv/t is appended. The first folder that fails is reported, or DATA/pg itself
            // if all pass.
            for (QDir d(m_config.dataDir); !d.isRoot() && d.cdUp(); )
                way.prepend(d.absolutePath());
            way << QDir(m_config.dataDir).absolutePath();
            QString blocked = pg;
            for (const QString &folder : std::as_const(way)) {
                if (!reachableAs(folder, m_uid, m_gid)) {
                    blocked = folder;
                    break;
                }
            }
            *error = QString::fromUtf8("%1 cannot reach %2: the folder %3 is not searchable by it "
                                       "(e.g. setfacl -m u:%1:x %3)")
                         .arg(m_config.pgUser, pg, blocked);
            return false;
        }
    }
    ::chmod(QFile::encodeName(pg).constData(), 0700);
    ::chmod(QFile::encodeName(pg + u"/run"_qs).constData(), 0700);
    return true;
}

QCoro::Task<bool> EmbeddedPostgres::runInitdb(QString *error)
{
    QProcess p;
    setupChild(p);
    // Socket connections are trusted without a password and TCP ones rejected; with the socket at
    // mode 0700, only the owning account and root can connect.
    p.start(m_config.pgBinDir + u"/initdb"_qs,
            {u"-D"_qs, clusterDir() + u"/data"_qs, u"-U"_qs, u"postgres"_qs, u"-E"_qs, u"UTF8"_qs,
             u"--locale=C.UTF-8"_qs, u"--auth-local=trust"_qs, u"--auth-host=reject"_qs, u"--no-instructions"_qs});
    auto coro = qCoro(p);
    if (!co_await coro.waitForStarted(10s)) {
        *error = QString::fromUtf8("cannot run %1/initdb: %2").arg(m_config.pgBinDir, p.errorString());
        co_return false;
    }
    co_await coro.waitForFinished(120s);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QString::fromUtf8("initdb failed: %1").arg(QString::fromLocal8Bit(p.readAll()).trimmed());
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> EmbeddedPostgres::start(QString *error)
{
    if (!prepareFolders(error))
        co_return false;
    const QString data = clusterDir() + u"/data"_qs;
    // initdb writes PG_VERSION, so its absence means no finished cluster.
    if (!QFileInfo::exists(data + u"/PG_VERSION"_qs)) {
        QDir(data).removeRecursively();  // a half-made cluster from an interrupted first start
        if (!co_await runInitdb(error))
            co_return false;
    }

    m_postgres = std::make_unique<QProcess>();
    setupChild(*m_postgres);
    // Output is appended to DATA/pg/postgres.log, which is read back below when start-up fails.
    m_postgres->setStandardOutputFile(clusterDir() + u"/postgres.log"_qs, QIODevice::Append);
    m_postgres->setProcessChannelMode(QProcess::MergedChannels);
    m_postgres->start(m_config.pgBinDir + u"/postgres"_qs,
                      {u"-D"_qs, data, u"-k"_qs, clusterDir() + u"/run"_qs, u"-p"_qs, u"5432"_qs,
                       u"-c"_qs, u"listen_addresses="_qs, u"-c"_qs, u"wal_level=logical"_qs,
                       u"-c"_qs, u"max_connections=100"_qs, u"-c"_qs, u"unix_socket_permissions=0700"_qs});
    if (!co_await qCoro(*m_postgres).waitForStarted(10s)) {
        *error = QString::fromUtf8("cannot run %1/postgres: %2").arg(m_config.pgBinDir, m_postgres->errorString());
        co_return false;
    }
    // Any exit that stop() did not start is reported through exitedUnexpectedly.
    connect(m_postgres.get(), &QProcess::finished, this, [this] {
        if (!m_stopping)
            emit exitedUnexpectedly();
    });

    // Ready once a connection succeeds (a stale lock or a crash recovery can take a while).
    for (int attempt = 0; attempt < 300; ++attempt) {
        // Up to 300 attempts 100 ms apart, about 30 s. If postgres exits meanwhile, the wait ends
        // at once with the last 800 bytes of its log.
        if (m_postgres->state() != QProcess::Running) {
            QFile log(clusterDir() + u"/postgres.log"_qs);
            QString tail;
            if (log.open(QIODevice::ReadOnly)) {
                const QByteArray all = log.readAll();
                tail = QString::fromLocal8Bit(all.right(800)).trimmed();
            }
            *error = QString::fromUtf8("PostgreSQL stopped while starting: %1").arg(tail);
            co_return false;
        }
        QString connError;
        // The test connection closes again when conn goes out of scope.
        auto conn = co_await PgConnection::open(conninfo(u"postgres"_qs), &connError);
        if (conn)
            co_return true;
        co_await QCoro::sleepFor(100ms);
    }
    *error = QString::fromUtf8("PostgreSQL did not accept connections within 30 s");
    co_return false;
}

void EmbeddedPostgres::stop()
{
    if (!m_postgres || m_postgres->state() == QProcess::NotRunning)
        return;
    // Set before the signal so the finished handler stays quiet for this exit.
    m_stopping = true;
    ::kill(pid_t(m_postgres->processId()), SIGINT);  // fast shutdown: ends sessions, checkpoints
    // Blocks for up to 15 s of shutdown, then sends SIGKILL and waits up to 5 s more.
    if (!m_postgres->waitForFinished(15000)) {
        m_postgres->kill();
        m_postgres->waitForFinished(5000);
    }
}
