#pragma once
// What the REST interface may name: tables and views of schema public with their columns,
// primary keys and foreign keys, read from pg_catalog. Every identifier of a request is
// looked up here before it reaches SQL.
#include "core/pg_result.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

struct ForeignKey {
    QString name;          // constraint name
    QString table;         // referencing table
    QStringList columns;
    QString foreignTable;  // referenced table
    QStringList foreignColumns;
};

struct TableInfo {
    QString name;
    QStringList columns;  // in attnum order
    QHash<QString, QString> types;
    QStringList primaryKey;
    bool hasColumn(const QString &c) const { return types.contains(c); }
};

class Catalog {
public:
    QCoro::Task<bool> load(Database &ownerDb, QString *error);
    const TableInfo *table(const QString &name) const;
    const QList<ForeignKey> &foreignKeys() const { return m_foreignKeys; }
    bool loaded() const { return m_loaded; }

private:
    QHash<QString, TableInfo> m_tables;
    QList<ForeignKey> m_foreignKeys;
    bool m_loaded = false;
};
