// varnok-cli export: the browse list's spreadsheet export without windows,
// with the default export list or the fields named on the command line.
#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "cli/CliCommands.h"
#include "core/Config.h"
#include "reports/ExportList.h"
#include "reports/ItemsExport.h"

#include <cstdio>

namespace {

void fail(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// The writer's lists for FIELDS, captions and widths as the default list gives them.
void useFields(SpreadsheetExport &writer, const QStringList &fields)
{
    writer.ExportedFields.clear();
    writer.Captions.clear();
    writer.Widths.clear();
    for (const QString &typed : fields) {
        // Field names in the catalogue's own spelling: "tipo" is TIPO, and gets its kind's name.
        QString field = typed.toUpper();
        for (const TListaCampi &e : exportlist::Defaults()) {
            if (e.Campo.compare(typed, Qt::CaseInsensitive) == 0) {
                field = e.Campo;
                writer.Captions << field + QLatin1Char('=') + e.Titolo;
                writer.Widths << field + QLatin1Char('=') + QString::number(e.Larghezza);
                break;
            }
        }
        writer.ExportedFields << field;
    }
}

int exportList(const cli::Arguments &args)
{
    cli::prepareHeadless();
    const QString target = args.options.contains(QStringLiteral("xlsx"))
                               ? cli::argumentPath(args.options.value(QStringLiteral("xlsx")))
                               : QString();
    if (target.isEmpty()) {
        fail(QStringLiteral("export: --xlsx FILE is required"));
        return cli::ExitUsage;
    }
    QString condition;
    if (args.has(QStringLiteral("state"))) {
        bool ok = false;
        const int state = args.options.value(QStringLiteral("state")).toInt(&ok);
        if (!ok || state < 0) {
            fail(QStringLiteral("export: --state takes a state code (0-6)"));
            return cli::ExitUsage;
        }
        condition = QStringLiteral("STATO = %1").arg(state);
    }
    QStringList fields;
    if (args.has(QStringLiteral("fields"))) {
        for (const QString &f : args.options.value(QStringLiteral("fields")).split(QLatin1Char(',')))
            if (!f.trimmed().isEmpty())
                fields << f.trimmed();
        if (fields.isEmpty()) {
            fail(QStringLiteral("export: --fields names no field"));
            return cli::ExitUsage;
        }
    }

    // The data module reads the settings when it is made: the location comes after.
    TArc arc;
    if (args.options.contains(QStringLiteral("database")))
        prefs().RequestedDatabase = cli::catalogueLocation(args.options.value(QStringLiteral("database")));
    arc.OpenCatalogue(false, false);
    if (!arc.Connected() || !arc.TLibri.Active())
        return cli::ExitNoCatalogue;
    arc.FillCodedLists(prefs().Commercio);
    // The status condition only: the run opens the list itself.
    arc.StatusCondition = condition;
    arc.Varnok.DeleteWhere();
    if (!condition.isEmpty())
        arc.Varnok.AddWhere(condition);

    ItemsExport items(arc);
    if (!fields.isEmpty())
        useFields(items.Writer, fields);
    ItemsExport::Steps steps;
    steps.askFile = [&] { return target; };
    steps.monthLegend = prefs().Vecchio;
    if (!items.Run(steps)) {
        fail(items.LastError().isEmpty() ? QStringLiteral("export: nessun libro da esportare, nessun file scritto")
                                         : QStringLiteral("export: %1").arg(items.LastError()));
        return cli::ExitFailure;
    }
    std::printf("%s\n", qPrintable(target));
    return cli::ExitOk;
}

const bool registered = cli::addCommand(
    QStringLiteral("export"), QStringLiteral("export --database LOCATION --xlsx FILE [--state N] [--fields F1,F2,...]"),
    {QStringLiteral("database"), QStringLiteral("xlsx"), QStringLiteral("state"), QStringLiteral("fields")}, exportList);

} // namespace
