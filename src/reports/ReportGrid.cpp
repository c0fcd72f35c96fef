#include "reports/ReportGrid.h"

#include "reports/ReportList.h"

// Sets up the grid report. Each run resets the printable grid and rebuilds the page header from
// the title, comment and orientation given to Setup. The detail band then hands each page's
// remaining room to the grid, which draws what fits. Because the header is rebuilt in beforeRun,
// Setup may be called at any time before rendering.
TqrGriglia::TqrGriglia()
{
    m_report.title = QStringLiteral("Stampa griglia");
    // Headers print even when the grid has nothing, which gives at least one page.
    m_report.printIfEmpty = true;
    m_report.pageHeader.height = 11.4;
    m_report.pageHeader.lineBelow = true;
    m_report.beforeRun = [this] {
        m_qrGrid.Reset();
        // The header is rebuilt at every run, so a changed title, comment or orientation takes
        // effect.
        layoutHeader();
    };
    m_report.detail.flow = [this](report::Canvas &canvas, const QRectF &room, bool &done) {
        return m_qrGrid.PrintPart(canvas, room, done);
    };
    Setup(QString(), QString(), QPageLayout::Portrait);
}

void TqrGriglia::Setup(const QString &title, const QString &comment, QPageLayout::Orientation orientation)
{
    m_title = title;
    m_comment = comment;
    m_report.pageLayout = report::a4Layout(orientation);
}

void TqrGriglia::SetGrid(TDBSGrid *grid, EWidthMode mode)
{
    m_qrGrid.Grid = grid;
    m_qrGrid.WidthMode = mode;
}

void TqrGriglia::layoutHeader()
{
    using report::reportFont;
    const QString arial = QStringLiteral("Arial");
    // The band spans the printable width of the orientation in use.
    const double width = m_report.pageLayout.paintRect(QPageLayout::Millimeter).width();
    report::Band &h = m_report.pageHeader;
    h.texts.clear();
    // Title and comment are captured by value for this run's texts.
    const QString title = m_title, comment = m_comment;
    h.add(0, width - 70, reportFont(arial, 14), Qt::AlignLeft, [title] { return title; }).height = 6.2;
    h.add(width - 70, 70, reportFont(arial, 10), Qt::AlignRight, [this] {
        return report::todayText() + QStringLiteral("  -  Pagina: ") + QString::number(m_report.PageNumber());
    });
    if (!comment.isEmpty()) {
        report::TextBox &c = h.add(0, 160, reportFont(arial, 10), Qt::AlignLeft, [comment] { return comment; });
        c.top = 6.2;
        // The comment fills the rest of the 11.4 mm band, 5.2 mm below the title line.
        c.height = h.height - c.top;
    }
}
