/*
 * Builds the program's main window: a tab control with the Libri, Autori, Editori, Collane,
 * Tabelle, Sconti, Statistiche, Preferenze and Manuale pages. The constructor runs a numbered
 * start-up sequence: preferences, pages, commerce mode, coded lists, opening the catalogue, then
 * the author-role pick lists once the roles are known. Afterwards the window turns filter requests
 * from the pages into browse-page column filters or cleared filter rows, and refreshes discounts
 * and items when the discount tab is left. On close or destruction FormDestroy backs up, saves
 * preferences and grid widths, and commits the main transaction, only once.
 */
#include "UMain.h"

#include "USync.h"

#include "BrowsePage.h"
#include "Config.h"
#include "DBGrid.h"
#include "DBLookupListBox.h"
#include "DataSetModel.h"
#include "IniFile.h"
#include "Libdb.h"
#include "LookupPage.h"
#include "ManualPage.h"
#include "PreferencesPage.h"
#include "TablesPage.h"
#include "UArc.h"
#include "UParole.h"
#include "UrlOpener.h"
#include "WheelRouter.h"

#if defined(VARNOK_HAS_EDITOR) && __has_include("editor/ItemEditor.h")
#include "editor/ItemEditor.h"
// Defined only when the build asks for the editor and its header exists; every editor block below
// is compiled only when it is defined.
#define VARNOK_EDITOR 1
#endif

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Grids that get wheel handling in the constructor; grid() returns null for a name not found, and
// that name is skipped.
const char *const kWheelGrids[] = {"GLibri",       "GLibriAutori", "gMusicaAutori", "GAutori",   "GEditori",
                                   "GCollane",     "GCategorie",   "GLingue",       "GStat",     "gSupporti",
                                   "gFormati",     "gTipoAudio",   "gTipoAutori",   "gLingueEx", "gLingueSubt",
                                   "gParoleLibri", "gParole"};
// Grids whose column widths are restored at start-up and saved in FormDestroy; every name here
// also appears in kWheelGrids.
const char *const kWidthGrids[] = {"GLibri",      "GAutori",   "GEditori",   "GCollane", "GCategorie",
                                   "GLingue",     "GStat",     "gSupporti",  "gFormati", "gTipoAudio",
                                   "gTipoAutori", "gLingueEx", "gLingueSubt"};

// A page holding one data grid.
QWidget *gridPage(const char *pageName, const char *gridName, DataSource *source, DBGrid *&grid)
{
    // Created without a parent; addTab in buildPages takes it over. The grid goes back through the
    // reference so the caller keeps a pointer to it.
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(pageName));
    grid = new DBGrid(page);
    grid->setObjectName(QString::fromLatin1(gridName));
    grid->SetDataSource(source);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(grid);
    return page;
}

} // namespace

TFMain::TFMain(TArc &arc, QWidget *parent) : QMainWindow(parent), m_arc(arc)
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("Varnok"));
    // 1
    LoadPreferences();
    LoadRepeatDefaults();
    buildPages();
    // 2
    ApplyPreferences();
    // 3
#ifdef VARNOK_EDITOR
    if (Browse->editor) {
        Browse->editor->SetRepeatedInsertion(false);
        if (QAction *next = Browse->editor->AutoAdvanceAction())
            next->setChecked(false);
    }
#endif
    // 4
    PageControl1->setCurrentWidget(Browse);
    // Recorded so pageChanging can tell which page is being left.
    m_currentPage = PageControl1->currentIndex();
    // 5
    for (const char *name : kWheelGrids)
        if (DBGrid *g = grid(name))
            WheelGrid(g);
    if (auto *list = findChild<DBLookupListBox *>(QStringLiteral("lbMusicaAutori")))
        WheelLookupList(list);
    // 6
    for (DBGrid *g : WidthGrids())
        RestoreGridWidths(g);
    // 7
    SetNavigatorHints(this);
    // 12 (the state and kind lists of steps 9 to 11 are filled by the pages)
    ApplyCommerceMode(prefs().Commercio);
    // 13
    m_arc.FillCodedLists(prefs().Commercio);
    // 14
    m_arc.OpenCatalogue(false, false);
    // 15
    Browse->SelectStatus(1);
    // 16: the author roles are known now.
    m_arc.FillCodedLists(prefs().Commercio);
    // Empty role names are left out; for example, roles {"A", "", "B"} give a pick list of two.
    QStringList roles;
    for (const QString &r : m_arc.AuthorRoleNames)
        if (!r.isEmpty())
            roles << r;
    for (const char *name : {"GLibriAutori", "gMusicaAutori"})
        if (DBGrid *g = grid(name)) {
            // Grids without a TIPO column keep no pick list.
            const int col = g->FindColumn(QStringLiteral("TIPO"));
            if (col >= 0)
                g->SetColumnPickList(col, roles);
        }
    // 20
    m_arc.OnItemPosted = [this](DataSet &) { m_arc.RelocateBrowseAfterSave(); };

    // Wheel events for the editor's image area, when there is one, are routed through this filter.
    WheelRouter = new TWheelRouter(this);
