/*
 * TFMain is the main window: it builds the tab pages, connects their filter, merge, print and
 * import requests to its own handlers, and owns the extra-commands menu. The constructor's steps
 * run in a fixed order: preferences are read, the pages are built, preferences are applied, the
 * grids get wheel handling and saved widths, the commerce mode is set, and the catalogue is opened
 * between two fillings of the coded lists. The merge and import windows are made on first use and
 * reused; the keyword and SQL extension windows come from outside through the Attach methods.
 * Every close goes through FormDestroy, which saves the window's state and commits the open
 * transaction, and on the first failed commit can keep the window open for a retry.
 */
#include "app/MainWindow.h"

#include "sync/ui/SyncWindow.h"

#include "app/ManualPage.h"
#include "app/PreferencesPage.h"
#include "app/WheelRouter.h"
#include "browse/BrowsePage.h"
#include "browse/DiscountsPage.h"
#include "browse/KeywordWindow.h"
#include "browse/LookupPage.h"
#include "browse/MergeWindow.h"
#include "browse/StatisticsPage.h"
#include "browse/TablesPage.h"
#include "browse/editor/ItemEditor.h"
#include "browse/editor/RepeatMode.h"
#include "browse/logic/BulkCommands.h"
#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "core/Seams.h"
#include "core/UrlOpener.h"
#include "images/AcquireWindow.h"
#include "images/ImagePage.h"
#include "images/ImageView.h"
#include "import/ui/CatalogueImportWindow.h"
#include "import/ui/TextImportWindow.h"
#include "lookup/BarcodeReader.h"
#include "lookup/CatalogueFill.h"
#include "lookup/IsbnSearch.h"
#include "lookup/ItemFiller.h"
#include "lookup/ui/BarcodeEntry.h"
#include "lookup/ui/LookupFillWindow.h"
#include "lookup/ui/LookupReviewWindow.h"
#include "reports/ui/BrowseListExport.h"
#include "reports/DiscountExport.h"
#include "reports/ui/ReportListCommands.h"
#include "reports/ui/LookupListPrint.h"
#include "reports/ui/SqlExtensionWindow.h"
#include "widgets/DBGrid.h"
#include "widgets/DBLookupListBox.h"
#include "widgets/DataSetModel.h"
#include "widgets/GridHelpers.h"
#include "widgets/WindowPlacement.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Grids that get wheel handling; a name with no matching child is skipped, because grid() returns
// null for it. GLibriAutori, gMusicaAutori, gParoleLibri and gParole appear here but not in
// kWidthGrids, so their widths are neither restored nor saved.
const char *const kWheelGrids[] = {"GLibri",       "GLibriAutori", "gMusicaAutori", "GAutori",   "GEditori",
                                   "GCollane",     "GCategorie",   "GLingue",       "GStat",     "gSupporti",
                                   "gFormati",     "gTipoAudio",   "gTipoAutori",   "gLingueEx", "gLingueSubt",
                                   "gParoleLibri", "gParole",      "GParoleChiave"};
// Grids whose column widths are restored at start and saved in FormDestroy; WidthGrids() keeps
// only the names found.
const char *const kWidthGrids[] = {"GLibri",      "GAutori",   "GEditori",   "GCollane", "GCategorie",
                                   "GLingue",     "GStat",     "gSupporti",  "gFormati", "gTipoAudio",
                                   "gTipoAutori", "gLingueEx", "gLingueSubt", "GParoleChiave"};

} // namespace

