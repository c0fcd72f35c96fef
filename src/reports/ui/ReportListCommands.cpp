/*
 * Prints the browse list in three ways: a preview without the total, a preview with the total and
 * a PDF file, all through the list report over the browse query. Each command first opens or
 * refreshes the query through refreshBrowse and stops with a warning when the query is empty.
 * TListPrintMenu ties its three actions to these functions and captures the archive by reference,
 * so the archive must outlive the menu.
 */
#include "reports/ui/ReportListCommands.h"

#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "core/Seams.h"
#include "reports/ReportList.h"
#include "reports/ui/ReportPreview.h"

#include <QToolButton>

namespace reports {

namespace {

// The browse query re-read without repainting its views; false when it has no rows.
bool refreshBrowse(TArc &arc)
{
    SqlQuery &q = arc.Varnok;
    const ControlsDisabled quiet(q);
    // An open query is refreshed to pick up changes; a closed one is opened.
    if (q.Active())
        q.Refresh();
    else
        q.Open();
    if (!q.IsEmpty())
        return true;
    // A PDF without pages does not open in most readers: say so instead.
    userDialogs().message(QStringLiteral("Attenzione:"), QStringLiteral("Nessun libro da stampare."),
                          UserDialogs::Icon::Warning);
    return false;
}

} // namespace

void PrintList(TArc &arc, bool withTotal, QWidget *parent)
{
    try {
        if (!refreshBrowse(arc))
            return;
        // Built after the refresh, over the same browse query.
        TqrElenco1 report(arc.Varnok);
        report.SetShowTotal(withTotal);
        report::preview(report.Report(), parent);
    } catch (const std::exception &e) {
        userDialogs().message(QStringLiteral("Attenzione:"), QStringLiteral("Stampa non riuscita: ") + ErrorText(e),
                              UserDialogs::Icon::Error, UserDialogs::Ok);
    }
}

void PrintListPdf(TArc &arc)
{
    SqlQuery &q = arc.Varnok;
    // Held across the file dialog and the PDF write as well as the refresh.
    const ControlsDisabled quiet(q);
    try {
        if (refreshBrowse(arc)) {
            const QString path = userDialogs().saveFile(
                QStringLiteral("Scegli il nome con cui salvare il PDF"), QString(),
                QStringLiteral("Documento PDF (*.pdf);;Tutti i file (*.*)"), QStringLiteral("PDF"));
            // An empty path writes nothing and shows no message.
            if (!path.isEmpty()) {
                TqrElenco1 report(q);
                report.SetShowTotal(false);
                // A false result gets the same warning refreshBrowse gives for an empty query.
                if (!report.WritePdf(path))
                    userDialogs().message(QStringLiteral("Attenzione:"), QStringLiteral("Nessun libro da stampare."),
                                          UserDialogs::Icon::Warning);
            }
        }
    } catch (const std::exception &e) {
        userDialogs().message(QStringLiteral("Attenzione:"),
                              QStringLiteral("Il PDF non è stato scritto: ") + ErrorText(e) +
                                  QStringLiteral("\nUn file che c'era già non è stato toccato."),
                              UserDialogs::Icon::Error, UserDialogs::Ok);
    }
}

} // namespace reports

TListPrintMenu::TListPrintMenu(TArc &arc, QWidget *parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("pmStampa"));
    Elenco1 = addAction(QStringLiteral("Elenco"));
    Elenco1->setObjectName(QStringLiteral("Elenco1"));
    Elencocontotale1 = addAction(QStringLiteral("Elenco con totale"));
    Elencocontotale1->setObjectName(QStringLiteral("Elencocontotale1"));
    ElencoinPDF1 = addAction(QStringLiteral("Elenco in PDF..."));
    ElencoinPDF1->setObjectName(QStringLiteral("ElencoinPDF1"));
    // The lambdas capture arc by reference and parent by value; the PDF command takes no parent.
    connect(Elenco1, &QAction::triggered, this, [&arc, parent] { reports::PrintList(arc, false, parent); });
    connect(Elencocontotale1, &QAction::triggered, this, [&arc, parent] { reports::PrintList(arc, true, parent); });
    connect(ElencoinPDF1, &QAction::triggered, this, [&arc] { reports::PrintListPdf(arc); });
}

void TListPrintMenu::ApplyCommerceMode(bool commerce)
{
    // Only the totalled list depends on commerce mode; the other two entries always stay visible.
    Elencocontotale1->setVisible(commerce);
}

void TListPrintMenu::PopupAt(QToolButton *button)
{
    // The button's centre in global coordinates, so the menu opens over the button.
    popup(button->mapToGlobal(button->rect().center()));
}