#ifdef VARNOK_EDITOR
    if (Browse->editor)
        WheelRouter->SetImageScroller(Browse->editor->findChild<QAbstractScrollArea *>(QStringLiteral("psImmagini")));
#endif
    // The filter sees events for the whole application; the destructor removes it after
    // FormDestroy.
    qApp->installEventFilter(WheelRouter);
}

TFMain::~TFMain()
{
    // FormDestroy returns at once if closeEvent has already run it.
    FormDestroy();
    qApp->removeEventFilter(WheelRouter);
}

void TFMain::buildPages()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(PageControl1);

    Browse = new TBrowsePage(m_arc);
    PageControl1->addTab(Browse, QStringLiteral("Libri"));
    Autori = new TLookupPage(m_arc, TLookupPage::Authors);
    PageControl1->addTab(Autori, QStringLiteral("Autori"));
    Editori = new TLookupPage(m_arc, TLookupPage::Publishers);
    PageControl1->addTab(Editori, QStringLiteral("Editori"));
    Collane = new TLookupPage(m_arc, TLookupPage::Series);
    PageControl1->addTab(Collane, QStringLiteral("Collane"));
    Tabelle = new TTablesPage(m_arc);
    PageControl1->addTab(Tabelle, QStringLiteral("Tabelle"));
    tsSconti = gridPage("tsSconti", "GSconti", &m_arc.DSSconti, GSconti);
    GSconti->SetShowFilterRow(true);
    GSconti->SetFilterWildcards(true);
    PageControl1->addTab(tsSconti, QStringLiteral("Sconti"));
    tsStatistiche = gridPage("tsStatistiche", "GStat", &m_arc.DSStat, GStat);
    GStat->SetReadOnly(true);
    PageControl1->addTab(tsStatistiche, QStringLiteral("Statistiche"));
    Preferenze = new TPreferencesPage(m_arc);
    PageControl1->addTab(Preferenze, QStringLiteral("Preferenze"));
    Manuale = new TManualPage;
    auto *tsManuale = new QWidget;
    tsManuale->setObjectName(QStringLiteral("tsManuale"));
    auto *ml = new QVBoxLayout(tsManuale);
    ml->setContentsMargins(2, 2, 2, 2);
    ml->addWidget(Manuale);
    PageControl1->addTab(tsManuale, QStringLiteral("Manuale"));

    // Each page sends a tag that selects the filter in Impostafiltro1Click and oglifiltro1Click.
    for (TLookupPage *page : {Autori, Editori, Collane}) {
        connect(page, &TLookupPage::setFilterRequested, this, &TFMain::Impostafiltro1Click);
        connect(page, &TLookupPage::clearFilterRequested, this, &TFMain::oglifiltro1Click);
    }
    connect(Tabelle, &TTablesPage::setFilterRequested, this, &TFMain::Impostafiltro1Click);
    connect(Tabelle, &TTablesPage::clearFilterRequested, this, &TFMain::oglifiltro1Click);
    connect(Browse, &TBrowsePage::clearFilterRequested, this, &TFMain::oglifiltro1Click);
    connect(Browse->sbFiltroParole, &QToolButton::clicked, this, &TFMain::sbFiltroParoleClick);
    // After the preferences are confirmed, an open browse query is refreshed; a failing refresh is
    // ignored.
    connect(Preferenze, &TPreferencesPage::confirmed, this, [this] {
        ApplyPreferences();
        try {
            if (m_arc.Varnok.Active())
                m_arc.Varnok.Refresh();
        } catch (const std::exception &) {
        }
    });
    connect(Preferenze, &TPreferencesPage::syncRequested, this, &TFMain::bSyncClick);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFMain::pageChanging);

