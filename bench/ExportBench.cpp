// varnok-bench export-xlsx --database FILE: the browse list's spreadsheet
// export of every item (statement included), beside the engine's own time for
// the browse statement and libxlsxwriter writing the same cells from memory,
// in the same run; peak memory of the export for all items and for 1,000.
#include "Bench.h"

#include "catalogue/DataModule.h"
#include "catalogue/data/CodedFields.h"
#include "catalogue/data/DataError.h"
#include "catalogue/fb/FbStatement.h"
#include "core/Config.h"
#include "reports/ExportList.h"
#include "reports/ItemsExport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <malloc.h>
#include <variant>
#include <vector>
#include <xlsxwriter.h>

namespace {

using Cell = std::variant<std::monostate, double, QByteArray>;

// Returns the first number after KEY on its line of /proc/self/status: "VmHWM:   123456 kB" gives
// 123456. Returns -1 when the file cannot be opened or no line starts with KEY.
long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(strlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Starts a new peak: the kernel sets the high-water mark back to the current size.
void resetPeak()
{
    // Freed heap is handed back first, so the new high-water mark starts from the memory actually
    // in use.
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The browse statement as the export runs it (Modo 1), straight through the
// engine; with CELLS, the export's cell values of each row are kept.
double runStatement(TArc &arc, const QStringList &fields, std::vector<std::vector<Cell>> *cells, long &rows)
{
    QElapsedTimer t;
    t.start();
    // Runs FinalSQL on a statement of its own, not through the Varnok data set, so none of the
    // data layer's row handling is timed.
    fb::Statement st(arc.TransFB, arc.Varnok.FinalSQL());
    st.setParam(QStringLiteral("Modo"), 1);
    st.open();
    std::vector<int> index;
    // Maps each exported field to a column by case-insensitive name; when names repeat, the last
    // match wins. A field with no column gets -1, and its cells get an empty QVariant.
    for (const QString &f : fields) {
        int at = -1;
        for (int i = 0; i < st.columnCount(); ++i)
            if (st.column(i).name.compare(f, Qt::CaseInsensitive) == 0)
                at = i;
        index.push_back(at);
    }
    // Matches STATO case-sensitively and gives -1 when it is absent.
    const int stato = [&] {
        for (int i = 0; i < st.columnCount(); ++i)
            if (st.column(i).name == QLatin1String("STATO"))
                return i;
        return -1;
    }();
    // The display texts are indexed by the integer TIPO value; an index outside the list gives an
    // empty text through QStringList::value.
    const QStringList kinds = static_cast<TListField &>(arc.Varnok.FieldByName(QStringLiteral("TIPO"))).DisplayValues();
    ItemCellText text(fields);
    rows = 0;
    while (st.fetch()) {
        ++rows;
        // With CELLS null, rows are only counted, so the second run measures the statement without
        // building any cells.
        if (!cells)
            continue;
        std::vector<Cell> row;
        for (int c = 0; c < int(fields.size()); ++c) {
            const QString f = fields[c].toUpper();
            const QVariant v = index[size_t(c)] >= 0 ? st.value(index[size_t(c)]) : QVariant();
            // Cells are chosen in this order: CSTATO from the STATO column, TIPO through the
            // display texts, integer and double values as numbers, and everything else as text
            // passed through ItemCellText.
            if (f == QLatin1String("CSTATO")) {
                row.emplace_back(TArc::StateExportText(st.value(stato)).toUtf8());
            } else if (f == QLatin1String("TIPO")) {
                row.emplace_back(kinds.value(v.toInt()).toUtf8());
            } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Double ||
                       v.typeId() == QMetaType::LongLong) {
                row.emplace_back(v.toDouble());
            } else {
                QString s = v.toString();
                // ItemCellText may rewrite the text in place, by column index, before it is
                // stored.
                text(c, s);
                row.emplace_back(s.toUtf8());
            }
        }
        cells->push_back(std::move(row));
    }
    st.close();
    return t.nsecsElapsed() / 1e9;
}

// libxlsxwriter alone: the same cells from memory, constant-memory mode, same formats.
double rawWrite(const std::vector<std::vector<Cell>> &cells, const QStringList &captions, const QString &path)
{
    QElapsedTimer t;
    t.start();
    lxw_workbook_options options = {};
    // In constant-memory mode each row is flushed as the next one starts, so rows must be written
    // in increasing order, which the loops keep.
    options.constant_memory = LXW_TRUE;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new_opt(file.constData(), &options);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Lista");
    lxw_format *text = workbook_add_format(wb);
    format_set_text_wrap(text);
    format_set_align(text, LXW_ALIGN_VERTICAL_TOP);
    lxw_format *number = workbook_add_format(wb);
    format_set_text_wrap(number);
    format_set_align(number, LXW_ALIGN_VERTICAL_TOP);
    format_set_num_format(number, "0");
    lxw_row_t r = 0;
    // Row 0 holds a single space in column A, row 1 holds the captions, and data starts at row 2.
    worksheet_write_string(ws, r++, 0, " ", nullptr);
    for (int c = 0; c < captions.size(); ++c)
        worksheet_write_string(ws, r, lxw_col_t(c), captions[c].toUtf8().constData(), nullptr);
    ++r;
    for (const std::vector<Cell> &row : cells) {
        for (size_t c = 0; c < row.size(); ++c) {
            // Empty monostate cells and empty strings write nothing, so the cell stays blank.
            if (const auto *d = std::get_if<double>(&row[c]))
                worksheet_write_number(ws, r, lxw_col_t(c), *d, number);
            else if (const auto *s = std::get_if<QByteArray>(&row[c]); s && !s->isEmpty())
                worksheet_write_string(ws, r, lxw_col_t(c), s->constData(), text);
        }
        ++r;
    }
    workbook_close(wb);
    return t.nsecsElapsed() / 1e9;
}

// The export as the browse page runs it: closed query opened, written, put back.
double timedExport(TArc &arc, const QString &filter, const QString &path, long &peakKb)
{
    // The query is closed before the filter is set, so the export itself opens it with the new
    // filter and that opening is timed.
    arc.Varnok.Close();
    arc.Varnok.SetFilter(filter);
    // The peak is reset after closing, so the peak read later covers the export alone.
    resetPeak();
    QElapsedTimer t;
    t.start();
    ItemsExport items(arc);
    ItemsExport::Steps steps;
    // The file step returns PATH at once, so no file dialog is asked for.
    steps.askFile = [&] { return path; };
    if (!items.Run(steps))
        throw ExportError(items.LastError());
    const double secs = t.nsecsElapsed() / 1e9;
    // The high-water mark is read right after the run, so it is the peak since resetPeak.
    peakKb = statusKb("VmHWM:");
    return secs;
}

int exportXlsx(const bench::Options &opt)
{
    QTemporaryDir dir;
    try {
        TArc arc;
        prefs().RequestedDatabase =
            opt.database.contains(QLatin1Char(':')) ? opt.database : QLatin1Char(':') + opt.database;
        arc.OpenCatalogue(false, false);
        // Returns 1 without a message when no connection was made.
        if (!arc.Connected())
            return 1;
        arc.FillCodedLists(false);
        arc.Varnok.DeleteWhere();
        // The export's initial content supplies the same field list and captions the export
        // writes, so the raw write and the statement cover the same columns.
        SpreadsheetExport fieldsOnly;
        exportlist::SetInitialContent(fieldsOnly);
        QStringList captions;
        for (const QString &f : fieldsOnly.ExportedFields)
            captions << fieldsOnly.CaptionOf(f);

        long rows = 0;
        double statement = 0, raw = 0;
        {
            // The cells live only in this block, so they are freed before the peak is reset and do
            // not count in the later peaks.
            std::vector<std::vector<Cell>> cells;
            runStatement(arc, fieldsOnly.ExportedFields, &cells, rows); // also warms the page cache
            raw = rawWrite(cells, captions, dir.filePath(QStringLiteral("raw.xlsx")));
        }
        resetPeak();
        // This second run keeps no cells and gives the statement's time and peak. The first run
        // also warms the page cache for it.
        statement = runStatement(arc, fieldsOnly.ExportedFields, nullptr, rows);
        const long peakStatement = statusKb("VmHWM:");
        long peakAll = 0, peakSmall = 0;
        // The small export runs first and covers items with ID up to 1000.
        const double small =
            timedExport(arc, QStringLiteral("LIBRI.ID <= 1000"), dir.filePath(QStringLiteral("small.xlsx")), peakSmall);
        const double all = timedExport(arc, QString(), dir.filePath(QStringLiteral("all.xlsx")), peakAll);

        bench::report(QStringLiteral("export.xlsx.rows"), double(rows), QStringLiteral("rows"));
        bench::report(QStringLiteral("export.xlsx.export"), all, QStringLiteral("s"));
        // Uses the row count from the statement run, not from the export.
        bench::report(QStringLiteral("export.xlsx.rows_per_second"), rows / all, QStringLiteral("rows/s"));
        bench::report(QStringLiteral("engine.browse.modo1.all"), statement, QStringLiteral("s"));
        bench::report(QStringLiteral("engine.browse.modo1.peak_memory"), peakStatement / 1024.0, QStringLiteral("MB"));
        bench::report(QStringLiteral("xlsxwriter.raw_write"), raw, QStringLiteral("s"));
        // For example, an export of 12 s against a 4 s statement and a 2 s raw write gives 2x.
        bench::report(QStringLiteral("export.xlsx.ratio_to_statement_plus_raw"), all / (statement + raw),
                      QStringLiteral("x"));
        bench::report(QStringLiteral("export.xlsx.peak_memory"), peakAll / 1024.0, QStringLiteral("MB"));
        bench::report(QStringLiteral("export.xlsx.1000.export"), small, QStringLiteral("s"));
        bench::report(QStringLiteral("export.xlsx.1000.peak_memory"), peakSmall / 1024.0, QStringLiteral("MB"));
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "export-xlsx: %s\n", qPrintable(ErrorText(e)));
        return 1;
    }
}

const bool registered = bench::add(QStringLiteral("export-xlsx"), exportXlsx);

} // namespace
