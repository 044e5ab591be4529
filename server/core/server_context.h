#pragma once
// What every part of the server gets when it is installed.
//
// A part (auth, rest, realtime, functions, ...) registers itself from one of its .cpp files:
//
//   static void install(ServerContext &ctx) { ctx.http.addRoute(u"/functions/v1/"_qs, ...); }
//   TARVELA_SERVER_MODULE(functions, 30, install)
//
// Modules are installed in `order` (then name) after the database is migrated and before
// the server listens. The program links the whole tarvela_server library, so registrations
// in any file are kept.
//   db       — request pool (embedded: role `authenticator`); use db.beginAs(role, claims)
//              so row-level security applies. Never run request SQL outside beginAs.
//   ownerDb  — the database owner, for the server's own tables (auth, change capture).
//   jwt      — sign/verify with the server's secret.
//   root     — parent for long-lived QObjects; deleted before the databases close.
#include "core/config.h"

#include <functional>

class Database;
class HttpServer;
class Jwt;
class QObject;

struct ServerContext {
    const ServerConfig &config;
    Database &db;
    Database &ownerDb;
    Jwt &jwt;
    HttpServer &http;
    QObject *root;
};

namespace ServerModules {
using Install = void (*)(ServerContext &);
bool add(const char *name, int order, Install install);
void installAll(ServerContext &ctx);
}

#define TARVELA_SERVER_MODULE(name, order, fn) \
    static const bool tarvela_module_registered_##name = ServerModules::add(#name, order, fn);
