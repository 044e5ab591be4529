/*
 * Brings the database schema up to date while holding a PostgreSQL advisory lock: two fixed setup
 * scripts run first, then each migration file not yet recorded runs once, then the remaining
 * server scripts run, and last the master e-mail setting is written or removed. runFile() wraps
 * one file in a transaction and fills *error on failure. Every failure path releases the lock
 * before returning false.
 */
#include "core/migrator.h"

#include <QDir>
#include <QFile>

namespace {

QCoro::Task<bool> runFile(PgConnection *conn, QString path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QString::fromUtf8("cannot read %1").arg(path);
        co_return false;
    }
    const QByteArray sql = f.readAll();
    // A file holds its own statements; wrapping them makes a failing file leave nothing behind.
    PgResult r = co_await conn->execScript("begin;\n" + sql + "\n;commit;");
    if (!r.ok()) {
        // After a failed script the session can still be inside the aborted transaction; rolling
        // back returns it to idle so the lock release and any later statements can run.
        co_await conn->exec(QByteArray("rollback"));
        *error = QString::fromUtf8("%1: %2 (%3)").arg(QFileInfo(path).fileName(), r.error->message, QString::fromLatin1(r.error->sqlState));
        co_return false;
    }
    co_return true;
}

QStringList sqlFiles(const QString &dir)
{
    QStringList out;
    // QDir::Name sorts by text, not by number: 10_b.sql comes before 9_a.sql, so numbered prefixes
    // need the same width.
    for (const QString &name : QDir(dir).entryList({u"*.sql"_qs}, QDir::Files, QDir::Name))
        out.append(QDir(dir).filePath(name));
    return out;
}

} // namespace

QCoro::Task<bool> migrateDatabase(PgConnection *owner, MigrationDirs dirs, QString masterEmail, QString *error)
{
    // Starts that race on the same database (two servers on one --database-url) wait here.
    PgResult lock = co_await owner->exec(QByteArray("select pg_advisory_lock(7461726)"));
    if (!lock.ok()) {
        *error = lock.error->message;
        co_return false;
    }
    auto unlock = [owner]() -> QCoro::Task<> { co_await owner->exec(QByteArray("select pg_advisory_unlock(7461726)")); };

    const QStringList first = {QDir(dirs.serverSql).filePath(u"auth_subset.sql"_qs), QDir(dirs.serverSql).filePath(u"auth_server.sql"_qs)};
    for (const QString &path : first) {
        if (!co_await runFile(owner, path, error)) {
            co_await unlock();
            co_return false;
        }
    }

    for (const QString &path : sqlFiles(dirs.migrations)) {
        const QByteArray name = QFileInfo(path).fileName().toUtf8();
        PgResult done = co_await owner->exec(QByteArray("select 1 from tarvela_server.migrations where name = $1"), pgParams(name));
        if (!done.ok()) {
            *error = done.error->message;
            co_await unlock();
            co_return false;
        }
        // Files are matched by file name only, so an applied file that is renamed later counts as
        // new and runs again.
        if (!done.rows.isEmpty())
            continue;
        if (!co_await runFile(owner, path, error)) {
            co_await unlock();
            co_return false;
        }
        // The name is recorded after the file's own transaction has committed, so if this insert
        // fails the file has run but will run again on the next start.
        PgResult rec = co_await owner->exec(QByteArray("insert into tarvela_server.migrations (name) values ($1)"), pgParams(name));
        if (!rec.ok()) {
            *error = rec.error->message;
            co_await unlock();
            co_return false;
        }
    }

    for (const QString &path : sqlFiles(dirs.serverSql)) {
        // first holds paths built with the same QDir::filePath calls that sqlFiles() uses, so the
        // two setup scripts match here and are not run twice.
        if (first.contains(path))
            continue;
        if (!co_await runFile(owner, path, error)) {
            co_await unlock();
            co_return false;
        }
    }

    // An empty masterEmail removes the stored row; otherwise the upsert replaces any earlier
    // value.
    PgResult setting = masterEmail.isEmpty()
        ? co_await owner->exec(QByteArray("delete from privado.configuracao where chave = 'master_email'"))
        : co_await owner->exec(QByteArray("insert into privado.configuracao (chave, valor) values ('master_email', $1) "
                                          "on conflict (chave) do update set valor = excluded.valor"),
                               pgParams(masterEmail.toUtf8()));
    // The lock is released before the setting result is checked, so it is freed on success and on
    // failure alike.
    co_await unlock();
    if (!setting.ok()) {
        *error = QString::fromUtf8("master e-mail: %1").arg(setting.error->message);
        co_return false;
    }
    co_return true;
}
