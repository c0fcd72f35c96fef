/*
 * Sets up the spreadsheet writer for the discounts list and writes the discounts query with it.
 * Export records the query's current row before writing, and a local guard moves back to that row
 * on every way out, including when the writer throws.
 */
#include "reports/DiscountExport.h"

#include "catalogue/data/DataSet.h"

namespace discountexport {

void Configure(SpreadsheetExport &writer)
{
    writer.ExportedFields = {QStringLiteral("CEDITORE"), QStringLiteral("CCOLLANA"), QStringLiteral("NUMLIBRI"),
                             QStringLiteral("SCONTO")};
    writer.Captions = {QStringLiteral("CEDITORE=EDITORE"), QStringLiteral("CCOLLANA=COLLANA"),
                       QStringLiteral("NUMLIBRI=NUM. LIBRI"), QStringLiteral("SCONTO=SCONTO")};
    // Configure clears every list and the cell-text callback, so a writer reused from another
    // export keeps none of its settings; with no widths and FitWidths on, the columns take their
    // content's width.
    writer.Widths.clear();
    writer.FitWidths = true;
    writer.Header.clear();
    writer.Formats.integer = QStringLiteral("#,###,##0");
    writer.Formats.floating = QStringLiteral("#,###,##0.00");
    writer.CurrencyFields.clear();
    writer.TextColumns.clear();
    writer.OnGetCellText = nullptr;
}

bool Export(DataSet &discounts, const QString &path)
{
    SpreadsheetExport writer;
    Configure(writer);
    const int at = discounts.RecNo();
    // Back's destructor runs both on return and during an exception. It moves only when the query
    // is still open and a row had been recorded (RecNo above 0), and it swallows a failed move so
    // that no exception leaves the destructor.
    struct Back
    {
        DataSet &ds;
        int recNo;
        ~Back()
        {
            try {
                if (ds.Active() && recNo > 0)
                    ds.SetRecNo(recNo);
            } catch (const std::exception &) {
                // The grid shows the first row then.
            }
        }
    } back{discounts, at};
    return writer.Export(discounts, path);
}

} // namespace discountexport
