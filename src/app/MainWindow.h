#pragma once
// The main window: one page control with the catalogue pages, the lookup
// pages, discounts, statistics, preferences and the manual. Creating it
// applies the preferences and commerce mode, opens the catalogue and the
// browse list; destroying it offers the weekly backup and saves the settings.
#include <QMainWindow>

class DBGrid;
class QTabWidget;
class TArc;
class BrowsePage;
class DiscountsPage;
class StatisticsPage;
class TFParole;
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

    // Program end: backup offer, settings, column widths, last commit. Runs once.
    void FormDestroy();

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

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildPages();
    void pageChanging(int newIndex);
    DBGrid *grid(const char *name) const;
    void RestoreGridWidths(DBGrid *g);

    TArc &m_arc;
    int m_currentPage = 0;
    bool m_destroyed = false;
};
