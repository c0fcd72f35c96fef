/*
 * Turns the abstract report canvas into painting on a paged device. The base class derives
 * millimetre conversions from the metrics device's logical DPI. PainterCanvas applies the page
 * layout, measures the printable area in device pixels and keeps one painter open across all
 * pages. beginPage must come before any drawText or drawLine, because the painter only becomes
 * active there. finish, or else the destructor, ends it.
 */
#include "reports/ReportCanvas.h"

#include <QPagedPaintDevice>
#include <QTextLayout>

namespace report {

double Canvas::dpiX()
{
    return metricsDevice()->logicalDpiX();
}

double Canvas::dpiY()
{
    return metricsDevice()->logicalDpiY();
}

PainterCanvas::PainterCanvas(QPagedPaintDevice &device, const QPageLayout &layout) : m_device(device)
{
    m_device.setPageLayout(layout);
    const QRectF mm = layout.paintRect(QPageLayout::Millimeter);
    // Printable area in pixels. For example, A4 portrait with 10 mm margins is 190 mm wide, which
    // at 1200 dpi gives 190 × 1200 / 25.4 ≈ 8976 pixels.
    m_area = QSizeF(mm.width() * device.logicalDpiX() / 25.4, mm.height() * device.logicalDpiY() / 25.4);
}

PainterCanvas::~PainterCanvas()
{
    if (m_painter.isActive())
        m_painter.end();
}

QPaintDevice *PainterCanvas::metricsDevice()
{
    return &m_device;
}

QSizeF PainterCanvas::pageArea() const
{
    return m_area;
}

void PainterCanvas::beginPage()
{
    // The first call begins painting, which itself opens page one; later calls only add a page, so
    // the page count matches the number of calls.
    if (!m_painter.isActive()) {
        if (!m_painter.begin(&m_device))
            throw std::runtime_error("Impossibile iniziare la stampa");
    } else {
        m_device.newPage();
    }
    // drawLine leaves a pen of its own width set, so each page starts again from a plain black
    // pen.
    m_painter.setPen(QPen(Qt::black));
    ++m_pages;
}

void PainterCanvas::drawText(const QTextLayout &layout, int lines, const QPointF &origin, const QRectF &cell, bool clip)
{
    // The clip is saved and restored so one cell's clip rectangle does not cut the texts and lines
    // drawn after it.
    if (clip) {
        m_painter.save();
        m_painter.setClipRect(cell);
    }
    for (int i = 0; i < lines; ++i)
        layout.lineAt(i).draw(&m_painter, origin);
    if (clip)
        m_painter.restore();
}

void PainterCanvas::drawLine(const QLineF &line, double width)
{
    m_painter.setPen(QPen(Qt::black, width));
    m_painter.drawLine(line);
}

void PainterCanvas::finish()
{
    if (m_painter.isActive())
        m_painter.end();
}

} // namespace report
