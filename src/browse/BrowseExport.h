#pragma once
// The browse page's spreadsheet export: the export button with its menu
// ("&Tutti", "Solo &filtrati", "&Imposta..."), the month chooser of the
// legend mode, the export list window and the export run.
#include "reports/ItemsExport.h"

#include <QObject>
#include <memory>

class QBoxLayout;
class QComboBox;
class QMenu;
class QToolButton;
class BrowsePage;
class TFLista;

class BrowseExport : public QObject
{
    Q_OBJECT
public:
    // Puts the button and the month chooser at the end of BAR.
    BrowseExport(BrowsePage &page, TArc &arc, QBoxLayout *bar);
    ~BrowseExport() override;

    // "&Tutti" (ALL) and "Solo &filtrati"; true when a workbook was written.
    bool ExportList(bool all);
    // "&Imposta...": the export list window; on OK its list goes to the writer.
    void ImpostaClick();
    // The month chooser's colour follows its month (white when none).
    void cbMeseChange();

    TFLista &Lista();
    ItemsExport &Items() { return m_items; }

    QToolButton *sbEsporta = nullptr;
    QMenu *pmEsporta = nullptr;
    QComboBox *cbMese = nullptr;

private:
    BrowsePage &m_page;
    TArc &m_arc;
    ItemsExport m_items;
    TFLista *m_lista = nullptr;
};
