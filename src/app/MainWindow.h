#pragma once
// The main window: one page control with the catalogue pages, the lookup
// pages, discounts, statistics, preferences and the manual. Creating it
// applies the preferences and commerce mode, opens the catalogue and the
// browse list; destroying it offers the weekly backup and saves the settings.
#include <QList>
#include <QMainWindow>

#include <memory>

class DBGrid;
class QMenu;
class SqlTable;
class QTabWidget;
class BulkCommands;
class TFDataMerge;
class TFImport;
class TFImport2;
class TArc;
class BrowsePage;
class DiscountsPage;
class StatisticsPage;
class TFParole;
class TFSQLExtension;
class TListPrintMenu;
class LookupPage;
class ManualPage;
class PreferencesPage;
class TablesPage;
class WheelRouter;

class TFMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFMain(TArc &arc, QWidget *parent = nullptr);
    ~TFMain() override;

    // The keyword filter window, created after the main window.
    void AttachKeywordWindow(TFParole *window);
    // The window of stored queries, created after the main window.
    void AttachSqlExtension(TFSQLExtension *window);
    // "3 - Statistiche vendite": the stored query 1 (for the extra-commands menu).
    void StatisticheVenditeClick();

    void ApplyCommerceMode(bool commerce);
    // AutoEdit of the data sources and the link grids' editability.
    void ApplyPreferences();

    // "Imposta filtro" of the lookup grids (the tag tells the source).
    void Impostafiltro1Click(int tag);
    // "Togli filtro": 1-4 the lookup grids' own filters, 5 the browse grid's.
    void oglifiltro1Click(int tag);
    // sbFiltroParole: opens or closes the keyword window.
    void sbFiltroParoleClick();
    // "Sync..." on the preferences page.
    void bSyncClick();

    // The "Extra" menu and its commands.
    void sbExtraClick();
    void N1PulisciNovitaClick();
    void N2Cancellalibri1Click();
    void N3StatistichevenditeClick();
    void N4Filtracopertinemancanti1Click() {}
    void N5MettiinvenditainascostiClick();
    void N6ImportadaExcel1Click();
    void N7ImportadaaltroVarnok1Click();
    void N8Mettiiprenotaticomevenduti1Click();
    // "Correggi copertine" on the preferences page.
    void bUtilCopertineClick();
    // "&Merge..." of the authors, series, publishers pages and the categories grid.
    void AutoriMerge1Click();
    void CollaneMerge1Click();
    void Merge1Click();
    void Merge2Click();

    // Program end: backup offer, settings, column widths, last commit. Runs
    // once, unless the last commit fails: the user is told, and when CANSTAY
    // (the window is being closed) false keeps the program open with the changes.
    bool FormDestroy(bool canStay = false);

    // The grids whose column widths are kept in the settings file (those that exist).
    QList<DBGrid *> WidthGrids() const;

    QTabWidget *PageControl1 = nullptr;
    BrowsePage *Browse = nullptr;
    LookupPage *Autori = nullptr;
    LookupPage *Editori = nullptr;
    LookupPage *Collane = nullptr;
    TablesPage *Tabelle = nullptr;
    DiscountsPage *tsSconti = nullptr;
    DBGrid *GSconti = nullptr;
    StatisticsPage *tsStatistiche = nullptr;
    DBGrid *GStat = nullptr;
    PreferencesPage *Preferenze = nullptr;
    ManualPage *Manuale = nullptr;
    WheelRouter *wheelRouter = nullptr;
    TFParole *FParole = nullptr;
    QMenu *pmExtra = nullptr;
    TFDataMerge *FDataMerge = nullptr;
    TFImport *FImport = nullptr;
    TFImport2 *FImport2 = nullptr;
    // The entries shown only in commerce mode.
    QList<QAction *> CommerceExtraActions;
    TFSQLExtension *FSQLExtension = nullptr;
    // The browse page's print menu: "Elenco", "Elenco con totale", "Elenco in PDF...".
    TListPrintMenu *ListPrintMenu = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildPages();
    void wirePrintButtons();
    void pageChanging(int newIndex);
    DBGrid *grid(const char *name) const;
    void RestoreGridWidths(DBGrid *g);

    void buildExtraMenu();
    void openMerge(int kind, SqlTable &table);

    TArc &m_arc;
    std::unique_ptr<BulkCommands> m_bulk;
    int m_currentPage = 0;
    bool m_destroyed = false;
    bool m_lastCommitFailed = false; // once: a second failed close ends anyway
    bool m_splitRestored = false;
};
