/*
 * Builds the "Libri" page and ties it to the data module. The constructor lays out the command
 * bar, the grid bound to DSLibriBrowse, the editor in a splitter and the grid's popup menu;
 * wireDataModule then hooks the Varnok dataset's open, refresh and close callbacks. Those hooks
 * drive a reading state (m_reading): the busy cursor, the counter text and a greyed picture of the
 * old rows, started by beginReading and ended by endReading or a 100 ms watch timer. The status
 * combo, the filter row and the ID search change the list through TArc, and column layout and sort
 * are saved to and restored from the settings section "ListaLibri". The destructor clears every
 * hook it set.
 */
#include "browse/BrowsePage.h"

#include "browse/ColumnLayoutWindow.h"
#include "browse/logic/BrowseFilters.h"
#include "catalogue/CatalogueSql.h"
#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "catalogue/data/FormatSettings.h"
#include "catalogue/data/SqlText.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "widgets/DBGrid.h"
#include "widgets/DataSetModel.h"

#include "browse/editor/ItemEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One default grid column: dataset field name, caption shown in the title and default width in
// pixels.
struct BrowseColumnDef
{
    const char *field;
    const char *title;
    int width;
};

// The browse grid's default columns, in their default order.
const BrowseColumnDef kColumns[] = {
    {"ID", "ID", 48},
    {"TIPO", "TIPO", 54},
    {"CODICE", "CODICE", 44},
    {"TITOLO", "TITOLO", 200},
    {"CAUTORI", "AUTORI", 200},
    {"CEDITORE", "EDITORE", 100},
    {"CCOLLANA", "COLLANA", 100},
    {"NUMCOLL", "NUM", 64},
    {"ANNO", "ANNO", 64},
    {"EDIZIONE", "EDIZIONE", 104},
    {"PREZZO", "PREZZO", 54},
    {"ISBN", "ISBN", 100},
    {"LEM", "LEM", 32},
    {"CONDIZIONI", "CONDIZIONI", 200},
    {"NOVITA", "NOVITA", 64},
    {"CCATEGORIA", "CATEGORIA", 100},
    {"POSIZIONE", "POSIZIONE", 100},
    {"TITORIGINALE", "TITORIGINALE", 200},
    {"ANNOORIG", "ANNO ORIG", 65},
    {"CLINGUA", "LINGUA", 104},
    {"CLINGUA_ORIG", "LINGUA_ORIG", 104},
    {"VENDICHI", "ACQUIRENTE", 80},
    {"VENDIDATA", "VENDUTO", 57},
    {"COMPRADOVE", "ACQUISTO A", 80},
    {"COMPRADATA", "COMPRATO", 65},
    {"COMPRAPREZZO", "COSTO", 54},
    {"SITO", "SITO", 104},
    {"CICLO", "CICLO", 154},
    {"VOLNUM", "VOLNUM", 50},
    {"ANTOLOGIA", "ANTOLOGIA", 66},
    {"CSUPPORTO", "SUPPORTO", 64},
    {"CFORMATO", "FORMATO", 64},
    {"ASPECTRATIO", "ASPECTRATIO", 80},
    {"DURATA", "DURATA", 54},
    {"REGIONE", "REGIONE", 54},
    {"CAUDIO", "AUDIO", 104},
    {"NUMSUPP", "N SUPP", 54},
    {"VOTO", "VOTO", 54},
    {"LETTO", "LETTO", 54},
    {"ALTEZZA", "ALT.", 54},
    {"LARGHEZZA", "LARG.", 54},
    {"COPIE", "COPIE", 54},
    {"IMDB", "IMDB", 54},
};

// Pick list of the TIPO column, offered in the order written.
const QStringList kKinds = {QStringLiteral("Libro"),   QStringLiteral("Musica"),    QStringLiteral("Film"),
                            QStringLiteral("Fumetto"), QStringLiteral("Altro"),     QStringLiteral("Ebook"),
                            QStringLiteral("Rivista"), QStringLiteral("Audiolibro")};
