// varnok-bench report-pdf --database FILE: the list report of every item
// written as PDF through the report engine, beside a raw QPdfWriter loop that
// draws the same cell texts at the same positions, in one run: seconds and
// peak memory of each.
#include "Bench.h"

#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "core/Config.h"
#include "reports/ReportList.h"
#include "reports/ReportQueryCursor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// A memory figure of /proc/self/status (VmHWM: the peak since the last reset, VmRSS: now), in MB.
double memoryMb(const char *key = "VmHWM:")
{
    // The status line is in kB, so "VmHWM:   204800 kB" gives 200.0 MB; the function returns -1
    // when the file cannot be read or the key is absent.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Writing 5 resets the peak that VmHWM reports, so a later memoryMb() covers only work done since.
// If the file cannot be opened, the older peak carries over silently.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// One column: the field name is both the cursor column and the header text, and left and width are
// millimetres on the landscape page.
struct Cell
{
    const char *field;
    double left, width;
    Qt::Alignment alignment;
};

// Nine columns in page order; the last one ends at 276.5 mm, inside the 277 mm header rule.
const Cell kCells[] = {
    {"ID", 0, 8.7, Qt::AlignLeft},           {"TITOLO", 9.5, 61.6, Qt::AlignLeft},
    {"CAUTORI", 72.0, 48.9, Qt::AlignLeft},  {"CEDITORE", 121.7, 27.8, Qt::AlignLeft},
    {"CCOLLANA", 150.3, 38.4, Qt::AlignLeft}, {"NUMCOLL", 189.4, 7.7, Qt::AlignRight},
    {"CONDIZIONI", 197.9, 59.5, Qt::AlignLeft}, {"PREZZO", 259.3, 9.8, Qt::AlignRight},
    {"LEM", 269.9, 6.6, Qt::AlignRight},
};

// The same texts at the same places, one line each, with QPainter alone; the
// rows read the same way.
int rawLoop(TArc &arc, const QString &path, long &rows)
{
    QPdfWriter writer(path);
    writer.setPageLayout(report::a4Layout(QPageLayout::Landscape));
    // Device pixels per millimetre; for example, at 1200 dpi this is about 47.24, and every
    // millimetre figure below is multiplied by it.
    const double px = writer.resolution() / 25.4;
    // Rows stop at 190 mm down the page.
    const double bottom = 190 * px;
    QPainter p(&writer);
    const QFont header = report::reportFont(QStringLiteral("Calibri"), 10);
    const QFont bold = report::reportFont(QStringLiteral("Calibri"), 10, true);
    const QFont text = report::reportFont(QStringLiteral("Calibri"), 8);
    int pages = 1;
    double y = 0;
    // Header height is 5.3 mm for the page line plus 6.35 mm for the column titles, so rows start
    // at the 11.65 mm rule in the smaller text font.
    auto pageHeader = [&] {
        p.setFont(header);
        p.drawText(QRectF(0, 0, 60 * px, 5.3 * px), Qt::AlignLeft, QStringLiteral("Pagina %1").arg(pages));
        p.drawText(QRectF(246.6 * px, 0, 29.9 * px, 5.3 * px), Qt::AlignRight, report::todayText());
        p.setFont(bold);
        for (const Cell &c : kCells)
            p.drawText(QRectF(c.left * px, 5.3 * px, c.width * px, 6.35 * px), c.alignment, QString::fromLatin1(c.field));
        p.drawLine(QLineF(0, 11.65 * px, 277 * px, 11.65 * px));
        p.setFont(text);
        y = 11.65 * px;
    };
    report::QueryCursor cursor(arc.Varnok, QStringLiteral("LIBRI.ID"), QStringLiteral("ID"));
    rows = 0;
    bool have = cursor.first();
    // Columns are looked up by name once, so each row then reads its cells by index.
    int cols[std::size(kCells)];
    for (size_t i = 0; i < std::size(kCells); ++i)
        cols[i] = cursor.column(QString::fromLatin1(kCells[i].field));
    pageHeader();
    // rows grows in the step expression after each drawn row, so it ends equal to the number of
    // rows drawn.
    for (; have; have = cursor.next(), ++rows) {
        // With 4.8 mm rows between 11.65 mm and 190 mm, a page holds floor((190 − 11.65) / 4.8) =
        // 37 rows before a new page starts.
        if (y + 4.8 * px > bottom) {
            writer.newPage();
            ++pages;
            pageHeader();
        }
        for (size_t i = 0; i < std::size(kCells); ++i) {
            const Cell &c = kCells[i];
            p.drawText(QRectF(c.left * px, y, c.width * px, 4.8 * px), c.alignment, cursor.text(cols[i]));
        }
        y += 4.8 * px;
    }
    p.end();
    return pages;
}

int reportPdf(const bench::Options &opt)
{
    // Same colon rule as the other benches: a bare file name gets a leading colon.
    const QString location = opt.database.contains(QLatin1Char(':')) ? opt.database : QLatin1Char(':') + opt.database;
    QTemporaryDir tmp;
    try {
        TArc arc;
        prefs().RequestedDatabase = location;
        arc.OpenCatalogue(false, false);
        arc.Varnok.DeleteWhere();

        // Resident size right after opening, read before any peak reset.
        const double opened = memoryMb("VmRSS:");
        // Warm the page cache with one pass over the statement; its peak is
        // what reading the rows alone costs.
        resetPeak();
        // This counting pass measures reading alone and warms the cache for both timed runs.
        long rows = 0;
        {
            report::QueryCursor warm(arc.Varnok, QStringLiteral("LIBRI.ID"), QStringLiteral("ID"));
            for (bool have = warm.first(); have; have = warm.next())
                ++rows;
        }
        const double rowsPeak = memoryMb();
        bench::report(QStringLiteral("report.pdf.rows"), double(rows), QStringLiteral("rows"));
        bench::report(QStringLiteral("memory_catalogue_open"), opened, QStringLiteral("MB"));
        bench::report(QStringLiteral("rows_only.peak_memory"), rowsPeak, QStringLiteral("MB"));

        // What the process holds before either run (catalogue, engine caches, fonts).
        const double before = memoryMb("VmRSS:");
        // Each run starts with a fresh peak, so reportPeak and rawPeak cover their own run only.
        // The report runs first, so any cache it warms also helps the raw loop.
        resetPeak();
        QElapsedTimer t;
        t.start();
        // The timing includes building the report object as well as writing the file.
        TqrElenco1 list(arc.Varnok);
        list.SetShowTotal(true);
        const QString reportPath = tmp.filePath(QStringLiteral("report.pdf"));
        list.WritePdf(reportPath);
        const double reportSecs = t.nsecsElapsed() / 1e9;
        const double reportPeak = memoryMb();

        resetPeak();
        t.restart();
        long rawRows = 0;
        const QString rawPath = tmp.filePath(QStringLiteral("raw.pdf"));
        const int rawPages = rawLoop(arc, rawPath, rawRows);
        const double rawSecs = t.nsecsElapsed() / 1e9;
        const double rawPeak = memoryMb();

        bench::report(QStringLiteral("report.pdf.seconds"), reportSecs, QStringLiteral("s"));
        bench::report(QStringLiteral("raw.pdf.seconds"), rawSecs, QStringLiteral("s"));
        // A zero raw time reports a ratio of 0 instead of dividing by zero.
        bench::report(QStringLiteral("report.pdf.ratio_to_raw"), rawSecs > 0 ? reportSecs / rawSecs : 0,
                      QStringLiteral("x"));
        bench::report(QStringLiteral("memory_before_runs"), before, QStringLiteral("MB"));
        bench::report(QStringLiteral("report.pdf.peak_memory"), reportPeak, QStringLiteral("MB"));
        bench::report(QStringLiteral("raw.pdf.peak_memory"), rawPeak, QStringLiteral("MB"));
        bench::report(QStringLiteral("report.pdf.pages"), list.Report().PageNumber(), QStringLiteral("pages"));
        bench::report(QStringLiteral("raw.pdf.pages"), rawPages, QStringLiteral("pages"));
        // Bytes are divided by 1e6, giving decimal megabytes.
        bench::report(QStringLiteral("report.pdf.size"), QFileInfo(reportPath).size() / 1e6, QStringLiteral("MB"));
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "report-pdf: %s\n", qPrintable(ErrorText(e)));
        return 1;
    }
}

const bool registered = bench::add(QStringLiteral("report-pdf"), reportPdf);

} // namespace