// The window keeps a reference to ARC, so the TArc must outlive it.
TFMain::TFMain(TArc &arc, QWidget *parent) : QMainWindow(parent), m_arc(arc)
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("Varnok"));
    // 1
    LoadPreferences();
    // Preferences and repeat defaults are read before any page exists. ApplyPreferences can only
    // come after buildPages, because it reaches the editor through Browse.
    LoadRepeatDefaults();
    buildPages();
    // 2
    ApplyPreferences();
    // 3
    if (Browse->editor) {
        // Repeated insertion and auto-advance always start off, whatever was loaded. The
        // auto-advance action is the same object that buildExtraMenu puts in the extra menu.
        Browse->editor->SetRepeatedInsertion(false);
        if (QAction *next = Browse->editor->AutoAdvanceAction())
            next->setChecked(false);
    }
    // 4
    PageControl1->setCurrentWidget(Browse);
    // Records the starting tab, so that the first pageChanging knows which page is being left.
    m_currentPage = PageControl1->currentIndex();
    // 5
    for (const char *name : kWheelGrids)
        if (DBGrid *g = grid(name))
            WheelGrid(g);
    // The music authors' lookup list gets the same wheel handling as the grids; if it is absent,
    // nothing is done.
    if (auto *list = findChild<DBLookupListBox *>(QStringLiteral("lbMusicaAutori")))
        WheelLookupList(list);
    // 6
    for (DBGrid *g : WidthGrids())
        RestoreGridWidths(g);
    // 7
    SetNavigatorHints(this);
    // 12 (the state and kind lists of steps 9 to 11 are filled by the pages)
    ApplyCommerceMode(prefs().Commercio);
    // The layouts window keeps the design order as "Tutti"; then the list's
    // columns and sort as the user left them, before the list first opens.
    Browse->ColumnWindow();
    Browse->RestoreListState(prefs().Commercio);
    // 13
    m_arc.FillCodedLists(prefs().Commercio);
    // 14
    m_arc.OpenCatalogue(false, false);
    // 15
    Browse->SelectStatus(1);
    // 16: the author roles are known now.
    m_arc.FillCodedLists(prefs().Commercio);
    // Empty role names are dropped, so the pick list has no blank entries: {"Autore", "",
    // "Traduttore"} gives two entries.
    QStringList roles;
    for (const QString &r : m_arc.AuthorRoleNames)
        if (!r.isEmpty())
            roles << r;
    for (const char *name : {"GLibriAutori", "gMusicaAutori"})
        if (DBGrid *g = grid(name)) {
            // A grid without a TIPO column returns -1 here and keeps no pick list.
            const int col = g->FindColumn(QStringLiteral("TIPO"));
            if (col >= 0)
                g->SetColumnPickList(col, roles);
        }
    // 20
    m_arc.OnItemPosted = [this](DataSet &) { m_arc.RelocateBrowseAfterSave(); };

    // The router filters events for the whole application and is removed in the destructor. If no
    // "psImmagini" scroll area is found, the scroller it gets is null.
    wheelRouter = new WheelRouter(this);
    if (Browse->editor)
        wheelRouter->SetImageScroller(Browse->editor->findChild<QAbstractScrollArea *>(QStringLiteral("psImmagini")));
    qApp->installEventFilter(wheelRouter);
}

TFMain::~TFMain()
{
    // After a close, FormDestroy returns at once because m_destroyed is set. Otherwise it saves
    // everything with canStay false, so even a failed commit cannot stop the destruction.
    FormDestroy(false);
    qApp->removeEventFilter(wheelRouter);
}

