#pragma once
// The commands of the browse page's print button: "Elenco", "Elenco con
// totale" and "Elenco in PDF...", over the browse query as the filters leave it.
#include <QMenu>

class QToolButton;
class TArc;

namespace reports {

// Refreshes the browse query and previews the list, with or without the total.
void PrintList(TArc &arc, bool withTotal, QWidget *parent = nullptr);
// Refreshes the browse query, asks for a file name and writes the list as PDF.
void PrintListPdf(TArc &arc);

} // namespace reports

// The print button's popup menu.
class TListPrintMenu : public QMenu
{
    Q_OBJECT
public:
    TListPrintMenu(TArc &arc, QWidget *parent);

    // "Elenco con totale" is a commerce command.
    void ApplyCommerceMode(bool commerce);
    // Pops the menu up at the centre of BUTTON.
    void PopupAt(QToolButton *button);

    QAction *Elenco1 = nullptr;
    QAction *Elencocontotale1 = nullptr;
    QAction *ElencoinPDF1 = nullptr;
};
