#pragma once
// Where a report's pages go: a paged paint device (PDF writer, printer,
// preview) or the page model that tests read. Coordinates are device pixels
// from the top-left corner of the printable area.
#include <QLineF>
#include <QPageLayout>
#include <QPainter>
#include <QRectF>

class QPagedPaintDevice;
class QPaintDevice;
class QTextLayout;

namespace report {

class Canvas
{
public:
    virtual ~Canvas() = default;
    // Texts are laid out with this device's metrics.
    virtual QPaintDevice *metricsDevice() = 0;
    // The printable area in device pixels.
    virtual QSizeF pageArea() const = 0;
    double dpiX();
    double dpiY();
    double mmToX(double mm) { return mm * dpiX() / 25.4; }
    double mmToY(double mm) { return mm * dpiY() / 25.4; }

    // Starts a page; the first call starts the first one.
    virtual void beginPage() = 0;
    // The first LINES lines of LAYOUT at ORIGIN; CELL is the box they belong to.
    virtual void drawText(const QTextLayout &layout, int lines, const QPointF &origin, const QRectF &cell,
                          bool clip = false) = 0;
    virtual void drawLine(const QLineF &line, double width) = 0;
    // Ends the last page.
    virtual void finish() = 0;
};

// Draws onto a PDF writer or a printer with the given page layout.
class PainterCanvas : public Canvas
{
public:
    PainterCanvas(QPagedPaintDevice &device, const QPageLayout &layout);
    ~PainterCanvas() override;

    QPaintDevice *metricsDevice() override;
    QSizeF pageArea() const override;
    void beginPage() override;
    void drawText(const QTextLayout &layout, int lines, const QPointF &origin, const QRectF &cell,
                  bool clip = false) override;
    void drawLine(const QLineF &line, double width) override;
    void finish() override;
    int pages() const { return m_pages; }

private:
    QPagedPaintDevice &m_device;
    QPainter m_painter;
    QSizeF m_area;
    int m_pages = 0;
};

} // namespace report