void TFMain::buildPages()
{
    // Tabs appear in the order of the addTab calls below. ApplyCommerceMode finds the "Sconti" tab
    // with indexOf, not by position.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(PageControl1);

    Browse = new BrowsePage(m_arc);
    // Searches for items by a code other than the item's own go through IsbnSearch.
    Browse->FindByOtherCode = [this](const QString &text) { return IsbnSearch::items(m_arc, text); };
    // The export's callback selects a status entry on the browse page.
    new BrowseListExport(m_arc, *Browse->GLibri, *Browse, Browse->CommandBar,
                         [this](int entry) { Browse->SelectStatus(entry); });
    PageControl1->addTab(Browse, QStringLiteral("Libri"));
    Autori = new LookupPage(m_arc, LookupPage::Authors);
    PageControl1->addTab(Autori, QStringLiteral("Autori"));
    Editori = new LookupPage(m_arc, LookupPage::Publishers);
    PageControl1->addTab(Editori, QStringLiteral("Editori"));
    Collane = new LookupPage(m_arc, LookupPage::Series);
    PageControl1->addTab(Collane, QStringLiteral("Collane"));
    Tabelle = new TablesPage(m_arc);
    PageControl1->addTab(Tabelle, QStringLiteral("Tabelle"));
    tsSconti = new DiscountsPage(m_arc);
    // The grids of the discounts and statistics pages are kept as members of the window.
    GSconti = tsSconti->GSconti;
    PageControl1->addTab(tsSconti, QStringLiteral("Sconti"));
    tsStatistiche = new StatisticsPage(m_arc);
    GStat = tsStatistiche->GStat;
    PageControl1->addTab(tsStatistiche, QStringLiteral("Statistiche"));
    connect(tsSconti, &DiscountsPage::showRequested, this, [this] { PageControl1->setCurrentWidget(tsSconti); });
    // An empty path means the user cancelled, so nothing is written. Both failure kinds end with
    // the cursor restored before the box appears: a false return becomes "Impossibile scrivere"
    // plus the path, and a std::exception becomes its ErrorText.
    tsSconti->OnExport = [this] {
        const QString path = userDialogs().saveFile(QStringLiteral("Esportazione lista"), QString(),
                                                    QStringLiteral("Cartella di Excel (*.xlsx);;Tutti i file (*)"),
                                                    QStringLiteral("xlsx"));
        if (path.isEmpty())
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QString error;
        try {
            if (!discountexport::Export(m_arc.QSconti, path))
                error = QStringLiteral("Impossibile scrivere ") + path;
        } catch (const std::exception &e) {
            error = ErrorText(e);
        }
        QApplication::restoreOverrideCursor();
        // A list that was not written must not look exported.
        if (!error.isEmpty())
            userDialogs().message(QStringLiteral("Esportazione lista"), error, UserDialogs::Icon::Error, UserDialogs::Ok);
    };
    // Each setFilterRequested carries a tag; Impostafiltro1Click uses it to choose the browse
    // column and the source table.
    connect(tsSconti, &DiscountsPage::setFilterRequested, this, &TFMain::Impostafiltro1Click);
    connect(tsStatistiche, &StatisticsPage::setFilterRequested, this, &TFMain::Impostafiltro1Click);
    connect(Autori, &LookupPage::mergeRequested, this, &TFMain::AutoriMerge1Click);
    connect(Collane, &LookupPage::mergeRequested, this, &TFMain::CollaneMerge1Click);
    connect(Editori, &LookupPage::mergeRequested, this, &TFMain::Merge1Click);
    connect(Tabelle, &TablesPage::mergeRequested, this, &TFMain::Merge2Click);
    Preferenze = new PreferencesPage(m_arc);
    PageControl1->addTab(Preferenze, QStringLiteral("Preferenze"));
    Manuale = new ManualPage;
    auto *tsManuale = new QWidget;
    tsManuale->setObjectName(QStringLiteral("tsManuale"));
    auto *ml = new QVBoxLayout(tsManuale);
    ml->setContentsMargins(2, 2, 2, 2);
    ml->addWidget(Manuale);
    PageControl1->addTab(tsManuale, QStringLiteral("Manuale"));

    for (LookupPage *page : {Autori, Editori, Collane}) {
        connect(page, &LookupPage::setFilterRequested, this, &TFMain::Impostafiltro1Click);
        connect(page, &LookupPage::clearFilterRequested, this, &TFMain::oglifiltro1Click);
    }
    connect(Tabelle, &TablesPage::setFilterRequested, this, &TFMain::Impostafiltro1Click);
    connect(Tabelle, &TablesPage::clearFilterRequested, this, &TFMain::oglifiltro1Click);
    connect(Browse, &BrowsePage::clearFilterRequested, this, &TFMain::oglifiltro1Click);
    connect(Browse->sbFiltroParole, &QToolButton::clicked, this, &TFMain::sbFiltroParoleClick);
    wirePrintButtons();
    // On confirmation, the preferences are applied again and an open Varnok set is refreshed. A
    // refresh error is swallowed, so the confirmation itself never fails.
    connect(Preferenze, &PreferencesPage::confirmed, this, [this] {
        ApplyPreferences();
        try {
            if (m_arc.Varnok.Active())
                m_arc.Varnok.Refresh();
        } catch (const std::exception &) {
        }
    });
    connect(Preferenze, &PreferencesPage::syncRequested, this, &TFMain::bSyncClick);
    // Every tab switch goes through pageChanging, which needs the page being left.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFMain::pageChanging);

    // All editor wiring is skipped when the browse page has no editor.
    if (ItemEditor *editor = Browse->editor) {
        // Links go through the shared urlOpener() seam as text.
        editor->OpenUrl = [](const QUrl &url) { urlOpener().open(url.toString()); };
        // The image page fills the "Immagini" tab and puts its cover view beside the item's pages.
        auto *images = new ImagePage(m_arc, editor->ImagesPage());
        editor->ImagesPage()->layout()->addWidget(images);
        editor->CoverSlot()->layout()->addWidget(images->Cover());
        images->Cover()->show();
        editor->OnAcquireImage = [images] { images->Acquire(); };
        // The camera view reads a book's barcode as "Leggi codice" reads a picture.
        images->OnAcquireWindow = [this, editor](TFImmagine &window) {
            window.ReadCode = &BarcodeReader::readIsbn;
            window.OnCodeRead = [this, editor](const QString &isbn) {
                BarcodeEntry::Use(m_arc, isbn, editor->OnIsbnLookup);
            };
        };
        connect(editor, &ItemEditor::discountPageRequested, tsSconti, &DiscountsPage::eScontoDblClick);
        // Each lookup builds a fresh ItemFiller on the catalogue and runs the review window over
        // the editor.
        editor->OnIsbnLookup = [this, editor](const QString &isbn) {
            ItemFiller filler(m_arc);
            LookupReviewWindow::Run(filler, isbn, editor);
        };
        // The "Musica" tab's ISBN box searches as the book's does.
        if (auto *musicIsbn = editor->findChild<QLineEdit *>(QStringLiteral("eMusicaIsbn")))
            connect(musicIsbn, &QLineEdit::returnPressed, editor, [editor, musicIsbn] {
                // OnIsbnLookup is a std::function and may be empty; it is checked before the call.
                if (editor->OnIsbnLookup)
                    editor->OnIsbnLookup(musicIsbn->text());
            });
    }
    // Built last, because the menu uses Browse, Preferenze and the editor's auto-advance action.
    buildExtraMenu();
}

