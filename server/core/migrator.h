#pragma once
// Brings a database to the schema the server needs, as the database owner:
//  1. server/sql/auth_subset.sql then server/sql/auth_server.sql (idempotent, every start);
//  2. supabase/migrations/*.sql in name order, each once, recorded in tarvela_server.migrations;
//  3. every other server/sql/*.sql in name order (idempotent, every start; e.g. realtime.sql);
//  4. the master e-mail into privado.configuracao ('master_email').
// Each file runs in its own transaction; the first failure stops with the file's name.
#include "core/pg_connection.h"

#include <QCoroTask>
#include <QString>

struct MigrationDirs {
    QString serverSql = QStringLiteral(TARVELA_SERVER_SQL_DIR);
    QString migrations = QStringLiteral(TARVELA_MIGRATIONS_DIR);
};

QCoro::Task<bool> migrateDatabase(PgConnection *owner, MigrationDirs dirs, QString masterEmail, QString *error);