// Pick list of the LETTO column.
const QStringList kReadStates = {QStringLiteral("NO"), QStringLiteral("SI"), QStringLiteral("In lettura"),
                                 QStringLiteral("Abbandonato"), QStringLiteral("Consultazione")};

// The commerce columns of the browse grid (the commerce fields it has).
const char *const kCommerceColumns[] = {"NOVITA", "VENDICHI", "VENDIDATA", "SITO", "COMPRADOVE", "COMPRAPREZZO"};

} // namespace

BrowsePage::BrowsePage(TArc &arc, QWidget *parent) : QWidget(parent), m_arc(arc)
{
    setObjectName(QStringLiteral("tsLibri"));
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnComandi"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(2, 2, 2, 2);

    sbFiltroParole = new QToolButton(bar);
    sbFiltroParole->setObjectName(QStringLiteral("sbFiltroParole"));
    sbFiltroParole->setText(QStringLiteral("Parole chiave"));
    sbFiltroParole->setCheckable(true);
    barLayout->addWidget(sbFiltroParole);
    sbStampa = new QToolButton(bar);
    sbStampa->setObjectName(QStringLiteral("sbStampa"));
    sbStampa->setText(QStringLiteral("Stampa"));
    sbStampa->setToolTip(QStringLiteral("Stampa"));
    barLayout->addWidget(sbStampa);

    sbExtra = new QToolButton(bar);
    sbExtra->setObjectName(QStringLiteral("sbExtra"));
    sbExtra->setText(QStringLiteral("Extra"));
    sbExtra->setToolTip(QStringLiteral("Comandi extra!"));
    barLayout->addWidget(sbExtra);

    auto *lStato = new QLabel(QStringLiteral("Stato"), bar);
    lStato->setObjectName(QStringLiteral("lFiltroStato"));
    barLayout->addWidget(lStato);
    cbFiltroStato = new QComboBox(bar);
    cbFiltroStato->setObjectName(QStringLiteral("cbFiltroStato"));
    cbFiltroStato->setEditable(false);
    cbFiltroStato->setMinimumContentsLength(22);
    barLayout->addWidget(cbFiltroStato);

    auto *lRicerca = new QLabel(QStringLiteral("Cerca ID"), bar);
    lRicerca->setObjectName(QStringLiteral("lRicerca"));
    barLayout->addWidget(lRicerca);
    eRicerca = new QLineEdit(bar);
    eRicerca->setObjectName(QStringLiteral("eRicerca"));
    eRicerca->setMaximumWidth(90);
    barLayout->addWidget(eRicerca);

    auto *lNumero = new QLabel(QStringLiteral("Libri:"), bar);
    lNumero->setObjectName(QStringLiteral("lNumero"));
    barLayout->addWidget(lNumero);
    stNumero = new QLabel(QStringLiteral("0"), bar);
    stNumero->setObjectName(QStringLiteral("stNumero"));
    stNumero->setMinimumWidth(60);
    barLayout->addWidget(stNumero);
    barLayout->addStretch(1);

    // The grid is read-only with row selection and a filter row that takes wildcards. A title
    // click sorts through the database (Mode::Database) rather than by reordering rows in memory.
    GLibri = new DBGrid(this);
    GLibri->setObjectName(QStringLiteral("GLibri"));
    GLibri->SetDataSource(&m_arc.DSLibriBrowse);
    GLibri->SetReadOnly(true);
    GLibri->SetRowSelect(true);
    GLibri->SetShowFilterRow(true);
    GLibri->SetTitleSort(true);
    GLibri->SetSortMode(GridSorter::Mode::Database);
    GLibri->SetFilterWildcards(true);
    // Columns are built before the row colour is set; PriceColumnWidth already needs the grid's
    // font and style.
    buildColumns();
    // The colour comes from the row's STATO value. A missing field or a null value yields an
    // invalid QColor.
    GLibri->SetRowColor([](DataSet &ds) {
        const Field *f = ds.FindField(QStringLiteral("STATO"));
        return f && !f->IsNull() ? BrowseFilters::RowColor(f->AsInteger()) : QColor();
    });

    splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("spLibri"));
    splitter->addWidget(GLibri);
    editor = new ItemEditor(m_arc, splitter);
    editor->setObjectName(QStringLiteral("ItemEditor"));
    splitter->addWidget(editor);
    // List and editor share the page's height and its changes (the main window restores the user's split).
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    // Index 1 puts the repeat button right after sbFiltroParole and before sbStampa.
    if (QToolButton *repeat = editor->RepeatButton())
        barLayout->insertWidget(1, repeat);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(splitter, 1);

    pmLibri = new QMenu(this);
    pmLibri->setObjectName(QStringLiteral("pmLibri"));
    QAction *togli = pmLibri->addAction(QStringLiteral("&Togli filtro"));
    togli->setObjectName(QStringLiteral("Toglifiltro1"));
    // The tag 5 is kept on the action and also sent with clearFilterRequested.
    togli->setData(5);
    connect(togli, &QAction::triggered, this, [this] { emit clearFilterRequested(5); });
    QAction *vai = pmLibri->addAction(QStringLiteral("&Vai a valori collegati"));
    vai->setObjectName(QStringLiteral("Vaiavaloricollegati1"));
    connect(vai, &QAction::triggered, this, &BrowsePage::Vaiavaloricollegati1Click);
    // Only when the editor supplies a duplicate action; it then follows its own separator.
    if (QAction *dup = editor->DuplicateAction()) {
        pmLibri->addSeparator();
        pmLibri->addAction(dup);
    }
    // Without the duplicate action the menu holds only the two actions, so a separator is added
    // before "Imposta colonne". With it there are four entries (a separator counts as an action),
    // and the columns command follows the duplicate directly.
    if (pmLibri->actions().size() == 2)
        pmLibri->addSeparator();
    QAction *colonne = pmLibri->addAction(QStringLiteral("&Imposta colonne..."));
    colonne->setObjectName(QStringLiteral("Nascondicolonne1"));
    connect(colonne, &QAction::triggered, this, &BrowsePage::Nascondicolonne1Click);
    GLibri->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GLibri, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmLibri->popup(GLibri->viewport()->mapToGlobal(p)); });

    // The refill in FillStatusEntries blocks this signal, so only a user's choice or SelectStatus
    // re-runs the list.
    connect(cbFiltroStato, &QComboBox::currentIndexChanged, this, [this] { cbFiltroStatoChange(); });
    // Catches Enter in the search field; see eventFilter.
    eRicerca->installEventFilter(this);
    wireDataModule();
    CommandBar = barLayout;
    // The page filters its own events to catch its first Show, when the column window is made.
    installEventFilter(this);
}