void TFMain::buildExtraMenu()
{
    // The bulk commands reach the browse page only through these callbacks: reading and setting
    // the status filter, and turning the wait cursor on and off.
    m_bulk = std::make_unique<BulkCommands>(m_arc);
    m_bulk->StatusIndex = [this] { return Browse->cbFiltroStato->currentIndex(); };
    m_bulk->SelectStatus = [this](int index) { Browse->SelectStatus(index); };
    m_bulk->SetBusy = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };

    pmExtra = new QMenu(this);
    pmExtra->setObjectName(QStringLiteral("pmExtra"));
    // The helper adds one action, names it and connects it. Commerce-only actions are also
    // collected in CommerceExtraActions, so that ApplyCommerceMode shows or hides them together.
    const auto add = [this](const char *name, const QString &caption, void (TFMain::*handler)(), bool commerceOnly) {
        QAction *a = pmExtra->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        if (commerceOnly)
            CommerceExtraActions << a;
        return a;
    };
    add("N1PulisciNovita", QStringLiteral("1 - Pulisci \"Novità\""), &TFMain::N1PulisciNovitaClick, true);
    add("N2Cancellalibri1", QStringLiteral("2 - Cancella libri"), &TFMain::N2Cancellalibri1Click, false);
    add("N3Statistichevendite", QStringLiteral("3 - Statistiche vendite"), &TFMain::N3StatistichevenditeClick, true);
    // Entry 4 is created hidden. It is not commerce-only, so ApplyCommerceMode never shows it.
    add("N4Filtracopertinemancanti1", QStringLiteral("4 - Filtra copertine mancanti"),
        &TFMain::N4Filtracopertinemancanti1Click, false)
        ->setVisible(false);
    add("N5Mettiinvenditainascosti", QStringLiteral("5 - Metti in vendita i nascosti"),
        &TFMain::N5MettiinvenditainascostiClick, true);
    add("N6ImportadaExcel1", QStringLiteral("6 - Importa da testo (CSV)..."), &TFMain::N6ImportadaExcel1Click, false);
    add("N7ImportadaaltroVarnok1", QStringLiteral("7 - Importa da altro Varnok..."),
        &TFMain::N7ImportadaaltroVarnok1Click, false);
    add("N8Mettiiprenotaticomevenduti1", QStringLiteral("8 - Metti i prenotati come venduti"),
        &TFMain::N8Mettiiprenotaticomevenduti1Click, true);
    pmExtra->addSeparator();
    // The editor's own auto-advance action is added, so checking it here or in the editor is one
    // state.
    if (Browse->editor)
        if (QAction *next = Browse->editor->AutoAdvanceAction())
            pmExtra->addAction(next);
    QAction *readCode = pmExtra->addAction(QStringLiteral("Leggi codice..."));
    readCode->setObjectName(QStringLiteral("LeggiCodice1"));
    connect(readCode, &QAction::triggered, this, [this] {
        if (Browse->editor)
            BarcodeEntry::Run(m_arc, Browse->editor->OnIsbnLookup);
    });
    connect(Browse->sbExtra, &QToolButton::clicked, this, &TFMain::sbExtraClick);
    connect(Preferenze, &PreferencesPage::correggiCopertineRequested, this, &TFMain::bUtilCopertineClick);
    // Sets the first visibility from the preferences; the constructor's ApplyCommerceMode sets it
    // again.
    for (QAction *a : CommerceExtraActions)
        a->setVisible(prefs().Commercio);
}

