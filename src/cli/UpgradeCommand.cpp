// varnok-cli upgrade --database LOCATION: the schema upgrade without windows.
#include "catalogue/CatalogueLocation.h"
#include "catalogue/SchemaUpgrade.h"
#include "catalogue/fb/FbConnection.h"
#include "cli/CliCommands.h"
#include "core/AppPaths.h"
#include "core/Config.h"

#include <cstdio>
#include <cstdlib>

namespace {

int upgrade(const cli::Arguments &args)
{
    cli::prepareHeadless();
    // Without --database the catalogue the settings request is upgraded.
    const QString requested = args.options.value(QStringLiteral("database"), prefs().RequestedDatabase);
    const CatalogueLocation loc = CatalogueLocation::parse(requested, AppPaths::programFolder());
    fb::Connection conn;
    DBUpdater updater(conn, AppPaths::programFolder());
    // The updater attaches through this callback; a password is passed only for a location with a
    // server, and a local path gets an empty one.
    updater.setConnector([&] {
        conn.attach(loc.server, loc.path, {prefs().FirebirdUser, loc.server.isEmpty() ? QString() : prefs().FirebirdPassword});
    });
    int code = 0;
    // The updater reports its end status through this hook; any nonzero status becomes exit code
    // 2, and a run that never calls it counts as success.
    DBUpdater::setProgramEnd([&](int c) { code = c; });
    updater.UpgradeSchema();
    return code == 0 ? 0 : 2;
}

const bool registered = cli::addCommand(QStringLiteral("upgrade"),
                                        QStringLiteral("upgrade --database LOCATION"), upgrade);

} // namespace