BrowsePage::~BrowsePage()
{
    // The data module outlives the page: its hooks must not call into it.
    m_arc.OnBrowseCount = nullptr;
    m_arc.VisibleBrowseRows = nullptr;
    DataSet &list = m_arc.Varnok;
    // Every Varnok hook set in wireDataModule is cleared, so none fires into a destroyed page.
    list.BeforeOpen = list.AfterOpen = list.BeforeClose = list.BeforeRefresh = list.AfterRefresh = nullptr;
    m_arc.Varnok.SetBackgroundKeys(false);
    // beginReading pushed an override cursor that endReading never popped; it is popped here so
    // the wait cursor does not stay.
    if (m_reading)
        QApplication::restoreOverrideCursor();
}

int BrowsePage::PriceColumnWidth() const
{
    // The widest usual price, as the list shows it, with the cell's margins on both sides.
    const QString widest = FormatFloat(QStringLiteral("#,##0.00"), 99999.99);
    // The focus frame's margin plus one pixel, on each side. With a 60-pixel text and a metric of
    // 1 the result is 60 + 2*2 + 4 = 68.
    const int margin = GLibri->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, GLibri) + 1;
    return GLibri->fontMetrics().horizontalAdvance(widest) + 2 * margin + 4;
}

void BrowsePage::buildColumns()
{
    std::vector<DBGridColumn> columns;
    for (const auto &c : kColumns) {
        DBGridColumn col(QString::fromLatin1(c.field), QString::fromLatin1(c.title), c.width);
        // Price columns only ever grow. For example, PREZZO's 54 becomes 68 with the width above,
        // and a wider default stays.
        if (col.FieldName == QLatin1String("PREZZO") || col.FieldName == QLatin1String("COMPRAPREZZO"))
            col.Width = std::max(col.Width, PriceColumnWidth());
        if (col.FieldName == QLatin1String("TIPO"))
            col.PickList = kKinds;
        else if (col.FieldName == QLatin1String("LETTO"))
            col.PickList = kReadStates;
        else if (col.FieldName == QLatin1String("ANTOLOGIA"))
            col.PickList = {QStringLiteral("NO"), QStringLiteral("SI")};
        else if (col.FieldName == QLatin1String("NUMCOLL"))
            for (const char *e : catalogue_sql::SeriesNumberOrder)
                col.SortExpressions << QString::fromLatin1(e);
        columns.push_back(col);
    }
    GLibri->SetColumns(columns);
}

