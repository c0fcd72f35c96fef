/*
 * Previews the list of one lookup table through the generic list report and then puts the table
 * back on the row it was on. Any exception on the way is shown in a message box instead of leaving
 * the function.
 */
#include "reports/ui/LookupListPrint.h"

#include "catalogue/data/DataError.h"
#include "catalogue/data/DataSet.h"
#include "core/Seams.h"
#include "reports/ui/ReportPreview.h"

namespace reports {

void PrintLookupTable(TArc &arc, TqrElencoGenerico::Table table, QWidget *parent)
{
    try {
        TqrElencoGenerico report;
        report.Setup(arc, table);
        DataSet &ds = *report.Source();
        const ControlsDisabled quiet(ds);
        // Taken before the preview so the row can be restored afterwards; a closed data set gives
        // 0, which skips the restore.
        const int recNo = ds.Active() ? ds.RecNo() : 0;
        report::preview(report.Report(), parent);
        // Back on the row the page showed.
        if (recNo > 0)
            ds.SetRecNo(recNo);
    } catch (const std::exception &e) {
        userDialogs().message(QStringLiteral("Attenzione:"), QStringLiteral("Stampa non riuscita: ") + ErrorText(e),
                              UserDialogs::Icon::Error, UserDialogs::Ok);
    }
}

} // namespace reports
