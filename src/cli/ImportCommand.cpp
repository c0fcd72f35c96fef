// varnok-cli import: the delimited-text import (--csv) or the copy from
// another catalogue (--from) without windows. Progress and the number of
// items imported go to standard output, errors to standard error.
#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "cli/CliCommands.h"
#include "core/Config.h"
#include "import/CatalogueCopier.h"
#include "import/ImportDestinations.h"
#include "import/TextImporter.h"

#include <QFileInfo>
#include <cstdio>

namespace {

void say(const QString &text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

int fail(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return 1;
}

bool parseSeparator(const QString &text, QChar *sep)
{
    if (text.isEmpty() || text == QLatin1String(";"))
        *sep = QLatin1Char(';');
    else if (text == QLatin1String(","))
        *sep = QLatin1Char(',');
    else if (text.compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0 || text == QLatin1String("\t"))
        *sep = QLatin1Char('\t');
    else
        return false;
    return true;
}

int importCsv(TArc &arc, const cli::Arguments &args, const QString &file)
{
    QChar sep;
    if (!parseSeparator(args.options.value(QStringLiteral("separator")), &sep))
        return fail(QStringLiteral("import: --separator takes ';', ',' or tab"));
    TextImporter importer(arc);
    switch (importer.Load(file, sep)) {
    case TextImporter::LoadResult::FileNotFound:
        return fail(QStringLiteral("File non trovato."));
    case TextImporter::LoadResult::NoData:
        return fail(QStringLiteral("Il file non contiene dati comprensibili."));
    case TextImporter::LoadResult::Loaded:
        break;
    }
    // HEADER=DEST pairs; unnamed columns are ignored.
    const QStringList destinations = importdest::Choices(arc);
    QStringList choices(importer.ColumnCount(), importdest::Ignore);
    for (const QString &pair : args.options.value(QStringLiteral("map")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString header = pair.left(eq).trimmed();
        const QString dest = eq < 0 ? QString() : pair.mid(eq + 1).trimmed();
        const int column = importdest::Preselect(importer.Headers(), header);
        const int choice = importdest::Preselect(destinations, dest);
        if (column < 0)
            return fail(QStringLiteral("import: no column \"%1\" in the file").arg(header));
        if (choice < 0)
            return fail(QStringLiteral("import: \"%1\" is no field or author role (\"_\" + role) to import into").arg(dest));
        choices[column] = destinations[choice];
    }
    if (importer.SetChoices(choices) == TextImporter::MappingResult::SameField)
        return fail(QStringLiteral("Non puoi associare più campi in ingresso ad uno stesso campo del database!"));
    const int total = importer.LineCount();
    importer.OnLine = [total](int line) {
        if ((line + 1) % 1000 == 0)
            say(QStringLiteral("Importazione: %1/%2").arg(line + 1).arg(total));
    };
    const int n = importer.Import(args.has(QStringLiteral("repeated")) ? &prefs().Ripeti : nullptr);
    say(QStringLiteral("Libri importati: %1").arg(n));
    return n > 0 ? 0 : 1;
}

int importCatalogue(TArc &arc, const cli::Arguments &args, const QString &file)
{
    if (!QFileInfo(file).isFile())
        return fail(QStringLiteral("File non trovato."));
    CatalogueCopier copier(arc);
    copier.OpenSource(file);
    copier.SetTitleFilter(args.options.value(QStringLiteral("title-like")));
    copier.OnItem = [](int done) {
        if (done % 1000 == 0)
            say(QStringLiteral("Importazione: %1").arg(done));
    };
    // Failures are reported by the copier on standard error.
    const int n = copier.ImportFiltered(false);
    say(QStringLiteral("Libri importati: %1").arg(n));
    return n > 0 ? 0 : 1;
}

int import(const cli::Arguments &args)
{
    // Paths as the user typed them, before the program folder becomes current.
    const QString csv = args.options.value(QStringLiteral("csv"));
    const QString from = args.options.value(QStringLiteral("from"));
    if (csv.isEmpty() == from.isEmpty()) {
        std::fprintf(stderr, "import: give either --csv FILE or --from OTHER.fdb\n");
        return cli::ExitUsage;
    }
    const QString file = cli::argumentPath(csv.isEmpty() ? from : csv);
    cli::prepareHeadless();
    TArc arc; // reads the settings file: the location given here goes after it
    if (args.options.contains(QStringLiteral("database")))
        prefs().RequestedDatabase = cli::catalogueLocation(args.options.value(QStringLiteral("database")));
    arc.OpenCatalogue(false, false);
    if (!arc.Connected() || !arc.TLibri.Active())
        return cli::ExitNoCatalogue;
    arc.FillCodedLists(prefs().Commercio);
    int code = 1;
    try {
        code = csv.isEmpty() ? importCatalogue(arc, args, file) : importCsv(arc, args, file);
    } catch (const std::exception &e) {
        code = fail(ErrorText(e));
    }
    arc.CloseConnection();
    return code;
}

const bool registered = [] {
    cli::addFlag(QStringLiteral("repeated"));
    return cli::addCommand(QStringLiteral("import"),
                           QStringLiteral("import --database LOCATION --csv FILE --map HEADER=DEST,... "
                                          "[--separator ';'|','|tab] [--repeated]\n"
                                          "  import --database LOCATION --from OTHER.fdb [--title-like TEXT]"),
                           {QStringLiteral("database"), QStringLiteral("csv"), QStringLiteral("map"),
                            QStringLiteral("separator"), QStringLiteral("from"), QStringLiteral("title-like")},
                           import);
}();

} // namespace
