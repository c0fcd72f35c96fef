/*
 * Lays out and draws a band report onto a canvas. render resets the page counter, runs beforeRun
 * and drives a Run, which holds the vertical cursor y, the page's bottom and width, and the texts
 * laid out for the current band. Each band goes through beforePrint, then layout, which measures
 * its texts in device pixels and returns the band's height, then draw, which paints them at y and
 * moves y down. A new page prints the page and column headers first. A detail or summary band that
 * would cross the bottom moves to a new page, unless the page holds only its headers.
 */
#include "reports/ReportEngine.h"

#include "reports/ReportCanvas.h"

#include <QPageSize>
#include <QTextLayout>
#include <memory>

namespace report {

QFont reportFont(const QString &family, double points, bool bold)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    // Hinting would tie the layout to one resolution; ligature glyphs would
    // come out of the PDF's text as gaps ("Ottime" read back as "O me").
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

QPageLayout a4Layout(QPageLayout::Orientation orientation)
{
    // Margins are 10 mm on each side, so an A4 portrait page has a printable area of 190 × 277 mm.
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

namespace {

// Thickness of the band rules, converted to pixels with the vertical DPI when drawn.
const double kRuleMm = 0.2;

// One text box ready to draw. Its layout holds the lines, of which the first LINES are drawn;
// ORIGIN and CELL are moved down by the band's y when drawn.
struct LaidText
{
    std::unique_ptr<QTextLayout> layout;
    int lines = 0;
    QPointF origin; // relative to the band's top
    QRectF cell;
};

// Turns each CR LF, LF and CR into the line separator, which the text layout treats as a forced
// break inside one paragraph. CR LF is replaced first, so it gives one break and not two.
QString printable(QString s)
{
    s.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    s.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return s;
}

} // namespace

struct BandReport::Run
{
    Run(BandReport &report, Canvas &canvas) : r(report), c(canvas) {}

    BandReport &r;
    Canvas &c;
    double y = 0, bottom = 0, width = 0, contentTop = 0;
    std::vector<LaidText> laid;

    // TEXT on one line of WIDTH pixels, in BOX's font or, when that is too
    // wide, in the size that makes it fit.
    std::unique_ptr<QTextLayout> fittedLine(const QString &text, const TextBox &box, double width)
    {
        QFont font = box.font;
        QTextOption option(box.alignment);
        option.setWrapMode(QTextOption::NoWrap);
        // At most five layouts are made, because attempt 4 is returned whatever its width.
        for (int attempt = 0;; ++attempt) {
            auto layout = std::make_unique<QTextLayout>(text, font, c.metricsDevice());
            layout->setTextOption(option);
            layout->beginLayout();
            QTextLine line = layout->createLine();
            line.setLineWidth(width);
            line.setPosition(QPointF(0, 0));
            layout->endLayout();
            const double natural = line.naturalTextWidth();
            // Example: a 100 px box with a natural width of 125 px at 10 pt retries at 10 × 100 /
            // 125 × 0.98 = 7.84 pt.
            if (natural <= width || attempt == 4)
                return layout;
            // Text widths follow the size closely (no hinting); a little under, so rounding cannot overshoot.
            font.setPointSizeF(font.pointSizeF() * width / natural * 0.98);
        }
    }

    // Lays BAND's texts out; its height in pixels.
    double layout(const Band &band)
    {
        laid.clear();
        // The band starts at its own height; stretching boxes can make it taller, never shorter.
        double height = c.mmToY(band.height);
        for (const TextBox &box : band.texts) {
            // A box with no text function, or an empty result, is skipped entirely and adds
            // neither lines nor height.
            const QString text = box.text ? printable(box.text()) : QString();
            if (text.isEmpty())
                continue;
            LaidText t;
            const double w = c.mmToX(box.width), boxHeight = c.mmToY(box.height);
            double textHeight = 0;
            if (box.fit) {
                t.layout = fittedLine(text, box, w);
                t.lines = 1;
                textHeight = t.layout->lineAt(0).height();
            } else {
                t.layout = std::make_unique<QTextLayout>(text, box.font, c.metricsDevice());
                QTextOption option(box.alignment);
                option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                t.layout->setTextOption(option);
                t.layout->beginLayout();
                // Each line is placed directly below the one before, and TEXTHEIGHT is the running
                // total. The half-pixel slack in the fit test keeps a line that overshoots the box
                // only by rounding.
                for (QTextLine line = t.layout->createLine(); line.isValid(); line = t.layout->createLine()) {
                    line.setLineWidth(w);
                    line.setPosition(QPointF(0, textHeight));
                    // A fixed box shows the lines that fit, and always the first.
                    if (!box.stretch && t.lines > 0 && textHeight + line.height() > boxHeight + 0.5)
                        break;
                    textHeight += line.height();
                    ++t.lines;
                }
                t.layout->endLayout();
            }
            t.origin = QPointF(c.mmToX(box.left), c.mmToY(box.top));
            // A stretching box's cell grows with its text; for example, three 40 px lines in a 57
            // px box make a 120 px cell.
            t.cell = QRectF(t.origin, QSizeF(w, box.stretch ? std::max(textHeight, boxHeight) : boxHeight));
            // The height counts from the band's top, so a box at 6 mm whose text runs 20 mm makes
            // the band at least 26 mm tall.
            if (box.stretch)
                height = std::max(height, t.origin.y() + textHeight);
            laid.push_back(std::move(t));
        }
        return height;
    }

    void draw(const Band &band, double height)
    {
        const double rule = c.mmToY(kRuleMm);
        for (const LaidText &t : laid)
            c.drawText(*t.layout, t.lines, t.origin + QPointF(0, y), t.cell.translated(0, y));
        if (band.lineAbove)
            c.drawLine(QLineF(0, y, width, y), rule);
        if (band.lineBelow)
            c.drawLine(QLineF(0, y + height, width, y + height), rule);
        // y moves past the band so the next one starts directly below it.
        y += height;
    }

    void print(const Band &band)
    {
        // A disabled band neither runs beforePrint nor takes any space.
        if (!band.enabled)
            return;
        if (band.beforePrint)
            band.beforePrint();
        draw(band, layout(band));
    }

    void startPage()
    {
        c.beginPage();
        // The page number rises before the headers print, so their texts read the new page's
        // number.
        ++r.m_page;
        y = 0;
        print(r.pageHeader);
        print(r.columnHeader);
        // CONTENTTOP marks where rows begin; printFlowing and render compare against it to tell
        // when a page has nothing but headers.
        contentTop = y;
    }

    // Prints BAND on this page, or on a new one when it does not fit.
    void printFlowing(const Band &band)
    {
        // beforePrint runs once per row, before the page-break decision, so a row that moves to a
        // new page is not counted twice in totals.
        if (band.beforePrint)
            band.beforePrint();
        const double height = layout(band);
        // Breaks only when the band would cross the bottom and something already stands below the
        // headers. A band taller than a whole page is drawn anyway, instead of starting pages
        // without end.
        if (y + height > bottom && y > contentTop) {
            // startPage prints the headers through LAID, so the row's laid-out texts are set aside
            // and then put back.
            std::vector<LaidText> keep = std::move(laid);
            startPage();
            laid = std::move(keep);
        }
        draw(band, height);
    }
};

BandReport::BandReport() : pageLayout(a4Layout(QPageLayout::Portrait)) {}

int BandReport::render(Canvas &canvas)
{
    // m_page is reset first because startPage counts it and the page-header texts read it.
    m_page = 0;
    if (beforeRun)
        beforeRun();
    Run run(*this, canvas);
    run.width = canvas.pageArea().width();
    run.bottom = canvas.pageArea().height();
    // A flowing detail takes no rows. Otherwise the first row is fetched now; with no row and no
    // printIfEmpty, nothing is drawn and 0 is returned.
    bool have = !detail.flow && firstRow && firstRow();
    if (!have && !printIfEmpty && !detail.flow)
        return 0;
    run.startPage();
    if (detail.flow) {
        // Each pass fills one page. The loop ends when the flow reports done, or when it used
        // nothing on a page that held only headers.
        for (;;) {
            bool done = false;
            // The flow gets the room left from y down to the page bottom.
            const double used = detail.flow(canvas, QRectF(0, run.y, run.width, run.bottom - run.y), done);
            run.y += used;
            // Nothing fitted on an empty page: more pages would not help.
            if (done || (used <= 0 && run.y <= run.contentTop))
                break;
            run.startPage();
        }
    } else {
        while (have) {
            run.printFlowing(detail);
            // nextRow is asked only after a row has printed; when nextRow is unset, only one row
            // prints.
            have = nextRow && nextRow();
        }
    }
    // The summary prints only when it is enabled and has something visible. It follows the last
    // row, on a new page if it does not fit.
    if (summary.enabled && (!summary.texts.empty() || summary.lineAbove || summary.lineBelow))
        run.printFlowing(summary);
    canvas.finish();
    // The count of pages started.
    return m_page;
}

} // namespace report
