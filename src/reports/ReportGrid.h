#pragma once
// The grid print report: a title, an optional comment, the date and page
// number over a printable grid that fills the band's width and continues
// over as many pages as its rows need.
#include "reports/PrintableGrid.h"
#include "reports/ReportEngine.h"

class TqrGriglia
{
public:
    TqrGriglia();

    // Title, comment (shown only when not empty) and page orientation.
    void Setup(const QString &title, const QString &comment, QPageLayout::Orientation orientation);
    // The grid printed and its width mode; the report does not own it.
    void SetGrid(TDBSGrid *grid, EWidthMode mode);
    TQRGrid &QRGrid() { return m_qrGrid; }
    report::BandReport &Report() { return m_report; }

private:
    void layoutHeader();

    report::BandReport m_report;
    TQRGrid m_qrGrid;
    QString m_title, m_comment;
};