void BrowsePage::wireDataModule()
{
    // A long list statement leaves the window painting and the filters
    // usable; a filter changed meanwhile replaces the one still running.
    m_arc.Varnok.SetBackgroundKeys(true);
    // A list being read says so until its rows are there, not "0" like an empty one.
    DataSet &list = m_arc.Varnok;
    // Before the rows go, the picture of what was shown is kept for beginReading.
    list.BeforeClose = [this](DataSet &) { keepRowsPicture(); };
    list.BeforeOpen = list.BeforeRefresh = [this](DataSet &) { beginReading(); };
    list.AfterOpen = list.AfterRefresh = [this](DataSet &) { endReading(); };
    // Polls every 100 ms while reading. endReading returns at once when not reading, so an
    // AfterOpen that comes after the timer has ended the state does nothing.
    m_readingWatch = new QTimer(this);
    m_readingWatch->setInterval(100);
    connect(m_readingWatch, &QTimer::timeout, this, [this] {
        if (!m_arc.Varnok.Opening())
            endReading();
    });
    // A child of the viewport that lets mouse events through, so the grid still gets clicks under
    // the picture; it stays hidden until a read begins with a picture to show.
    m_oldRows = new QLabel(GLibri->viewport());
    m_oldRows->setObjectName(QStringLiteral("lbRigheLette"));
    m_oldRows->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_oldRows->hide();
    // The count passed in is ignored; showCount reads RecordCount itself.
    m_arc.OnBrowseCount = [this](int) { showCount(); };
    // Rows come and go without a state change: open, refresh, a saved item, a filter.
    connect(&m_arc.DSLibriBrowse, &DataSource::dataEvent, this, [this](DataEvent e, Field *) {
        if (e == DataEvent::DataSetChange || e == DataEvent::StateChange)
            showCount();
    });
    // The IDs of the rows the grid shows, in their order, and the position of Varnok's current ID
    // among them. indexOf gives -1 when the current row is scrolled out of view; with the list
    // closed or empty, current stays as BrowseWindow initialises it.
    m_arc.VisibleBrowseRows = [this] {
        TArc::BrowseWindow w;
        for (const QVariant &v : GLibri->visibleKeyValues(QStringLiteral("ID")))
            w.ids << v.toInt();
        if (m_arc.Varnok.Active() && !m_arc.Varnok.IsEmpty())
            w.current = int(w.ids.indexOf(m_arc.Varnok.FieldByName(QStringLiteral("ID")).AsInteger()));
        return w;
    };
}

void BrowsePage::showCount()
{
    DataSet &list = m_arc.Varnok;
    if (m_reading)
        stNumero->setText(QStringLiteral("Ricerca in corso..."));
    else
        stNumero->setText(QString::number(list.Active() ? list.RecordCount() : 0));
}