// The merge window is made once and reused. The current ID is passed only when the table is open
// and not empty, otherwise an invalid QVariant. The table is refreshed only when Run returns true
// and the table is still open.
void TFMain::openMerge(int kind, SqlTable &table)
{
    if (!FDataMerge)
        FDataMerge = new TFDataMerge(m_arc, this);
    const QVariant current =
        table.Active() && !table.IsEmpty() ? table.FieldByName(QStringLiteral("ID")).AsVariant() : QVariant();
    if (FDataMerge->Run(LookupMerge::Kind(kind), current) && table.Active())
        table.Refresh();
}

void TFMain::AutoriMerge1Click() { openMerge(int(LookupMerge::Kind::Autori), m_arc.TAutori); }
void TFMain::CollaneMerge1Click() { openMerge(int(LookupMerge::Kind::Collane), m_arc.TCollane); }
void TFMain::Merge1Click() { openMerge(int(LookupMerge::Kind::Editori), m_arc.TEditori); }
void TFMain::Merge2Click() { openMerge(int(LookupMerge::Kind::Categorie), m_arc.TCategorie); }

void TFMain::sbExtraClick()
{
    // The menu opens at the button's centre, mapped to screen coordinates.
    const QPoint centre = Browse->sbExtra->rect().center();
    pmExtra->popup(Browse->sbExtra->mapToGlobal(centre));
}

void TFMain::N1PulisciNovitaClick() { m_bulk->PulisciNovita(); }
void TFMain::N2Cancellalibri1Click() { m_bulk->CancellaLibri(); }
void TFMain::N5MettiinvenditainascostiClick() { m_bulk->MettiInVenditaNascosti(); }
void TFMain::N8Mettiiprenotaticomevenduti1Click() { m_bulk->PrenotatiVenduti(); }
void TFMain::bUtilCopertineClick() { m_bulk->CorreggiCopertine(Preferenze->eUtilCopertine->text()); }

void TFMain::N3StatistichevenditeClick() { StatisticheVenditeClick(); }

// The import window and its two callbacks are set up once. "Complete from network" passes
// lastBefore to CatalogueFill::itemsWithIsbn and shows the fill window over the import window.
void TFMain::N6ImportadaExcel1Click()
{
    if (!FImport) {
        FImport = new TFImport(m_arc, this);
        FImport->OnSetRepeatedValues = [this] {
            if (Browse->editor)
                Browse->editor->Repeat().Impostavalori1Click();
        };
        FImport->OnCompleteFromNetwork = [this](int lastBefore) {
            LookupFillWindow::Run(m_arc, CatalogueFill::itemsWithIsbn(m_arc, std::nullopt, lastBefore), FImport);
        };
    }
    FImport->exec();
    // After the dialog closes, an open Varnok set is refreshed so that it holds the imported rows.
    if (m_arc.Varnok.Active())
        m_arc.Varnok.Refresh();
}

void TFMain::N7ImportadaaltroVarnok1Click()
{
    if (!FImport2)
        FImport2 = new TFImport2(m_arc, this);
    FImport2->exec();
    if (m_arc.Varnok.Active())
        m_arc.Varnok.Refresh();
}

// The widths are first loaded into the live grid. For grids with design columns they are also
// written into the column definitions, where only positive stored values count: a stored 0, or a
// missing key read as -1, keeps the design width.
void TFMain::RestoreGridWidths(DBGrid *g)
{
    LoadGridWidths(g);
    // Also into the column definitions, which every re-opening of the data set lays out again.
    if (g->dataModel()->autoColumns())
        return;
    std::vector<DBGridColumn> columns = g->dataModel()->columns();
    const QString section = GridWidthSection(g);
    for (DBGridColumn &c : columns) {
        const int w = settingsFile().readInt(section, c.FieldName, -1);
        if (w > 0)
            c.Width = w;
    }
    g->SetColumns(columns);
}

// Searches all descendants by object name and returns null when none matches.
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

