// varnok-cli sync: the shop synchronisation without windows, with the shop
// settings of the program's settings file. Log lines go to standard output,
// message boxes to standard error.
#include "catalogue/DataModule.h"
#include "cli/CliCommands.h"
#include "core/AppPaths.h"
#include "core/Config.h"
#include "sync/engine/SyncEngine.h"

#include <cstdio>

namespace {

class StdoutLog : public LogSink
{
public:
    void log(const QString &text) override
    {
        for (const QString &line : text.split(QLatin1Char('\n')))
            std::fprintf(stdout, "%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    }
};

// Exit status of a run that finished with items the shop refused.
constexpr int ExitSomeNotPublished = 3;

// False also when TEXT names no kind at all (",", " "): the run would do nothing.
bool parseKinds(const QString &text, std::array<bool, 8> *kinds)
{
    kinds->fill(false);
    bool any = false;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (part.trimmed().isEmpty())
            continue;
        bool ok = false;
        const int kind = part.trimmed().toInt(&ok);
        if (!ok || kind < 0 || kind > 7)
            return false;
        (*kinds)[size_t(kind)] = true;
        any = true;
    }
    return any;
}

int sync(const cli::Arguments &args)
{
    cli::prepareHeadless();
    bool ok = false;
    const int operation = args.options.value(QStringLiteral("operation")).toInt(&ok);
    if (!ok || operation < 1 || operation > SyncOperations::Count) {
        return cli::usageError(
            QStringLiteral("sync: --operation takes a number from 1 to %1").arg(SyncOperations::Count));
    }
    if (operation == SyncOperations::DeleteAll && !args.has(QStringLiteral("yes"))) {
        std::fprintf(stderr, "sync: --operation %d deletes every product of the shop; add --yes to go ahead\n",
                     SyncOperations::DeleteAll);
        return cli::ExitUsage;
    }
    std::array<bool, 8> kinds{true, true, true, true, true, true, true, true};
    if (args.options.contains(QStringLiteral("kinds")) &&
        !parseKinds(args.options.value(QStringLiteral("kinds")), &kinds)) {
        return cli::usageError(QStringLiteral("sync: --kinds takes item kinds from 0 to 7 separated by commas"));
    }

    // Without the keyring the shop passwords read as empty: the run would only fail its login.
    const QStringList unreachable = SecretsOutOfReach(
        {QStringLiteral("MySQLPassword"), QStringLiteral("MySQLHTTPPass"), QStringLiteral("FTPPassword")});
    if (!unreachable.isEmpty()) {
        std::fprintf(stderr,
                     "sync: le password del negozio (%s) sono nel portachiavi del desktop, che non è raggiungibile "
                     "(manca la sessione D-Bus?)\n",
                     qPrintable(unreachable.join(QStringLiteral(", "))));
        return cli::ExitFailure;
    }

    TArc arc;
    if (args.options.contains(QStringLiteral("database")))
        prefs().RequestedDatabase = cli::catalogueLocation(args.options.value(QStringLiteral("database")));
    arc.OpenCatalogue(false, false); // an attach error goes to standard error with the engine's text
    if (!arc.Connected() || !arc.TLibri.Active())
        return cli::ExitNoCatalogue;

    StdoutLog log;
    SyncEngine engine(arc, prefs());
    engine.Context.LogTarget = &log;
    engine.Operation = operation;
    engine.Kinds = kinds;
    engine.SingleText = args.options.value(QStringLiteral("single"));
    engine.Context.Debug = args.has(QStringLiteral("debug"));
    // The same mode flags as the window would start with for this operation.
    engine.ApplyOperation();
    const bool finished = engine.Run();
    arc.CloseConnection();
    if (!finished)
        return cli::ExitFailure;
    const int failed = engine.LastCounts().failed;
    if (failed > 0) {
        std::fprintf(stderr, "sync: %d items not published\n", failed);
        return ExitSomeNotPublished;
    }
    return cli::ExitOk;
}

const bool registered = [] {
    cli::addFlag(QStringLiteral("debug"));
    cli::addFlag(QStringLiteral("yes"));
    // Exit status: 0 every item published, 3 some failed, 1 the run stopped (or the keyring
    // holding the passwords is out of reach), 2 the catalogue cannot be opened, 64 a bad
    // command line (also operation 12 without --yes).
    return cli::addCommand(QStringLiteral("sync"),
                           QStringLiteral("sync --database LOCATION --operation N [--kinds 0,1,...] [--single ID] "
                                          "[--debug] [--yes]"),
                           {QStringLiteral("database"), QStringLiteral("operation"), QStringLiteral("kinds"),
                            QStringLiteral("single")},
                           sync);
}();

} // namespace