#ifdef VARNOK_EDITOR
    if (TItemEditor *editor = Browse->editor) {
        // Links from the editor open through the program's URL opener.
        editor->OpenUrl = [](const QUrl &url) { urlOpener().open(url.toString()); };
        connect(editor, &TItemEditor::discountPageRequested, this,
                [this] { PageControl1->setCurrentWidget(tsSconti); });
        // The Extra menu exists only when the editor has an auto-advance action.
        if (QAction *next = editor->AutoAdvanceAction()) {
            QMenu *extra = menuBar()->addMenu(QStringLiteral("Extra"));
            extra->setObjectName(QStringLiteral("mnExtra"));
            extra->addAction(next);
        }
    }
#endif
}

void TFMain::RestoreGridWidths(DBGrid *g)
{
    // First applied to the grid as it is shown, under its default section.
    LoadGridWidths(g);
    // Also into the column definitions, which every re-opening of the data set lays out again.
    if (g->dataModel()->autoColumns())
        return;
    // Reached only for grids with stored column definitions; grids with automatic columns return
    // above.
    std::vector<DBGridColumn> columns = g->dataModel()->columns();
    const QString section = GridWidthSection(g);
    for (DBGridColumn &c : columns) {
        // A width that is missing (default -1) or not positive leaves the column's width as it
        // was.
        const int w = settingsFile().readInt(section, c.FieldName, -1);
        if (w > 0)
            c.Width = w;
    }
    g->SetColumns(columns);
}

DBGrid *TFMain::grid(const char *name) const
{
    return findChild<DBGrid *>(QString::fromLatin1(name));
}

QList<DBGrid *> TFMain::WidthGrids() const
{
    QList<DBGrid *> out;
    for (const char *name : kWidthGrids)
        if (DBGrid *g = grid(name))
            out << g;
    return out;
}

void TFMain::AttachKeywordWindow(TFParole *window)
{
    FParole = window;
    // Closing the keyword window, by any means, unchecks the browse page's toggle.
    connect(FParole, &TFParole::closed, this, [this] { Browse->sbFiltroParole->setChecked(false); });
}

void TFMain::sbFiltroParoleClick()
{
    // Without an attached keyword window the button does nothing.
    if (!FParole)
        return;
    if (FParole->isVisible()) {
        FParole->close();
    } else {
        FParole->show();
        FParole->raise();
        Browse->sbFiltroParole->setChecked(true);
    }
}

void TFMain::ApplyCommerceMode(bool commerce)
{
    Browse->FillStatusEntries(commerce);
    Browse->ApplyCommerceMode(commerce);
    // The discount tab is hidden outside commerce mode rather than removed, so its index stays the
    // same.
    PageControl1->setTabVisible(PageControl1->indexOf(tsSconti), commerce);
    Preferenze->ApplyCommerceMode(commerce);
#ifdef VARNOK_EDITOR
    if (Browse->editor)
        Browse->editor->ApplyCommerceMode(commerce);
#endif
}

void TFMain::ApplyPreferences()
{
    m_arc.ApplyAutoEdit(prefs().AutoEdit);
#ifdef VARNOK_EDITOR
    // With the editor present, it applies its own preferences and ApplyLinkEditability is skipped.
    if (Browse->editor) {
        Browse->editor->ApplyPreferences();
        return;
    }
#endif
    m_arc.ApplyLinkEditability();
}

