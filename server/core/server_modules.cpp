/*
 * Keeps the modules registered through TARVELA_SERVER_MODULE and installs them sorted by order,
 * with ties broken by name.
 */
#include "core/server_context.h"

#include <QList>
#include <algorithm>
#include <cstring>

namespace {
struct Entry {
    const char *name;
    int order;
    ServerModules::Install install;
};
QList<Entry> &registry()
{
    // A function-local static is built on first use, so registrations that run during the static
    // initialization of other files find it ready.
    static QList<Entry> entries;
    return entries;
}
} // namespace

bool ServerModules::add(const char *name, int order, Install install)
{
    registry().append(Entry{name, order, install});
    return true;
}

void ServerModules::installAll(ServerContext &ctx)
{
    QList<Entry> entries = registry();
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.order != b.order ? a.order < b.order : std::strcmp(a.name, b.name) < 0;
    });
    for (const Entry &e : entries)
        e.install(ctx);
}
