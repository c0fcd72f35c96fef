/*
 * Builds the landscape catalogue list and writes reports as PDF. The list reads rows through a
 * query cursor: firstRow opens it and resolves the column indexes by name, and each cell asks the
 * cursor for display text. The detail band's beforePrint adds the row's price to a running total,
 * which the summary band prints. writePdf renders through a painter on a PDF writer into a save
 * file and commits the file only when pages were drawn.
 */
#include "reports/ReportList.h"

#include "catalogue/data/FormatSettings.h"
#include "core/Seams.h"
#include "reports/ReportCanvas.h"

#include <QPdfWriter>
#include <QSaveFile>
#include <stdexcept>

namespace report {

QString todayText()
{
    // The date in the shared short date format, at the time given by the application clock.
    return FormatDateTime(FormatSettings::global().ShortDateFormat, appClock().now());
}

bool writePdf(BandReport &report, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    int pages = 0;
    {
        QPdfWriter writer(&file);
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("Varnok"));
        PainterCanvas canvas(writer, report.pageLayout);
        pages = report.render(canvas);
    }
    // With no pages, writing is cancelled, so any existing file at PATH stays as it was.
    if (pages == 0) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        throw std::runtime_error(file.errorString().toStdString());
    return true;
}

} // namespace report

namespace {

// Column names in the order of the Col enum; firstRow maps each one to its index in the result.
const char *const kColumns[] = {"ID",      "TITOLO",     "CAUTORI", "CEDITORE", "CCOLLANA",
                                "NUMCOLL", "CONDIZIONI", "PREZZO",  "LEM"};

} // namespace

// Rows are keyed by LIBRI.ID in the statement and by ID in the result, so the cursor can read the
// keys first and then fetch the rows in batches.
TqrElenco1::TqrElenco1(const SqlQuery &browse) : m_rows(browse, QStringLiteral("LIBRI.ID"), QStringLiteral("ID"))
{
    using report::reportFont;
    const QString calibri = QStringLiteral("Calibri");
    report::BandReport &r = m_report;
    r.title = QStringLiteral("Elenco libri");
    r.pageLayout = report::a4Layout(QPageLayout::Landscape);
    // The total starts at zero on each run, so rendering twice does not add the prices up twice.
    r.beforeRun = [this] { m_total = 0; };
    r.firstRow = [this] {
        const bool any = m_rows.first();
        // Columns are resolved after first(), once the cursor has read the statement's columns; a
        // missing name gives -1, which prints empty.
        for (int c = 0; c < ColCount; ++c)
            m_cols[c] = m_rows.column(QString::fromLatin1(kColumns[c]));
        return any;
    };
    r.nextRow = [this] { return m_rows.next(); };

    const QFont header = reportFont(calibri, 10);
    r.pageHeader.height = 5.3;
    r.pageHeader.add(0, 60, header, Qt::AlignLeft,
                     [this] { return QStringLiteral("Pagina ") + QString::number(m_report.PageNumber()); });
    // The date box ends at 276.5 mm, the printable width of A4 landscape (297 − 20 mm).
    r.pageHeader.add(246.6, 29.9, header, Qt::AlignRight, [] { return report::todayText(); });

    const QFont bold = reportFont(calibri, 10, true);
    r.columnHeader.height = 6.35;
    r.columnHeader.lineBelow = true;
    // Column header captions; their left edges match the detail cells below, though some widths
    // differ.
    const struct
    {
        const char *caption;
        double left, width;
        Qt::Alignment alignment;
    } captions[] = {
        {"Num", 0, 8.7, Qt::AlignLeft},
        {"Titolo", 9.5, 61.6, Qt::AlignLeft},
        {"Autore", 72.0, 48.9, Qt::AlignLeft},
        {"Editore", 121.7, 27.8, Qt::AlignLeft},
        {"Collana", 150.3, 27.8, Qt::AlignLeft},
        {"N°", 189.4, 7.7, Qt::AlignHCenter},
        {"Condizioni", 197.9, 27.8, Qt::AlignLeft},
        {"€", 259.3, 9.8, Qt::AlignRight},
        {"lem", 269.9, 6.6, Qt::AlignRight},
    };
    for (const auto &c : captions) {
        const QString caption = QString::fromUtf8(c.caption);
        r.columnHeader.add(c.left, c.width, bold, c.alignment, [caption] { return caption; });
    }

    const QFont text = reportFont(calibri, 8);
    r.detail.height = 4.8;
    const struct
    {
        Col col;
        double left, width;
        Qt::Alignment alignment;
        bool stretch;
    } cells[] = {
        {Id, 0, 8.7, Qt::AlignLeft, false},
        {Titolo, 9.5, 61.6, Qt::AlignLeft, true},
        {Autori, 72.0, 48.9, Qt::AlignLeft, true},
        {Editore, 121.7, 27.8, Qt::AlignLeft, false},
        {Collana, 150.3, 38.4, Qt::AlignLeft, false},
        {NumColl, 189.4, 7.7, Qt::AlignRight, false},
        {Condizioni, 197.9, 59.5, Qt::AlignLeft, false},
        {Prezzo, 259.3, 9.8, Qt::AlignRight, false},
        {Lem, 269.9, 6.6, Qt::AlignRight, false},
    };
    for (const auto &c : cells) {
        const Col col = c.col;
        report::TextBox &box = r.detail.add(
            c.left, c.width, text, c.alignment, [this, col] { return cell(col); }, c.stretch);
        // Numbers print whole on one line, in a smaller font where they are wider than the column.
        box.fit = col == Id || col == NumColl || col == Prezzo || col == Lem;
    }
    // The running total follows the price cells as they print.
    r.detail.beforePrint = [this] { m_total += m_rows.number(m_cols[Prezzo]); };

    r.summary.height = 5.3;
    r.summary.lineAbove = true;
    // Disabled by default. The total's box runs from 219.1 to 269.1 mm, so its right edge lines up
    // with the price column's right edge (259.3 + 9.8 mm).
    r.summary.enabled = false;
    // Right-aligned under the price column.
    r.summary
        .add(219.1, 50.0, text, Qt::AlignRight, [this] { return FormatFloat(QStringLiteral("#,##0.00"), m_total); })
        .fit = true;
}

int TqrElenco1::Render(report::Canvas &canvas)
{
    // The page count from the band report.
    return m_report.render(canvas);
}

bool TqrElenco1::WritePdf(const QString &path)
{
    return report::writePdf(m_report, path);
}