// Closing the keyword window unchecks its toggle button, so the button always matches the window.
void TFMain::AttachKeywordWindow(TFParole *window)
{
    FParole = window;
    connect(FParole, &TFParole::closed, this, [this] { Browse->sbFiltroParole->setChecked(false); });
}

void TFMain::wirePrintButtons()
{
    ListPrintMenu = new TListPrintMenu(m_arc, this);
    connect(Browse->sbStampa, &QToolButton::clicked, this, [this] { ListPrintMenu->PopupAt(Browse->sbStampa); });
    using Table = TqrElencoGenerico::Table;
    // Each button prints its own lookup table, with this window as parent.
    auto printOn = [this](QToolButton *button, Table table) {
        connect(button, &QToolButton::clicked, this, [this, table] { reports::PrintLookupTable(m_arc, table, this); });
    };
    printOn(Autori->sbStampa, Table::Autori);
    printOn(Editori->sbStampa, Table::Editori);
    printOn(Collane->sbStampa, Table::Collane);
    // In the order of the groups of "Tabelle".
    const Table tables[] = {Table::Categorie, Table::Lingue, Table::TipoAutori, Table::Supporti, Table::Audio,
                            Table::Formati};
    const QList<QToolButton *> buttons = Tabelle->printButtons();
    // Buttons and tables are paired by position, up to the shorter list: with five buttons,
    // Formati gets no button.
    for (int i = 0; i < buttons.size() && i < int(std::size(tables)); ++i)
        printOn(buttons[i], tables[i]);
}

void TFMain::AttachSqlExtension(TFSQLExtension *window)
{
    FSQLExtension = window;
}

void TFMain::StatisticheVenditeClick()
{
    // The sales statistics do nothing until a SQL extension window has been attached.
    if (FSQLExtension)
        FSQLExtension->DoExtension(1);
}

void TFMain::sbFiltroParoleClick()
{
    if (!FParole)
        return;
    // Closing relies on the closed signal connected in AttachKeywordWindow to uncheck the button;
    // showing checks it here.
    if (FParole->isVisible()) {
        FParole->close();
    } else {
        FParole->show();
        FParole->raise();
        Browse->sbFiltroParole->setChecked(true);
    }
}

// Outside commerce mode, the "Sconti" tab and every commerce-only extra action are hidden, and
// each page adjusts itself.
void TFMain::ApplyCommerceMode(bool commerce)
{
    Browse->FillStatusEntries(commerce);
    Browse->ApplyCommerceMode(commerce);
    for (QAction *a : CommerceExtraActions)
        a->setVisible(commerce);
    ListPrintMenu->ApplyCommerceMode(commerce);
    PageControl1->setTabVisible(PageControl1->indexOf(tsSconti), commerce);
    Preferenze->ApplyCommerceMode(commerce);
    if (Browse->editor)
        Browse->editor->ApplyCommerceMode(commerce);
}

void TFMain::ApplyPreferences()
{
    // With an editor, the editor applies the remaining preferences and link editability is not set
    // here. Without one, the catalogue sets link editability itself.
    m_arc.ApplyAutoEdit(prefs().AutoEdit);
    if (Browse->editor) {
        Browse->editor->ApplyPreferences();
        return;
    }
    m_arc.ApplyLinkEditability();
}

void TFMain::Impostafiltro1Click(int tag)
{
    // Returns an empty string for a closed or empty table, so the filter gets no value.
    auto current = [](DataSet &t, const char *field) {
        return t.Active() && !t.IsEmpty() ? t.FieldByName(QString::fromLatin1(field)).AsString() : QString();
    };
    const char *column = nullptr;
    QString value;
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
    case 7: {
        // The column the statistics view shown names.
        static const char *const columns[][2] = {
            {"CAUTORI", "AUTORE"}, {"CCATEGORIA", "CATEGORIA"}, {"CCOLLANA", "COLLANA"}, {"CEDITORE", "EDITORE"}, {"ID", "ID"}};
        const int view = tsStatistiche->StatTable();
        // Only views 0 to 4 have a column; any other view does nothing. For example, view 2
        // filters CCOLLANA by the COLLANA of the current statistics row.
        if (view < 0 || view > 4)
            return;
        column = columns[view][0];
        value = current(m_arc.TStat, columns[view][1]);
        break;
    }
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
    // Tag 11 sets two filters. Only the second one's result decides the tab switch; the first
    // one's result is ignored.
    case 11:
        // The discount row's publisher first, then its series.
        Browse->SetColumnFilter(QStringLiteral("CEDITORE"), current(m_arc.QSconti, "CEDITORE"));
        column = "CCOLLANA";
        value = current(m_arc.QSconti, "CCOLLANA");
        break;
    default:
        return;
    }
    // The window switches to the browse page only when SetColumnFilter reports true. Unknown tags,
    // 5 among them, have already returned.
    if (Browse->SetColumnFilter(QString::fromLatin1(column), value))
        PageControl1->setCurrentWidget(Browse);
}

