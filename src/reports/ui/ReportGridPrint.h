#pragma once
// Printing an on-screen data grid through the grid print report.
#include "reports/PrintableGrid.h"

#include <QPageLayout>
#include <memory>

class DBGrid;
class QWidget;

namespace reports {

// A printable copy of GRID: its columns' widths, titles in bold and
// alignments, then one row per record of its data set as display texts.
// The data set ends on its last record.
std::unique_ptr<TDBSGrid> PrintableGridOf(DBGrid *grid);

// Previews GRID under TITLE and COMMENT (shown when not empty). A failure,
// or a grid too large for memory, is told in a message box.
void PrintDataGrid(const QString &title, const QString &comment, EWidthMode mode, QPageLayout::Orientation orientation,
                   DBGrid *grid, QWidget *parent = nullptr);

} // namespace reports
