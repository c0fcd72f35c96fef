// varnok-cli import: the delimited-text import (--csv) or the copy from
// another catalogue (--from) without windows. Progress and the number of
// items imported go to standard output, errors to standard error.
#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "cli/CliCommands.h"
#include "core/Config.h"
#include "import/CatalogueCopier.h"
#include "import/ImportDestinations.h"
#include "import/ImportText.h"
#include "import/TextImporter.h"

#include <QFileInfo>
#include <cstdio>

namespace {

void say(const QString &text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

// Returns 1, the same value as ExitFailure, so callers can return it directly.
int fail(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return 1;
}

bool parseSeparator(const QString &text, QChar *sep)
{
    // An empty value means the default ';'; a literal tab character is accepted as well as the
    // word "tab" in any case.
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

QString lineList(const QList<int> &lines)
{
    QStringList out;
    // At most twenty line numbers are listed: with 25 invalid lines the text is the first twenty
    // followed by "...".
    for (int i = 0; i < lines.size() && i < 20; ++i)
        out << QString::number(lines[i]);
    if (lines.size() > 20)
        out << QStringLiteral("...");
    return out.join(QStringLiteral(", "));
}

int importCsv(TArc &arc, const cli::Arguments &args, const QString &file)
{
    QChar sep;
    if (!parseSeparator(args.options.value(QStringLiteral("separator")), &sep))
        return cli::usageError(QStringLiteral("import: --separator takes ';', ',' or tab"));
    importtext::Encoding encoding;
    if (!importtext::ParseEncoding(args.options.value(QStringLiteral("encoding")), &encoding))
        return cli::usageError(QStringLiteral("import: --encoding takes utf-8, windows-1252 or auto"));
    TextImporter importer(arc);
    switch (importer.Load(file, sep, encoding)) {
    case TextImporter::LoadResult::FileNotFound:
        return fail(QStringLiteral("File non trovato."));
    case TextImporter::LoadResult::NoData:
        return fail(QStringLiteral("Il file non contiene dati comprensibili."));
    case TextImporter::LoadResult::Loaded:
        break;
    }
    say(QStringLiteral("Codifica: %1").arg(importtext::EncodingName(importer.Encoding())));
    if (!importer.InvalidLines().isEmpty())
        std::fprintf(
            stderr, "%s\n",
            qPrintable(QStringLiteral("Righe con caratteri non validi in %1: %2")
                           .arg(importtext::EncodingName(importer.Encoding()), lineList(importer.InvalidLines()))));
    const QStringList destinations = importdest::Choices(arc);
    // Every column starts ignored; only preselection or the map below assigns it a destination.
    QStringList choices(importer.ColumnCount(), importdest::Ignore);
    const QString map = args.options.value(QStringLiteral("map"));
    // Header preselection happens only without --map; with a map, only the columns it names are
    // imported.
    if (map.trimmed().isEmpty()) {
        // Without a map, the columns whose header names a destination, as the window preselects them.
        bool any = false;
        for (int c = 0; c < importer.ColumnCount(); ++c) {
            const int choice = importdest::Preselect(destinations, importer.Headers()[c].trimmed());
            // Only a positive index from Preselect counts as a match.
            if (choice > 0) {
                choices[c] = destinations[choice];
                any = true;
            }
        }
        // Importing with no column mapped would write nothing, so the run stops here.
        if (!any)
            return fail(QStringLiteral("La prima riga del file non nomina nessun campo: indica le colonne con --map "
                                       "(per esempio --map \"#1=TITOLO\")."));
    }
    // HEADER=DEST or #NUMBER=DEST pairs; unnamed columns are ignored.
    for (const QString &pair : map.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Without '=' the index is -1, so the whole pair is the header and the destination is
        // empty.
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString header = pair.left(eq).trimmed();
        const QString dest = eq < 0 ? QString() : pair.mid(eq + 1).trimmed();
        int column = -1;
        if (header.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const int number = header.mid(1).toInt(&ok);
            // An out-of-range number becomes -2 to get its own message: with three columns "#2"
            // selects column 1 and "#5" gives -2.
            column = ok && number >= 1 && number <= importer.ColumnCount() ? number - 1 : -2;
        } else {
            QStringList trimmed;
            for (const QString &h : importer.Headers())
                trimmed << h.trimmed();
            // Names match the trimmed headers, as in the preselection above.
            column = importdest::Preselect(trimmed, header);
        }
        // The destination is resolved first, but column errors are reported before a bad
        // destination.
        const int choice = importdest::Preselect(destinations, dest);
        if (column == -2)
            return fail(QStringLiteral("import: the file has no column %1 (it has %2)")
                            .arg(header)
                            .arg(importer.ColumnCount()));
        if (column < 0)
            return fail(QStringLiteral("import: no column \"%1\" in the file").arg(header));
        if (choice < 0)
            return fail(QStringLiteral("import: \"%1\" is no field or author role (\"_\" + role) to import into").arg(dest));
        // A later pair for the same column replaces the earlier one.
        choices[column] = destinations[choice];
    }
    // Two file columns mapped onto one catalogue field are refused before anything is written.
    if (importer.SetChoices(choices) == TextImporter::MappingResult::SameField)
        return fail(QStringLiteral("Non puoi associare più campi in ingresso ad uno stesso campo del database!"));
    const int total = importer.LineCount();
    // OnLine receives a 0-based line index, so progress prints at the 1000th, 2000th line and so
    // on, e.g. index 999 prints 1000/total.
    importer.OnLine = [total](int line) {
        if ((line + 1) % 1000 == 0)
            say(QStringLiteral("Importazione: %1/%2").arg(line + 1).arg(total));
    };
    // With --repeated the preference Ripeti is passed to the importer; otherwise it gets null.
    const int n = importer.Import(args.has(QStringLiteral("repeated")) ? &prefs().Ripeti : nullptr);
    say(QStringLiteral("Libri importati: %1").arg(n));
    // A file that loaded but imported no item still ends with 1.
    return n > 0 ? 0 : 1;
}

int importCatalogue(TArc &arc, const cli::Arguments &args, const QString &file)
{
    // A missing source file is reported before the copier opens anything.
    if (!QFileInfo(file).isFile())
        return fail(QStringLiteral("File non trovato."));
    CatalogueCopier copier(arc);
    copier.ForSale = args.has(QStringLiteral("for-sale"));
    copier.OpenSource(file);
    copier.SetTitleFilter(args.options.value(QStringLiteral("title-like")));
    // Progress is printed every 1000 items copied.
    copier.OnItem = [](int done) {
        if (done % 1000 == 0)
            say(QStringLiteral("Importazione: %1").arg(done));
    };
    // Failures are reported by the copier on standard error.
    const int n = copier.ImportFiltered(false);
    say(QStringLiteral("Libri importati: %1").arg(n));
    // An unfinished copy fails even when some items were imported, reporting how many of the
    // source list's records made it.
    if (!copier.Completed())
        return fail(QStringLiteral("Importazione non completata: %1 libri importati su %2.")
                        .arg(n)
                        .arg(copier.SourceList.RecordCount()));
    return n > 0 ? cli::ExitOk : cli::ExitFailure;
}

int import(const cli::Arguments &args)
{
    // Paths as the user typed them, before the program folder becomes current.
    const QString csv = args.options.value(QStringLiteral("csv"));
    const QString from = args.options.value(QStringLiteral("from"));
    // Exactly one of --csv and --from must be given; both or neither ends as a usage error with a
    // single line and no usage list.
    if (csv.isEmpty() == from.isEmpty()) {
        std::fprintf(stderr, "import: give either --csv FILE or --from OTHER.fdb\n");
        return cli::ExitUsage;
    }
    // The path is resolved against the start directory before the settings are loaded and the
    // program folder becomes current.
    const QString file = cli::argumentPath(csv.isEmpty() ? from : csv);
    cli::prepareHeadless();
    TArc arc; // reads the settings file: the location given here goes after it
    if (args.options.contains(QStringLiteral("database")))
        prefs().RequestedDatabase = cli::catalogueLocation(args.options.value(QStringLiteral("database")));
    arc.OpenCatalogue(false, false);
    if (!arc.Connected() || !arc.TLibri.Active())
        return cli::ExitNoCatalogue;
    arc.FillCodedLists(prefs().Commercio);
    // Stays 1 only if neither import path returns a code.
    int code = 1;
    try {
        code = csv.isEmpty() ? importCatalogue(arc, args, file) : importCsv(arc, args, file);
    } catch (const std::exception &e) {
        // An exception from either import becomes a message on standard error and exit code 1.
        code = fail(ErrorText(e));
    }
    // The connection is closed after success and after a caught exception alike.
    arc.CloseConnection();
    return code;
}

// The lambda runs during static initialization; the flags are registered so the parser never takes
// the word after --repeated or --for-sale as a value.
const bool registered = [] {
    cli::addFlag(QStringLiteral("repeated"));
    cli::addFlag(QStringLiteral("for-sale"));
    return cli::addCommand(
        QStringLiteral("import"),
        QStringLiteral("import --database LOCATION --csv FILE [--map HEADER=DEST|#N=DEST,...] "
                       "[--separator ';'|','|tab] [--encoding auto|utf-8|windows-1252] [--repeated]\n"
                       "  import --database LOCATION --from OTHER.fdb [--title-like TEXT] [--for-sale]"),
        {QStringLiteral("database"), QStringLiteral("csv"), QStringLiteral("map"), QStringLiteral("separator"),
         QStringLiteral("encoding"), QStringLiteral("from"), QStringLiteral("title-like")},
        import);
}();

} // namespace
