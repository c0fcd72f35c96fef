/*
 * Turns an on-screen data grid into a standalone printable grid and previews it through the grid
 * report. PrintableGridOf copies only the visible columns: row 0 holds the titles in bold and rows
 * 1 to N hold the records' display texts. PrintDataGrid keeps the data set's controls disabled
 * around this and gives running out of memory its own message, apart from other exceptions.
 */
#include "reports/ui/ReportGridPrint.h"

#include "catalogue/data/DataError.h"
#include "catalogue/data/DataSet.h"
#include "catalogue/data/Field.h"
#include "core/Seams.h"
#include "reports/ReportGrid.h"
#include "reports/ui/ReportPreview.h"
#include "widgets/DBGrid.h"

namespace reports {

std::unique_ptr<TDBSGrid> PrintableGridOf(DBGrid *grid)
{
    auto g = std::make_unique<TDBSGrid>();
    g->AutoRenumber = false;
    g->MargineCella = 2;
    g->Font = grid->font();
    g->PrintTitle = true;
    // Grid positions of the visible columns, so printable column c reads grid column positions[c];
    // for example, visible columns 0, 2 and 3 give {0,2,3} and three printable columns with no
    // gaps.
    std::vector<int> positions;
    for (int p = 0; p < grid->ColumnCount(); ++p)
        if (grid->Column(p).Visible)
            positions.push_back(p);
    DataSet *ds = grid->GetDataSet();
    const int records = ds && ds->Active() ? ds->RecordCount() : 0;
    g->SetColCount(int(positions.size()));
    // One extra row holds the titles; a missing or closed data set counts as no records and gives
    // a grid with titles only.
    g->SetRowCount(records + 1);
    std::vector<Qt::Alignment> alignments;
    for (int c = 0; c < int(positions.size()); ++c) {
        const int p = positions[size_t(c)];
        const DBGridColumn col = grid->Column(p);
        const Field *f = grid->ColumnField(p);
        Qt::Alignment a = col.Alignment;
        if (!a && f)
            a = f->Alignment();
        // Only the horizontal part of the column's alignment, or else its field's, is kept, with
        // left as the fallback; for example, AlignRight|AlignVCenter becomes AlignRight.
        alignments.push_back(a & Qt::AlignHorizontal_Mask ? a & Qt::AlignHorizontal_Mask : Qt::AlignLeft);
        g->SetColWidth(c, grid->ColumnWidth(p));
        g->SetCell(c, 0, col.Title.isEmpty() && f ? f->DisplayLabel() : col.Title);
        TCellOptions &o = g->CellOptions(c, 0);
        o.Bold = true;
        o.Alignment = alignments.back();
    }
    if (!records)
        return g;
    ds->First();
    // Stops at Eof or after the counted records, whichever comes first, so the loop never writes
    // past the rows sized above.
    for (int r = 1; !ds->Eof() && r <= records; ++r, ds->Next()) {
        for (int c = 0; c < int(positions.size()); ++c) {
            const Field *f = grid->ColumnField(positions[size_t(c)]);
            g->SetCell(c, r, f ? f->DisplayText() : QString());
            // Left-aligned data cells are not touched; any other alignment is set on each data
            // cell, matching the header cell.
            if (alignments[size_t(c)] != Qt::AlignLeft)
                g->CellOptions(c, r).Alignment = alignments[size_t(c)];
        }
    }
    return g;
}

void PrintDataGrid(const QString &title, const QString &comment, EWidthMode mode, QPageLayout::Orientation orientation,
                   DBGrid *grid, QWidget *parent)
{
    DataSet *ds = grid ? grid->GetDataSet() : nullptr;
    if (!ds)
        return;
    // Held for the whole call, including the error messages, while PrintableGridOf walks the
    // records.
    const ControlsDisabled quiet(*ds);
    try {
        TqrGriglia report;
        report.Setup(title, comment, orientation);
        // Owned here and alive until the preview returns, because the report receives only the raw
        // pointer.
        std::unique_ptr<TDBSGrid> printable = PrintableGridOf(grid);
        report.SetGrid(printable.get(), mode);
        report::preview(report.Report(), parent);
    } catch (const std::bad_alloc &) {
        userDialogs().message(QStringLiteral("Attenzione:"),
                              QStringLiteral("La griglia è troppo grande per essere stampata: restringi la ricerca."),
                              UserDialogs::Icon::Error, UserDialogs::Ok);
    } catch (const std::exception &e) {
        userDialogs().message(QStringLiteral("Attenzione:"), QStringLiteral("Stampa non riuscita: ") + ErrorText(e),
                              UserDialogs::Icon::Error, UserDialogs::Ok);
    }
}

} // namespace reports
