#pragma once
// The browse page's spreadsheet export: the export button with its menu
// ("&Tutti", "Solo &filtrati", "&Imposta..."), the month chooser of the
// legend mode, the export list window and the export run.
#include "reports/ItemsExport.h"

#include <QObject>
#include <functional>

class DBGrid;
class QBoxLayout;
class QComboBox;
class QMenu;
class QToolButton;
class QWidget;
class TFLista;

class BrowseListExport : public QObject
{
    Q_OBJECT
public:
    // Puts the button and the month chooser at the end of BAR, on PAGE.
    // SELECTSTATUS applies an entry of the page's state filter as the user's choice does.
    BrowseListExport(TArc &arc, DBGrid &grid, QWidget &page, QBoxLayout *bar, std::function<void(int)> selectStatus);
    ~BrowseListExport() override;

    // "&Tutti" (ALL) and "Solo &filtrati"; true when a workbook was written.
    bool ExportList(bool all);
    // "&Imposta...": the export list window; on OK its list goes to the writer.
    void ImpostaClick();
    // The month chooser's colour follows its month (white when none).
    void cbMeseChange();

    TFLista &Lista() { return *m_lista; }
    ItemsExport &Items() { return m_items; }

    QToolButton *sbEsporta = nullptr;
    QMenu *pmEsporta = nullptr;
    QComboBox *cbMese = nullptr;

private:
    DBGrid &m_grid;
    std::function<void(int)> m_selectStatus;
    ItemsExport m_items;
    TFLista *m_lista = nullptr;
};
