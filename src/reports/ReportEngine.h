#pragma once
// A small band-report engine: a page header and a column header on every
// page, one detail band per row (or one flowing element), and a summary band
// after the last row. Rows are read one at a time and every page is drawn
// as soon as it is laid out, so no run holds more than one page.
#include "reports/ReportBand.h"

#include <QPageLayout>
#include <QString>

namespace report {

class Canvas;

class BandReport
{
public:
    BandReport();

    QString title; // print job and preview name
    QPageLayout pageLayout;
    Band pageHeader, columnHeader, detail, summary;
    // Move to the first and to the next row; false when there is none.
    std::function<bool()> firstRow, nextRow;
    // Prints the headers on a page even when there are no rows.
    bool printIfEmpty = false;
    // Runs before every run (totals start again).
    std::function<void()> beforeRun;

    // The page being drawn, from 1.
    int PageNumber() const { return m_page; }
    // Draws every page onto CANVAS; the number of pages (0: nothing drawn).
    int render(Canvas &canvas);

private:
    struct Run;
    int m_page = 0;
};

// A4 with the given orientation and 10 mm margins.
QPageLayout a4Layout(QPageLayout::Orientation orientation);

} // namespace report
