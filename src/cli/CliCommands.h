#pragma once
// The commands of varnok-cli: each registers a name and a runner.
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace cli {

struct Arguments
{
    QMap<QString, QString> options; // --name value
    QStringList flags;              // --name without a value
    bool has(const QString &flag) const { return flags.contains(flag) || options.contains(flag); }
};

using Runner = std::function<int(const Arguments &)>;

// Exit codes shared by the commands: every command uses these for the same failure.
constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;     // the run started but did not finish (nothing or part done)
constexpr int ExitNoCatalogue = 2; // the catalogue cannot be opened (or upgraded)
constexpr int ExitUsage = 64;      // a command line that makes no sense

// OPTIONS are the names of the --name value options the command takes; any
// other option (flags aside) is a usage error.
bool addCommand(const QString &name, const QString &usage, const QStringList &options, Runner run);
// Options that take no value, so the parser does not swallow the next word.
void addFlag(const QString &name);
// Commands that draw pages (PDF) need the GUI application object, offscreen.
void addDrawingCommand(const QString &name);
bool drawsPages(const QString &name);
int run(const QStringList &args);

// The location text for a --database value. On the command line a plain path
// is a file path (relative to the directory the command was started in); a
// location of the settings file form (":path", "server:path") is kept.
QString catalogueLocation(const QString &value);
// A file or folder path given on the command line, read against the folder the
// command was started in (the program folder becomes current later). Every
// path option goes through here.
QString argumentPath(const QString &value);
// Prints TEXT and the usage lines on standard error; returns ExitUsage.
int usageError(const QString &text);

// Loads the program's settings file (varnok.ini in the program folder,
// whatever this program is called) and installs the headless seams: log
// lines to standard output, messages to standard error.
void prepareHeadless();

} // namespace cli
