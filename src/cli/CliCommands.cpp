/*
 * Keeps a registry of commands, value-less flag names and page-drawing commands, filled by
 * registrations in other files, and parses the command line against it. run() records the start
 * directory, answers help and version, picks the command by its first word, then reads the rest as
 * --flag or --option value pairs before calling the command's runner. The path helpers resolve
 * against the recorded start directory because prepareHeadless() makes the program folder current.
 */
#include "cli/CliCommands.h"

#include "catalogue/CatalogueLocation.h"
#include "core/AppPaths.h"
#include "core/Config.h"
#include "core/HeadlessDiag.h"
#include "core/Seams.h"
#include "core/SecretStore.h"

#include <QDir>
#include <QSet>
#include <cstdio>

namespace cli {

namespace {

struct Command
{
    QString usage;
    QStringList options;
    Runner run;
};

// Where the command was started, before the program folder becomes current.
QString &startDirectory()
{
    // Function-local statics are built on first use, so registrations made by other files' static
    // initializers find them ready whatever the initialization order.
    static QString dir;
    return dir;
}

QMap<QString, Command> &commands()
{
    static QMap<QString, Command> c;
    return c;
}

QSet<QString> &flagNames()
{
    static QSet<QString> f;
    return f;
}

// Messages as plain lines on standard error; questions are answered No.
class StderrDialogs : public HeadlessDialogs
{
public:
    // Caption and icon are ignored; Ok wins when offered, then Cancel, so a Yes/No question
    // returns No.
    Button message(const QString &caption, const QString &text, Icon icon, Buttons buttons) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        std::fflush(stderr);
        if (buttons & Ok)
            return Ok;
        return (buttons & Cancel) ? Cancel : No;
    }
};

void usage(FILE *out = stderr)
{
    std::fprintf(out, "usage: varnok-cli COMMAND [options] | --version\n");
    // QMap iterates in key order, so usage lines come sorted by command name.
    for (auto it = commands().cbegin(); it != commands().cend(); ++it)
        std::fprintf(out, "  %s\n", qPrintable(it.value().usage));
    std::fflush(out);
}

bool isHelp(const QString &word)
{
    return word == QLatin1String("--help") || word == QLatin1String("-h") || word == QLatin1String("help");
}

} // namespace

bool addCommand(const QString &name, const QString &usage, const QStringList &options, Runner run)
{
    commands().insert(name, {usage, options, std::move(run)});
    return true;
}

int usageError(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    usage();
    return ExitUsage;
}

QString catalogueLocation(const QString &value)
{
    // A leading ':' already marks a file location, so it is kept unchanged.
    if (value.startsWith(QLatin1Char(':')))
        return value;
    // "host:path" or "host/port:path"; anything else is a file.
    if (CatalogueLocation::namesServer(value))
        return value;
    // Started in /home/x, "cat.fdb" becomes ":/home/x/cat.fdb".
    return QLatin1Char(':') + argumentPath(value);
}

QString argumentPath(const QString &value)
{
    // Until run() records a start directory, the current directory stands in.
    const QString base = startDirectory().isEmpty() ? QDir::currentPath() : startDirectory();
    return QDir::cleanPath(QDir(base).absoluteFilePath(value));
}

void addFlag(const QString &name) { flagNames().insert(name); }

static QSet<QString> &drawingCommands()
{
    static QSet<QString> d;
    return d;
}

void addDrawingCommand(const QString &name) { drawingCommands().insert(name); }

bool drawsPages(const QString &name) { return drawingCommands().contains(name); }

void prepareHeadless()
{
    static HeadlessDiag diag(stdout);
    static StderrDialogs dialogs;
    AppPaths::setExecutableName(QStringLiteral("varnok"));
    QDir::setCurrent(AppPaths::programFolder());
    InstallDesktopSecretStore();
    LoadPreferences();
    setDiagSink(&diag);
    setUserDialogs(&dialogs);
}

int run(const QStringList &argList)
{
    // This must happen before any runner calls prepareHeadless(), which changes the current
    // directory.
    startDirectory() = QDir::currentPath();
    QStringList args = argList;
    if (args.isEmpty())
        return usageError(QStringLiteral("missing command"));
    if (isHelp(args.first())) {
        usage(stdout);
        return ExitOk;
    }
    if (args.first() == QLatin1String("--version")) {
        std::fprintf(stdout, "varnok-cli %s\n", VARNOK_FILE_VERSION);
        std::fflush(stdout);
        return ExitOk;
    }
    if (!commands().contains(args.first()))
        return usageError(QStringLiteral("unknown command: %1").arg(args.first()));
    const QString name = args.takeFirst();
    const Command &command = commands()[name];
    // A help word anywhere after the command prints its usage without parsing the rest.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fprintf(stdout, "usage: varnok-cli %s\n", qPrintable(command.usage));
        std::fflush(stdout);
        return ExitOk;
    }
    Arguments a;
    while (!args.isEmpty()) {
        const QString word = args.takeFirst();
        if (!word.startsWith(QLatin1String("--")))
            return usageError(QStringLiteral("unexpected argument: %1").arg(word));
        const QString key = word.mid(2);
        // Flags are checked before options, so a flag never swallows the following word.
        if (flagNames().contains(key)) {
            a.flags << key;
            continue;
        }
        if (!command.options.contains(key))
            return usageError(QStringLiteral("unknown option: %1").arg(word));
        // A missing or empty value would quietly fall back to another catalogue or setting.
        if (args.isEmpty() || args.first().startsWith(QLatin1String("--")) || args.first().isEmpty())
            return usageError(QStringLiteral("option %1 needs a value").arg(word));
        // A repeated option replaces its earlier value, since QMap::insert overwrites.
        a.options.insert(key, args.takeFirst());
    }
    return command.run(a);
}

} // namespace cli
