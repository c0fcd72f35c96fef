// varnok-cli upgrade --database LOCATION: the schema upgrade without windows.
#include "catalogue/CatalogueLocation.h"
#include "catalogue/SchemaUpgrade.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbError.h"
#include "cli/CliCommands.h"
#include "core/AppPaths.h"
#include "core/Config.h"

#include <cstdio>
#include <cstdlib>

namespace {

int upgrade(const cli::Arguments &args)
{
    cli::prepareHeadless();
    const QString requested = args.options.contains(QStringLiteral("database"))
                                  ? cli::catalogueLocation(args.options.value(QStringLiteral("database")))
                                  : prefs().RequestedDatabase;
    const CatalogueLocation loc = CatalogueLocation::parse(requested, AppPaths::programFolder());
    fb::Connection conn;
    try {
        conn.attach(loc.server, loc.path,
                    {prefs().FirebirdUser, loc.server.isEmpty() ? QString() : prefs().FirebirdPassword});
    } catch (const fb::Error &e) {
        // The engine's reason tells a missing file from a wrong password or a damaged file.
        std::fprintf(stderr, "Non riesco ad aprire il database.\n%s\n", qPrintable(e.text()));
        return cli::ExitNoCatalogue;
    }
    DBUpdater updater(conn, AppPaths::programFolder());
    int code = 0;
    DBUpdater::setProgramEnd([&](int c) { code = c; });
    updater.UpgradeSchema();
    return code == 0 ? 0 : cli::ExitNoCatalogue;
}

const bool registered = cli::addCommand(QStringLiteral("upgrade"), QStringLiteral("upgrade [--database LOCATION]"),
                                        {QStringLiteral("database")}, upgrade);

} // namespace
