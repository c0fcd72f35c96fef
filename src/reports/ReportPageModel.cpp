/*
 * Records a report's pages as data instead of painting them. Text is measured with a one-pixel
 * image set to the chosen DPI, so layouts match a device of that resolution. Each beginPage adds
 * an empty page; drawText and drawLine convert pixel positions back to millimetres and append them
 * to the last page, so beginPage must come before them.
 */
#include "reports/ReportPageModel.h"

#include <QTextLayout>

#include <algorithm>

namespace report {

const PageText *Page::find(const QString &text, bool partial) const
{
    for (const PageText &t : texts)
        if (partial ? t.text().contains(text) : t.text() == text)
            return &t;
    return nullptr;
}

PageModel::PageModel(const QPageLayout &layout, int dpi) : m_layout(layout), m_metrics(1, 1, QImage::Format_RGB32)
{
    // Dots per metre; for example, 1200 dpi / 0.0254 ≈ 47244.
    const int dpm = qRound(dpi / 0.0254);
    m_metrics.setDotsPerMeterX(dpm);
    m_metrics.setDotsPerMeterY(dpm);
}

QSizeF PageModel::pageArea() const
{
    const QRectF mm = m_layout.paintRect(QPageLayout::Millimeter);
    return {mm.width() * m_metrics.logicalDpiX() / 25.4, mm.height() * m_metrics.logicalDpiY() / 25.4};
}

void PageModel::beginPage()
{
    m_pages.emplace_back();
}

// The inverse of mmToX and mmToY; for example, at 1200 dpi, 1200 px is 25.4 mm.
double PageModel::toMm(double px, bool vertical)
{
    return px * 25.4 / (vertical ? dpiY() : dpiX());
}

QRectF PageModel::toMm(const QRectF &r)
{
    return {toMm(r.x(), false), toMm(r.y(), true), toMm(r.width(), false), toMm(r.height(), true)};
}

void PageModel::drawText(const QTextLayout &layout, int lines, const QPointF &origin, const QRectF &cell, bool clip)
{
    (void)clip;
    PageText t;
    t.cell = toMm(cell);
    t.origin = QPointF(toMm(origin.x(), false), toMm(origin.y(), true));
    t.font = layout.font();
    for (int i = 0; i < lines; ++i) {
        const QTextLine line = layout.lineAt(i);
        // Each drawn line keeps its own slice of the text, trimmed of the spaces left where it
        // wrapped.
        t.lines << layout.text().mid(line.textStart(), line.textLength()).trimmed();
        // The natural width of the widest drawn line, in millimetres.
        t.textWidth = std::max(t.textWidth, toMm(line.naturalTextWidth(), false));
    }
    m_pages.back().texts.push_back(std::move(t));
}

void PageModel::drawLine(const QLineF &line, double width)
{
    (void)width;
    m_pages.back().rules.push_back(
        {QLineF(toMm(line.x1(), false), toMm(line.y1(), true), toMm(line.x2(), false), toMm(line.y2(), true))});
}

} // namespace report