void TFMain::Impostafiltro1Click(int tag)
{
    // The field's current value, or an empty string when the table is closed or has no rows; an
    // empty value is passed to SetColumnFilter as it is.
    auto current = [](DataSet &t, const char *field) {
        return t.Active() && !t.IsEmpty() ? t.FieldByName(QString::fromLatin1(field)).AsString() : QString();
    };
    const char *column = nullptr;
    QString value;
    // Tags 5 and 7, and any other tag not listed, do nothing.
    switch (tag) {
    case 1:
        column = "CAUTORI";
        value = current(m_arc.TAutori, "NOME");
        break;
    case 2:
        column = "CEDITORE";
        value = current(m_arc.TEditori, "NOME");
        break;
    case 3:
        column = "CCOLLANA";
        value = current(m_arc.TCollane, "NOME");
        break;
    case 4:
        column = "CCATEGORIA";
        value = current(m_arc.TCategorie, "NOME");
        break;
    case 6:
        column = "CLINGUA";
        value = current(m_arc.TLingue, "NOME");
        break;
    case 8:
        column = "CFORMATO";
        value = current(m_arc.TFormati, "NOME");
        break;
    case 9:
        column = "CSUPPORTO";
        value = current(m_arc.TSupporti, "NOME");
        break;
    case 10:
        column = "CAUDIO";
        value = current(m_arc.TTipoAudio, "NOME");
        break;
    case 11:
        // The discount row's publisher first, then its series.
        Browse->SetColumnFilter(QStringLiteral("CEDITORE"), current(m_arc.QSconti, "CEDITORE"));
        column = "CCOLLANA";
        value = current(m_arc.QSconti, "CCOLLANA");
        break;
    default:
        return;
    }
    // The page switches to Libri only when SetColumnFilter returns true; for tag 11 only the
    // series filter's result counts.
    if (Browse->SetColumnFilter(QString::fromLatin1(column), value))
        PageControl1->setCurrentWidget(Browse);
}

void TFMain::oglifiltro1Click(int tag)
{
    DBGrid *target = nullptr;
    // Tags 1 to 4 clear one lookup grid's filter row and tag 5 clears the browse page's column
    // filters; any other tag does nothing.
    switch (tag) {
    case 1:
        target = Autori->grid;
        break;
    case 2:
        target = Editori->grid;
        break;
    case 3:
        target = Collane->grid;
        break;
    case 4:
        target = Tabelle->GCategorie;
        break;
    case 5:
        Browse->ClearColumnFilters();
        return;
    default:
        return;
    }
    // Filtering is switched off while the filter texts are cleared and back on after, and then an
    // active data set is re-read.
    target->SetFiltered(false);
    target->ClearFilterTexts();
    target->SetFiltered(true);
    if (DataSet *ds = target->GetDataSet(); ds && ds->Active())
        ds->Refresh();
}

void TFMain::pageChanging(int newIndex)
{
    // Leaving the discounts: the editor shows the discounts just edited.
    if (PageControl1->widget(m_currentPage) == tsSconti) {
        // A failing refresh is ignored and the page change goes ahead.
        try {
            if (m_arc.TSconti.Active())
                m_arc.TSconti.Refresh();
            if (m_arc.TLibri.Active())
                m_arc.TLibri.Refresh();
        } catch (const std::exception &) {
        }
    }
    // Updated only after the check, so the check compares against the page being left.
    m_currentPage = newIndex;
}

void TFMain::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // Only the program's own show, not one from the window system, shows the preferences.
    if (!e->spontaneous())
        Preferenze->ShowPreferences();
}

void TFMain::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
#ifdef VARNOK_EDITOR
    // Each time the main window becomes active, the editor's font list is filled again.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && Browse->editor)
        Browse->editor->RefillFonts();
#endif
}

void TFMain::closeEvent(QCloseEvent *e)
{
    if (FParole)
        FParole->close();
    FormDestroy();
    QMainWindow::closeEvent(e);
}

void TFMain::FormDestroy()
{
    // Called from both closeEvent and the destructor; the flag makes any later call return at
    // once.
    if (m_destroyed)
        return;
    m_destroyed = true;
    // Cleared first, so no posted item calls back into a window that is going away.
    m_arc.OnItemPosted = nullptr;
    Preferenze->Database().BackupDatabase(false);
    SavePreferences(false);
    for (DBGrid *g : WidthGrids())
        SaveGridWidths(g);
    try {
        // A failing commit at shutdown is ignored, and closing goes on.
        if (m_arc.TransFB.isActive())
            m_arc.TransFB.commit();
    } catch (const std::exception &) {
    }
}

void TFMain::bSyncClick() { OpenSyncWindow(m_arc, this); }
