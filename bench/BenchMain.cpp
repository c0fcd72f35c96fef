/*
 * Keeps the benchmarks in a map by name, filled as each benchmark's file calls add from a static
 * initialiser. main picks one by its first argument, turns the remaining arguments into key/value
 * pairs and returns the benchmark's result as the exit code. Each figure is printed and flushed at
 * once, so a parent process reading the pipe gets every line in order.
 */
#include "Bench.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstdio>

namespace bench {

// A function-local static, so the map is built on first use even when another file's static
// initialiser calls add before this file is initialised.
static QMap<QString, Runner> &registry()
{
    static QMap<QString, Runner> r;
    return r;
}

// A second add with the same name replaces the first runner. The true result lets a
// namespace-scope bool be initialised by the call.
bool add(const QString &name, Runner run)
{
    registry().insert(name, std::move(run));
    return true;
}

void report(const QString &name, double value, const QString &unit)
{
    std::printf("{\"name\": \"%s\", \"value\": %.6g, \"unit\": \"%s\"}\n", qPrintable(name), value, qPrintable(unit));
    std::fflush(stdout);
}

void splitLocation(const QString &location, QString &server, QString &path)
{
    // Splits at the first colon: "db:/x/a.fdb" gives server "db" and path "/x/a.fdb". ":a.fdb" and
    // "a.fdb" both give an empty server.
    const qsizetype colon = location.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        server.clear();
        path = location;
    } else {
        server = location.left(colon);
        path = location.mid(colon + 1);
    }
}

} // namespace bench

int main(int argc, char **argv)
{
    // Report benchmarks draw text, which needs the GUI application (offscreen).
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || !bench::registry().contains(args.first())) {
        std::fprintf(stderr, "usage: varnok-bench NAME --database FILE [--key value ...]\nbenchmarks:");
        for (const QString &n : bench::registry().keys())
            std::fprintf(stderr, " %s", qPrintable(n));
        std::fprintf(stderr, "\n");
        return 2;
    }
    const QString name = args.takeFirst();
    bench::Options opt;
    // Pairs are taken two at a time, and an odd trailing argument is dropped. mid(2) drops the
    // first two characters, so "--items 5" stores extra["items"] = "5".
    while (args.size() >= 2) {
        const QString key = args.takeFirst();
        const QString value = args.takeFirst();
        if (key == QLatin1String("--database"))
            opt.database = value;
        else
            opt.extra.insert(key.mid(2), value);
    }
    return bench::registry().value(name)(opt);
}