void BrowsePage::keepRowsPicture()
{
    // Taken before the rows go: what the user was looking at.
    DataSet &list = m_arc.Varnok;
    // Nothing is taken while a read is already running, with the grid hidden, or with the list
    // closed or empty; the last picture (or none) is used instead.
    if (m_reading || !GLibri->isVisible() || !list.Active() || list.IsEmpty())
        return;
    // A grey copy of the visible rows, then washed with white at alpha 120 of 255, so it reads as
    // the rows before the change.
    QImage shot = GLibri->viewport()->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
    shot = shot.convertToFormat(QImage::Format_ARGB32);
    QPainter veil(&shot);
    veil.fillRect(shot.rect(), QColor(255, 255, 255, 120));
    veil.end();
    m_rowsPicture = QPixmap::fromImage(shot);
}

void BrowsePage::beginReading()
{
    // Guards against a nested open or refresh, so the override cursor is pushed once and matches
    // the single restore in endReading.
    if (m_reading)
        return;
    m_reading = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The first opening has no picture, so the grid simply stands empty until its rows come.
    if (!m_rowsPicture.isNull() && GLibri->isVisible()) {
        m_oldRows->setPixmap(m_rowsPicture);
        m_oldRows->setGeometry(GLibri->viewport()->rect());
        m_oldRows->show();
        m_oldRows->raise();
    }
    showCount();
    // Started last, after the state is set, so the first tick sees m_reading true.
    m_readingWatch->start();
}

void BrowsePage::endReading()
{
    if (!m_reading)
        return;
    m_reading = false;
    m_readingWatch->stop();
    m_oldRows->hide();
    m_oldRows->clear();
    // The picture is dropped, so a later read without a close before it shows no stale rows.
    m_rowsPicture = QPixmap();
    QApplication::restoreOverrideCursor();
    showCount();
}

void BrowsePage::FillStatusEntries(bool commerce)
{
    // No signal while refilling: addItems into the emptied combo selects entry 0, and the saved
    // index is then put back. TArc's status condition is therefore not recomputed.
    const QSignalBlocker block(cbFiltroStato);
    const int index = cbFiltroStato->currentIndex();
    cbFiltroStato->clear();
    cbFiltroStato->addItems(BrowseFilters::StatusEntries(commerce));
    cbFiltroStato->setCurrentIndex(index);
}

void BrowsePage::ApplyCommerceMode(bool commerce)
{
    // Through the column definitions, so that re-opening the list keeps it.
    std::vector<DBGridColumn> columns = GLibri->dataModel()->columns();
    // Every commerce column takes the mode's visibility. Entering commerce mode shows them all,
    // including any the user had hidden.
    for (DBGridColumn &c : columns)
        for (const char *name : kCommerceColumns)
            if (c.FieldName == QLatin1String(name))
                c.Visible = commerce;
    GLibri->SetColumns(columns);
}

void BrowsePage::SelectStatus(int index)
{
    {
        const QSignalBlocker block(cbFiltroStato);
        // The index is set silently and the change is run explicitly. The list thus reacts exactly
        // once, even when INDEX equals the current entry and the combo would emit nothing.
        cbFiltroStato->setCurrentIndex(index);
    }
    cbFiltroStatoChange();
}

void BrowsePage::cbFiltroStatoChange()
{
    try {
        const QString condition = BrowseFilters::StatusCondition(cbFiltroStato->currentIndex());
        // The same condition as before leaves the list untouched, with no reopen.
        if (condition == m_arc.StatusCondition)
            return;
        m_arc.StatusCondition = condition;
        m_arc.ReopenBrowse();
    } catch (const std::exception &) {
        // The list keeps what it showed.
    }
}