void TFMain::oglifiltro1Click(int tag)
{
    DBGrid *target = nullptr;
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
    // The filter is switched off, its texts are cleared, and it is switched back on, so it comes
    // back empty. The grid's data set is then refreshed if it is open. Tag 5 clears the browse
    // page's column filters instead.
    target->SetFiltered(false);
    target->ClearFilterTexts();
    target->SetFiltered(true);
    if (DataSet *ds = target->GetDataSet(); ds && ds->Active())
        ds->Refresh();
}

// m_currentPage still names the page being left, because it changes only after this check.
void TFMain::pageChanging(int newIndex)
{
    // Leaving the discounts: the editor shows the discounts just edited.
    if (PageControl1->widget(m_currentPage) == tsSconti)
        tsSconti->Leave();
    m_currentPage = newIndex;
}

void TFMain::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // Spontaneous shows, such as restoring from minimised, are skipped. The preferences page is
    // refreshed on each programmatic show, but the splitter is restored only once.
    if (!e->spontaneous()) {
        Preferenze->ShowPreferences();
        if (!m_splitRestored) {
            m_splitRestored = true;
            // Once the page has its height.
            QTimer::singleShot(0, this, [this] { RestoreSplitterSizes(Browse->splitter, {1, 1}); });
        }
    }
}

void TFMain::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    // Fonts are filled again each time the window becomes active.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && Browse->editor)
        Browse->editor->RefillFonts();
}

void TFMain::closeEvent(QCloseEvent *e)
{
    // The keyword window closes even when FormDestroy keeps the main window open.
    if (FParole)
        FParole->close();
    if (!FormDestroy(true)) {
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
}

// The work runs once: m_destroyed makes later calls return true, and only the stay-open path below
// clears it. OnItemPosted is cleared so that saves during shutdown do not move the browse list.
bool TFMain::FormDestroy(bool canStay)
{
    if (m_destroyed)
        return true;
    m_destroyed = true;
    m_arc.OnItemPosted = nullptr;
    try {
        // A pending new item is dropped, a changed one saved if the user says so: the commit below keeps nothing half-made.
        m_arc.SettleItemEdit();
    } catch (const std::exception &) {
        // Ending anyway: what could not be saved was already reported.
    }
    // The widths are read from the open grids: before the backup closes the catalogue.
    for (DBGrid *g : WidthGrids())
        SaveGridWidths(g);
    Browse->SaveListState();
    Preferenze->Database().BackupDatabase(false);
    SavePreferences(false);
    if (m_splitRestored)
        SaveSplitterSizes(Browse->splitter);
    try {
        if (m_arc.TransFB.isActive())
            m_arc.TransFB.commit();
    } catch (const std::exception &e) {
        // Ending now would roll the changes back without a word.
        QString text = QStringLiteral("Non sono riuscito a salvare le ultime modifiche nel database:\n") + ErrorText(e);
        // The window stays only after the first failed commit. On the first failure it stays and
        // m_lastCommitFailed is set; on a later failure canStay becomes false, true is returned,
        // and the window closes without the changes.
        canStay = canStay && !m_lastCommitFailed;
        m_lastCommitFailed = true;
        if (canStay) {
            text += QStringLiteral("\n\nIl programma resta aperto con le modifiche. Chiudendolo di nuovo riprovo a "
                                   "salvarle; se non riesco ancora, il programma si chiude senza.");
            // The stay-open path undoes what the top of FormDestroy changed, so a later close runs
            // the whole save again.
            m_destroyed = false;
            m_arc.OnItemPosted = [this](DataSet &) { m_arc.RelocateBrowseAfterSave(); };
        }
        userDialogs().message(QStringLiteral("Errore:"), text, UserDialogs::Icon::Error);
        return !canStay;
    }
    return true;
}

// Opens the sync window on this catalogue, with this window as parent.
void TFMain::bSyncClick() { OpenSyncWindow(m_arc, this); }
