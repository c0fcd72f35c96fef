#pragma once
// The "Libri" page: the command bar with the status filter, the keyword
// filter button, the search by item number and the row counter; the browse
// grid GLibri with its popup menu; the item editor under it.
#include <QPixmap>
#include <QWidget>

#include <functional>

class DBGrid;
class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTimer;
class QToolButton;
class TArc;
class ItemEditor;
class TFColonne;

class BrowsePage : public QWidget
{
    Q_OBJECT
public:
    explicit BrowsePage(TArc &arc, QWidget *parent = nullptr);
    ~BrowsePage() override;

    // The status entries, entry 1 named for the mode.
    void FillStatusEntries(bool commerce);
    // Hides the commerce-only columns outside commerce mode.
    void ApplyCommerceMode(bool commerce);
    // Entry INDEX of the status filter, applied.
    void SelectStatus(int index);

    // Recomputes the status condition; re-runs the list only when it changed.
    void cbFiltroStatoChange();
    // The search by item number (Enter in eRicerca).
    void eRicercaKeyPress();
    // Enter in eRicerca with a text that is no item number (a scanned ISBN):
    // the items it names, in order (the main window sets it).
    std::function<QList<int>(const QString &text)> FindByOtherCode;
    // "Vai a valori collegati": the lookup tables on the current item's values.
    void Vaiavaloricollegati1Click();

    // Column of the browse grid showing FIELDNAME (exact), -1 when none.
    int FindBrowseColumn(const QString &fieldName) const;
    // Puts VALUE into the filter text of FIELDNAME's column and re-runs the
    // list with every column filter; false when the grid has no such column.
    bool SetColumnFilter(const QString &fieldName, const QString &value);
    // Clears every column filter (status and keyword filters stay).
    void ClearColumnFilters();

    // The list as the user left it, for the next start: the shown columns in
    // their order and the last title sort (the widths are kept with every grid's).
    void SaveListState();
    // Puts the saved columns and sort back; before the list first opens, so
    // that it opens once, in that order. Commerce columns stay hidden outside commerce mode.
    void RestoreListState(bool commerce);

    // "&Imposta colonne...": the column layouts window, modal; errors opening it are ignored.
    void Nascondicolonne1Click();
    // The column layouts window, made on first use; made at the page's first
    // showing, so that its "Tutti" holds the grid as the program started it.
    TFColonne &ColumnWindow();

    DBGrid *GLibri = nullptr;
    QComboBox *cbFiltroStato = nullptr;
    QLineEdit *eRicerca = nullptr;
    QLabel *stNumero = nullptr;
    QToolButton *sbFiltroParole = nullptr;
    // "Comandi extra!": the main window shows its menu pmExtra.
    QToolButton *sbExtra = nullptr;
    // Print button (hint "Stampa"); the main window gives it the list commands.
    QToolButton *sbStampa = nullptr;
    QMenu *pmLibri = nullptr;
    QSplitter *splitter = nullptr;
    // Null when the program is built without the item editor.
    ItemEditor *editor = nullptr;
    // The command bar's layout, for the commands other subsystems add to it.
    QBoxLayout *CommandBar = nullptr;

signals:
    // "&Togli filtro" of the popup menu (tag 5).
    void clearFilterRequested(int tag);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Applies the filter row's texts to the list with one run of its statement.
    void refilter();
    void buildColumns();
    // Default width of a price column: the widest usual price in the grid's font.
    int PriceColumnWidth() const;
    void wireDataModule();
    // "Libri:" the rows of the browse list, or "Ricerca in corso..." while it is read.
    void showCount();
    // While the list is read: the busy cursor, the counter saying so, and
    // the rows shown before greyed over the empty grid until the new ones come.
    void beginReading();
    void endReading();
    void keepRowsPicture();

    TArc &m_arc;
    TFColonne *m_columns = nullptr;
    bool m_reading = false;
    QPixmap m_rowsPicture;
    QLabel *m_oldRows = nullptr;
    // Ends the reading state when the opening ended without its after-open step (an error).
    QTimer *m_readingWatch = nullptr;
};