bool BrowsePage::eventFilter(QObject *watched, QEvent *event)
{
    // The layouts window keeps the grid as the program set it up.
    if (watched == this && event->type() == QEvent::Show && !m_columns)
        ColumnWindow();
    // Enter or Return in the search field is consumed here, so no other handler sees it; other
    // keys reach the field normally.
    if (watched == eRicerca && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            eRicercaKeyPress();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BrowsePage::eRicercaKeyPress()
{
    // A positive number is an item ID. Anything else goes to FindByOtherCode when the main window
    // set one.
    const int id = BrowseFilters::SearchNumber(eRicerca->text());
    try {
        if (id > 0) {
            // Locate moves Varnok's current row to that ID; an ID the filtered list does not hold
            // leaves the row where it was.
            m_arc.Varnok.Locate(QStringLiteral("ID"), id);
        } else if (FindByOtherCode) {
            // The first of the named items that the list shows.
            for (const int item : FindByOtherCode(eRicerca->text()))
                if (m_arc.Varnok.Locate(QStringLiteral("ID"), item))
                    break;
        }
    } catch (const std::exception &) {
        // A list that cannot move keeps its row: nothing was changed.
    }
}

void BrowsePage::Vaiavaloricollegati1Click()
{
    try {
        // Null IDs and closed lookup tables are skipped without error.
        auto locate = [](DataSet &table, const QVariant &id) {
            if (!id.isNull() && table.Active())
                table.Locate(QStringLiteral("ID"), id);
        };
        // The author comes from TAutoriLibri's current row, so it is located even when the browse
        // list is empty.
        if (m_arc.TAutoriLibri.Active() && !m_arc.TAutoriLibri.IsEmpty())
            locate(m_arc.TAutori, m_arc.TAutoriLibri.FieldByName(QStringLiteral("AUTORE")).AsVariant());
        DataSet &row = m_arc.Varnok;
        if (!row.Active() || row.IsEmpty())
            return;
        // Publisher, series, category and language IDs come from the current item and are located
        // in their tables.
        locate(m_arc.TEditori, row.FieldByName(QStringLiteral("EDITORE")).AsVariant());
        locate(m_arc.TCollane, row.FieldByName(QStringLiteral("COLLANA")).AsVariant());
        locate(m_arc.TCategorie, row.FieldByName(QStringLiteral("CATEGORIA")).AsVariant());
        locate(m_arc.TLingue, row.FieldByName(QStringLiteral("LINGUA")).AsVariant());
    } catch (const std::exception &) {
        // The first failing step ends the command.
    }
}

TFColonne &BrowsePage::ColumnWindow()
{
    // Normally made by eventFilter at the page's first Show, so its "Tutti" holds the grid before
    // any user change.
    if (!m_columns)
        m_columns = new TFColonne(*GLibri, this);
    return *m_columns;
}

void BrowsePage::Nascondicolonne1Click()
{
    try {
        ColumnWindow().Execute();
    } catch (const std::exception &) {
        // The window does not open (the grid's columns changed under it).
    }
}

namespace {

// The settings section holding "Colonne", "Ordine" and "Decrescente".
const QString kListSection = QStringLiteral("ListaLibri");

} // namespace

void BrowsePage::SaveListState()
{
    try {
        // Every column in its place, a hidden one marked "-". Outside commerce
        // mode the program, not the user, hides the commerce columns.
        const bool commerce = prefs().Commercio;
        QStringList columns;
        for (const DBGridColumn &c : GLibri->Columns()) {
            // With commerce mode off, a commerce column hidden by the program is saved without
            // "-", so it shows when the mode is turned on. The value reads like
            // "ID|-TIPO|CODICE...".
            const bool hiddenByUser = !c.Visible && (commerce || !IsCommerceField(c.FieldName));
            columns << (hiddenByUser ? QStringLiteral("-") : QString()) + c.FieldName;
        }
        IniFile &ini = settingsFile();
        // The three values go through one batch, committed together.
        IniFile::Batch batch(ini);
        ini.writeString(kListSection, QStringLiteral("Colonne"), columns.join(QLatin1Char('|')));
        ini.writeString(kListSection, QStringLiteral("Ordine"), GLibri->SortField());
        // The direction is stored as 1 for descending and 0 otherwise.
        ini.writeInt(kListSection, QStringLiteral("Decrescente"), GLibri->SortDescending() ? 1 : 0);
        batch.commit();
    } catch (const std::exception &) {
        // A convenience: a settings file that cannot be written keeps the list as it was saved before.
    }
}

void BrowsePage::RestoreListState(bool commerce)
{
    const IniFile &ini = settingsFile();
    const QStringList saved =
        ini.readString(kListSection, QStringLiteral("Colonne")).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (!saved.isEmpty()) {
        // The saved columns in their order; any other (a column the list did not have then) after them.
        std::vector<DBGridColumn> all = GLibri->dataModel()->columns();
        std::vector<DBGridColumn> columns;
        for (const QString &entry : saved) {
            const bool hidden = entry.startsWith(QLatin1Char('-'));
            const QString field = hidden ? entry.mid(1) : entry;
            // Names the grid no longer has are skipped. Each match is erased from ALL, so a name
            // listed twice is placed once.
            for (auto it = all.begin(); it != all.end(); ++it)
                if (it->FieldName == field) {
                    // A saved-visible commerce column stays hidden outside commerce mode.
                    it->Visible = !hidden && (commerce || !IsCommerceField(field));
                    columns.push_back(*it);
                    all.erase(it);
                    break;
                }
        }
        // When no saved name matched, the grid keeps its columns. Otherwise the unnamed ones
        // follow in their current order: saved "TITOLO|-ID" on a grid of ID, TIPO, TITOLO gives
        // TITOLO, ID (hidden), TIPO.
        if (!columns.empty()) {
            columns.insert(columns.end(), all.begin(), all.end());
            GLibri->SetColumns(columns);
        }
    }
    const QString sortField = ini.readString(kListSection, QStringLiteral("Ordine"));
    const int position = sortField.isEmpty() ? -1 : FindBrowseColumn(sortField);
    // The sort is only written into the statement before the list first opens; an unknown or empty
    // sort field also stops here.
    if (position < 0 || m_arc.Varnok.Active())
        return;
    const bool descending = ini.readInt(kListSection, QStringLiteral("Decrescente"), 0) != 0;
    // The order a title click gives, written by the column's expression since
    // the list has no select-list positions before it opens.
    QStringList order = GLibri->Column(position).SortExpressions;
    if (order.isEmpty()) {
        bool aliased = false;
        // A select-list alias matching the field (case ignored) is usable as it is; otherwise the
        // table column is named. For example, an unaliased ANNO becomes "LIBRI.ANNO".
        for (const sqltext::SelectItem &item : sqltext::selectItems(m_arc.Varnok.SQL()))
            aliased = aliased || item.alias.compare(sortField, Qt::CaseInsensitive) == 0;
        order << (aliased ? sortField : QStringLiteral("LIBRI.") + sortField);
    }
    // Each expression gets its own DESC, so two expressions "a, b" become "a DESC, b DESC".
    for (QString &o : order)
        if (descending)
            o += QStringLiteral(" DESC");
    m_arc.Varnok.SetOrderBy(order.join(QStringLiteral(", ")));
    // The title's sort mark matches the order the list will open with.
    GLibri->SetSortIndicator(position, descending);
}

int BrowsePage::FindBrowseColumn(const QString &fieldName) const
{
    return GLibri->FindColumn(fieldName);
}

bool BrowsePage::SetColumnFilter(const QString &fieldName, const QString &value)
{
    const int col = FindBrowseColumn(fieldName);
    // An unknown field changes no filter and runs nothing.
    if (col < 0)
        return false;
    GLibri->SetFilterText(col, value);
    refilter();
    return true;
}

void BrowsePage::ClearColumnFilters()
{
    GLibri->ClearFilterTexts();
    refilter();
}

void BrowsePage::refilter()
{
    // The condition is rebuilt from every column's text. A changed one re-runs
    // the list once; an unchanged one is read again, as the user asked for it.
    const QString before = m_arc.Varnok.Filter();
    // SetFiltered rebuilds Varnok's filter from every column's text.
    GLibri->SetFiltered(true);
    // Only when the filter text came out the same is the open list refreshed by hand. A closed
    // list is not opened here.
    if (m_arc.Varnok.Active() && m_arc.Varnok.Filter() == before)
        m_arc.Varnok.Refresh();
}
