#pragma once
// A report's pages kept as data: every text with its box and lines and every
// rule, in millimetres from the printable area's top-left corner. Checks and
// the page counts of a preview read it; the layout is the one a PDF gets.
#include "reports/ReportCanvas.h"

#include <QFont>
#include <QImage>
#include <QStringList>
#include <vector>

namespace report {

struct PageText
{
    QRectF cell;          // the box, mm
    QPointF origin;       // where the first line starts, mm
    QStringList lines;    // the lines drawn
    QFont font;           // as drawn (a number's may be smaller than its box's)
    double textWidth = 0; // mm, of the widest line drawn
    QString text() const { return lines.join(QLatin1Char(' ')); }
};

struct PageRule
{
    QLineF line; // mm
};

struct Page
{
    std::vector<PageText> texts;
    std::vector<PageRule> rules;
    // The first text whose lines joined equal or (PARTIAL) contain TEXT.
    const PageText *find(const QString &text, bool partial = false) const;
};

class PageModel : public Canvas
{
public:
    // Pages of PAGESIZE less MARGINS laid out with the metrics of a DPI device.
    explicit PageModel(const QPageLayout &layout, int dpi = 1200);

    QPaintDevice *metricsDevice() override { return &m_metrics; }
    QSizeF pageArea() const override;
    void beginPage() override;
    void drawText(const QTextLayout &layout, int lines, const QPointF &origin, const QRectF &cell,
                  bool clip = false) override;
    void drawLine(const QLineF &line, double width) override;
    void finish() override {}

    const std::vector<Page> &pages() const { return m_pages; }
    QPageLayout layout() const { return m_layout; }

private:
    double toMm(double px, bool vertical);
    QRectF toMm(const QRectF &r);

    QPageLayout m_layout;
    QImage m_metrics;
    std::vector<Page> m_pages;
};

} // namespace report
