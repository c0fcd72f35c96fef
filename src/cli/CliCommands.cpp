#include "cli/CliCommands.h"

#include "core/AppPaths.h"
#include "core/Config.h"
#include "core/HeadlessDiag.h"
#include "core/Seams.h"

#include <QDir>
#include <QSet>
#include <cstdio>

namespace cli {

namespace {

struct Command
{
    QString usage;
    Runner run;
};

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
    Button message(const QString &caption, const QString &text, Icon icon, Buttons buttons) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        std::fflush(stderr);
        if (buttons & Ok)
            return Ok;
        return (buttons & Cancel) ? Cancel : No;
    }
};

void usage()
{
    std::fprintf(stderr, "usage: varnok-cli COMMAND [options]\n");
    for (auto it = commands().cbegin(); it != commands().cend(); ++it)
        std::fprintf(stderr, "  %s\n", qPrintable(it.value().usage));
}

} // namespace

bool addCommand(const QString &name, const QString &usage, Runner run)
{
    commands().insert(name, {usage, std::move(run)});
    return true;
}

void addFlag(const QString &name) { flagNames().insert(name); }

void prepareHeadless()
{
    static HeadlessDiag diag(stdout);
    static StderrDialogs dialogs;
    AppPaths::setExecutableName(QStringLiteral("varnok"));
    QDir::setCurrent(AppPaths::programFolder());
    LoadPreferences();
    setDiagSink(&diag);
    setUserDialogs(&dialogs);
}

int run(const QStringList &argList)
{
    QStringList args = argList;
    if (args.isEmpty() || !commands().contains(args.first())) {
        usage();
        return 2;
    }
    const QString name = args.takeFirst();
    Arguments a;
    while (!args.isEmpty()) {
        const QString word = args.takeFirst();
        if (!word.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "unexpected argument: %s\n", qPrintable(word));
            usage();
            return 2;
        }
        const QString key = word.mid(2);
        if (flagNames().contains(key) || args.isEmpty() || args.first().startsWith(QLatin1String("--")))
            a.flags << key;
        else
            a.options.insert(key, args.takeFirst());
    }
    return commands().value(name).run(a);
}

} // namespace cli
