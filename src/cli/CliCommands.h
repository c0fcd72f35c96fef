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

bool addCommand(const QString &name, const QString &usage, Runner run);
// Options that take no value, so the parser does not swallow the next word.
void addFlag(const QString &name);
// Commands that draw pages (PDF) need the GUI application object, offscreen.
void addDrawingCommand(const QString &name);
bool drawsPages(const QString &name);
int run(const QStringList &args);

// Loads the program's settings file (varnok.ini in the program folder,
// whatever this program is called) and installs the headless seams: log
// lines to standard output, messages to standard error.
void prepareHeadless();

} // namespace cli
