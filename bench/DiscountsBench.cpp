// "Ricalcola" of the discounts page through the program's own command, beside
// the engine running the same script through isql-fb, in the same run:
//   varnok-bench recount-discounts [--items N] [--database FILE]
// Without --database a shop-like catalogue of N generated items (100,000) is
// written to a temporary folder. The program's catalogue is open as at start-up
// (browse list on the first state, its first rows read) while it recounts; it
// is closed while isql-fb runs, so neither side waits on the other's locks.
#include "Bench.h"

#include "browse/logic/BrowseFilters.h"
#include "browse/logic/DiscountCommands.h"
#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "core/AppPaths.h"
#include "core/Config.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRuns = 5;

// Runs isql-fb on FILE with SCRIPT; seconds from start to exit, negative on a failure.
double timeIsql(const QString &file, const QByteArray &script, const QString &dir)
{
    const QString input = dir + QStringLiteral("/recount.sql");
    QFile f(input);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    f.write(script);
    f.close();
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"),
                                           QStringLiteral("UTF8"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                           QStringLiteral("-i"), input, file});
    if (!isql.waitForFinished(-1) || isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0) {
        std::fprintf(stderr, "recount-discounts: isql-fb failed: %s\n", isql.readAll().constData());
        return -1;
    }
    return t.nsecsElapsed() / 1e9;
}

int countRows(TArc &arc)
{
    int n = 0;
    for (arc.QSconti.First(); !arc.QSconti.Eof(); arc.QSconti.Next())
        ++n;
    arc.QSconti.First();
    return n;
}

int recountDiscounts(const bench::Options &opt)
{
    const int items = opt.extra.value(QStringLiteral("items"), QStringLiteral("100000")).toInt();
    QTemporaryDir dir;
    QString file = opt.database;
    if (file.isEmpty()) {
        file = dir.filePath(QStringLiteral("libri.fdb"));
        if (QProcess::execute(QCoreApplication::applicationDirPath() + QStringLiteral("/varnok-gen"),
                              {QStringLiteral("--items"), QString::number(items), QStringLiteral("--profile"),
                               QStringLiteral("shop"), file}) != 0) {
            std::fprintf(stderr, "recount-discounts: varnok-gen failed\n");
            return 1;
        }
    }
    file = QFileInfo(file).absoluteFilePath();
    try {
        QByteArray script;
        double program = 1e9;
        {
            AppPaths::setProgramFolder(dir.path());
            TArc arc;
            prefs().Commercio = true;
            prefs().RequestedDatabase = QLatin1Char(':') + file;
            arc.OpenCatalogue(false, false);
            arc.FillCodedLists(true);
            if (!arc.TLibri.Active())
                throw DataError(QStringLiteral("cannot open %1").arg(file));
            // The state entry the program starts on, and the rows the grid shows.
            arc.StatusCondition = BrowseFilters::StatusCondition(1);
            arc.ReopenBrowse();
            for (int r = 1; r <= std::min(100, arc.Varnok.RecordCount()); ++r)
                arc.Varnok.WithRecord(r, [&] {
                    for (Field *f : arc.Varnok.Fields())
                        (void)f->DisplayText();
                });
            // The first of the session: every data set with a cursor still open
            // reads its rows at the script's COMMIT (and on a new catalogue the
            // rows are written).
            QElapsedTimer first;
            first.start();
            DiscountCommands::Recount(arc);
            bench::report(QStringLiteral("discounts.recount.first"), first.nsecsElapsed() / 1e9, QStringLiteral("s"));
            for (int i = 0; i < kRuns; ++i) {
                QElapsedTimer t;
                t.start();
                DiscountCommands::Recount(arc);
                program = std::min(program, t.nsecsElapsed() / 1e9);
            }
            bench::report(QStringLiteral("discounts.recount.rows"), countRows(arc), QStringLiteral("rows"));
            // The very script the command ran, its state condition in place.
            script = arc.FBSconti.SQL().toUtf8();
            arc.CloseConnection();
        }

        // isql-fb starting and attaching alone, to tell the script's own time.
        const double start = timeIsql(file, "SELECT 1 FROM RDB$DATABASE;\n", dir.path());
        double isql = 1e9;
        timeIsql(file, script, dir.path());
        for (int i = 0; i < kRuns; ++i) {
            const double secs = timeIsql(file, script, dir.path());
            if (secs < 0 || start < 0)
                return 1;
            isql = std::min(isql, secs);
        }
        const double engine = std::max(isql - start, 1e-6);
        bench::report(QStringLiteral("discounts.recount"), program, QStringLiteral("s"));
        bench::report(QStringLiteral("engine.recount.isql"), isql, QStringLiteral("s"));
        bench::report(QStringLiteral("engine.recount.isql_start"), start, QStringLiteral("s"));
        bench::report(QStringLiteral("engine.recount.script"), engine, QStringLiteral("s"));
        bench::report(QStringLiteral("discounts.recount.ratio"), program / engine, QStringLiteral("x"));
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "recount-discounts: %s\n", qPrintable(ErrorText(e)));
        return 1;
    }
}

const bool registered = bench::add(QStringLiteral("recount-discounts"), recountDiscounts);

} // namespace
