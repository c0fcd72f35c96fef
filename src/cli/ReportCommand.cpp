// varnok-cli report --database LOCATION --pdf FILE [--total] [--state N]:
// the list report of the browse statement written as PDF, without a display.
#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "cli/CliCommands.h"
#include "core/Config.h"
#include "reports/ReportList.h"

#include <cstdio>

namespace {

// Checks the command line before anything else, then opens the catalogue, narrows the browse
// statement and writes the list report; it returns ExitUsage for a bad line, ExitNoCatalogue when
// the catalogue cannot be opened or its items table is not active, and ExitFailure when nothing
// was printed or an error escaped.
int report(const cli::Arguments &args)
{
    // A missing --pdf and a --pdf whose path comes out empty both become an empty text, so the
    // single check below covers both cases.
    const QString pdf = args.options.contains(QStringLiteral("pdf"))
                            ? cli::argumentPath(args.options.value(QStringLiteral("pdf")))
                            : QString();
    if (pdf.isEmpty()) {
        std::fprintf(stderr, "report: --pdf FILE is required\n");
        return cli::ExitUsage;
    }
    QString condition;
    if (args.options.contains(QStringLiteral("state"))) {
        // Only a state code reaches the statement.
        bool ok = false;
        const int state = args.options.value(QStringLiteral("state")).toInt(&ok);
        // Parsing to an int and checking the range means the condition holds only digits: "--state
        // 4" gives "STATO = 4", while "--state x" or "--state 7" stops here.
        if (!ok || state < 0 || state > 6) {
            std::fprintf(stderr, "report: --state takes a state code from 0 to 6\n");
            return cli::ExitUsage;
        }
        condition = QStringLiteral("STATO = ") + QString::number(state);
    }
    cli::prepareHeadless();
    try {
        TArc arc;
        if (args.options.contains(QStringLiteral("database")))
            prefs().RequestedDatabase = cli::catalogueLocation(args.options.value(QStringLiteral("database")));
        // Errors while opening get their own catch so that they map to ExitNoCatalogue rather than
        // the general ExitFailure of the outer catch.
        try {
            arc.OpenCatalogue(false, false);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "report: %s\n", qPrintable(ErrorText(e)));
            return cli::ExitNoCatalogue;
        }
        if (!arc.Connected() || !arc.TLibri.Active())
            return cli::ExitNoCatalogue;
        // The browse statement as the status filter makes it; the report runs it itself.
        arc.Varnok.Close();
        // Clearing the earlier conditions before adding the state's condition leaves the statement
        // with at most that one condition; without --state the report lists every item.
        arc.Varnok.DeleteWhere();
        if (!condition.isEmpty())
            arc.Varnok.AddWhere(condition);
        TqrElenco1 list(arc.Varnok);
        list.SetShowTotal(args.has(QStringLiteral("total")));
        // A false result from WritePdf is reported as an empty list and gives ExitFailure.
        if (!list.WritePdf(pdf)) {
            std::fprintf(stderr, "Nessun libro da stampare.\n");
            return cli::ExitFailure;
        }
        return cli::ExitOk;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "report: %s\n", qPrintable(ErrorText(e)));
        return cli::ExitFailure;
    }
}

const bool registered = [] {
    cli::addFlag(QStringLiteral("total"));
    cli::addDrawingCommand(QStringLiteral("report"));
    return cli::addCommand(QStringLiteral("report"),
                           QStringLiteral("report --database LOCATION --pdf FILE [--total] [--state N]"),
                           {QStringLiteral("database"), QStringLiteral("pdf"), QStringLiteral("state")}, report);
}();

} // namespace
