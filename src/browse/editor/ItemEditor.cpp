/*
 * Assembles the item editor. An outer tab widget with its tabs on the west side holds "Normale"
 * and "Musica". "Normale" has the general panel, the pgLibro page stack and a fixed-width cover
 * slot; "Musica" has the music panel. Above the tabs sits a row of two navigators: one moves
 * through the browse source, the other inserts, edits, posts, cancels and refreshes on the edit
 * source. One ItemCommands, owned here, is shared by reference with the panels and does the data
 * work the handlers ask for. The constructor wires the panels' buttons to the handlers and may
 * install the data module's link-grid hook. It also follows both data sources, so the pages blank
 * and disable while the list has no rows.
 */
#include "browse/editor/ItemEditor.h"

#include "browse/editor/AuthorEntry.h"
#include "browse/editor/BookPages.h"
#include "browse/editor/CommentEditor.h"
#include "browse/editor/GeneralPanel.h"
#include "browse/editor/LinkPages.h"
#include "browse/editor/MusicPanel.h"
#include "browse/editor/RepeatMode.h"
#include "browse/logic/ItemCommands.h"
#include "catalogue/DataModule.h"
#include "core/Config.h"
#include "core/Seams.h"
#include "widgets/DBComboBox.h"
#include "widgets/DBEdit.h"
#include "widgets/DBGrid.h"
#include "widgets/DBLookupComboBox.h"
#include "widgets/DataSetModel.h"
#include "widgets/FieldDataLink.h"
#include "widgets/GridHelpers.h"
#include "widgets/VerticalNavigator.h"

#include <QAction>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

ItemEditor::ItemEditor(TArc &arc, QWidget *parent)
    : QWidget(parent), m_arc(arc), m_cmd(std::make_unique<ItemCommands>(arc))
{
    setObjectName(QStringLiteral("ItemEditor"));
    m_repeat = new RepeatMode(arc, this);
    buildNavigators();

    // m_pgInput is the root that followListRows searches for bound fields and grids to blank.
    m_pgInput = new QTabWidget(this);
    m_pgInput->setObjectName(QStringLiteral("pgInput"));
    // West places the "Normale"/"Musica" tab headers down the left side.
    m_pgInput->setTabPosition(QTabWidget::West);

    auto *normale = new QWidget(m_pgInput);
    normale->setObjectName(QStringLiteral("tsNormale"));
    m_general = new GeneralPanel(arc, *m_cmd, normale);
    m_normaleAuthors = m_general->Authors();
    m_pgLibro = new QTabWidget(normale);
    m_pgLibro->setObjectName(QStringLiteral("pgLibro"));
    m_book = new BookPages(arc, m_pgLibro);
    m_links = new LinkPages(arc, *m_cmd, m_pgLibro);
    m_imagesTab = new QWidget(m_pgLibro);
    m_imagesTab->setObjectName(QStringLiteral("tsImmagini"));
    // This only gives the images tab a layout for the image page to fill later; nothing is added
    // to it here.
    new QVBoxLayout(m_imagesTab); // the image page goes in here
    m_comment = new CommentEditor(arc, *m_cmd, m_pgLibro);
    m_comment->setObjectName(QStringLiteral("tsCommento"));
    // The commerce page pointer is kept so that ApplyCommerceMode can look up its tab index and
    // show or hide it.
    m_commerceTab = m_book->CommerceTab();
    m_pgLibro->addTab(m_book->BookTab(), QStringLiteral("Libro"));
    m_pgLibro->addTab(m_commerceTab, QStringLiteral("Commercio"));
    m_pgLibro->addTab(m_imagesTab, QStringLiteral("Immagini"));
    m_pgLibro->addTab(m_book->MediaTab(), QStringLiteral("Media"));
    m_pgLibro->addTab(m_links->KeywordsTab(), QStringLiteral("Parole"));
    m_pgLibro->addTab(m_links->LanguagesTab(), QStringLiteral("Lingue"));
    m_pgLibro->addTab(m_comment, QStringLiteral("Commento/Riassunto"));
    auto *nh = new QHBoxLayout(normale);
    nh->setContentsMargins(0, 0, 0, 0);
    // Equal stretch splits the free width between the fields and the page stack, after the cover
    // slot takes its fixed 194 pixels.
    nh->addWidget(m_general, 1);
    nh->addWidget(m_pgLibro, 1);
    m_coverSlot = new QWidget(normale);
    m_coverSlot->setObjectName(QStringLiteral("pCopertina"));
    m_coverSlot->setFixedWidth(194);
    auto *coverLayout = new QVBoxLayout(m_coverSlot); // the front-cover view goes in here
    coverLayout->setContentsMargins(2, 0, 2, 0);
    nh->addWidget(m_coverSlot);

    auto *musica = new QWidget(m_pgInput);
    musica->setObjectName(QStringLiteral("tsMusica"));
    m_music = new MusicPanel(arc, *m_cmd, musica);
    m_musicaAuthors = m_music->Authors();
    auto *mh = new QHBoxLayout(musica);
    mh->setContentsMargins(0, 0, 0, 0);
    mh->addWidget(m_music);

    // "Normale" is added first and "Musica" second. musicShowing depends on "Musica" being index
    // 1.
    m_pgInput->addTab(normale, QStringLiteral("Normale"));
    m_pgInput->addTab(musica, QStringLiteral("Musica"));

    auto *navRow = new QHBoxLayout;
    navRow->setContentsMargins(0, 0, 0, 0);
    navRow->addWidget(m_dbnLibri1);
    navRow->addWidget(m_dbnLibri2);
    // The stretch keeps both navigators packed at the left of the row.
    navRow->addStretch(1);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(navRow);
    v->addWidget(m_pgInput, 1);

    m_nextAfterPost = new QAction(QStringLiteral("Avanzamento automatico dopo conferma"), this);
    m_nextAfterPost->setObjectName(QStringLiteral("NextdopoPost1"));
    m_nextAfterPost->setCheckable(true);
    // Auto-advance starts unchecked. dbnLibri2Click reads it on each post through AutoAdvance.
    m_nextAfterPost->setChecked(false);
    m_duplicate = new QAction(QStringLiteral("&Duplica libro"), this);
    m_duplicate->setObjectName(QStringLiteral("Duplicalibro1"));
    connect(m_duplicate, &QAction::triggered, this, &ItemEditor::Duplicalibro1Click);

    connect(m_general->SuggestAction(), &QAction::triggered, this, &ItemEditor::Suggerisci1Click);
    connect(m_book->SoldToday(), &QToolButton::clicked, this, &ItemEditor::sbVendutoOggiClick);
    connect(m_book->BoughtToday(), &QToolButton::clicked, this, &ItemEditor::sbCompratoOggiClick);
    connect(m_book->FilmPage(), &QToolButton::clicked, this, &ItemEditor::SpeedButton11Click);
    connect(m_book, &BookPages::discountDoubleClicked, this, &ItemEditor::discountPageRequested);
    // The "+" buttons of both tabs share one handler per lookup kind. newLookupValue then decides
    // from the visible tab which box gets focus.
    for (QToolButton *b : {m_general->NewPublisher(), m_music->NewPublisher()})
        connect(b, &QToolButton::clicked, this, &ItemEditor::sbMusicaEditoreInsertClick);
    for (QToolButton *b : {m_general->NewSeries(), m_music->NewSeries()})
        connect(b, &QToolButton::clicked, this, &ItemEditor::sbMusicaCollanaInsertClick);
    for (QToolButton *b : {m_general->NewCategory(), m_music->NewCategory()})
        connect(b, &QToolButton::clicked, this, &ItemEditor::sbMusicaCategoriaInsertClick);
    // The same lambda serves the button and Return in the ISBN box. It does nothing while
    // OnIsbnLookup is unset, so the main window may assign the callback after construction.
    const auto findByIsbn = [this] {
        if (OnIsbnLookup)
            OnIsbnLookup(m_book->IsbnEdit()->text());
    };
    connect(m_book->FindByIsbn(), &QToolButton::clicked, this, findByIsbn);
    connect(m_book->IsbnEdit(), &QLineEdit::returnPressed, this, findByIsbn);
    connect(m_music->AcquireImage(), &QToolButton::clicked, this, [this] {
        if (OnAcquireImage)
            OnAcquireImage();
    });
    wireLookupClearing();
    // The hook is installed only if none is set yet. m_ownsGridHook records this, so the
    // destructor clears only a hook that calls back into this object.
    if (!m_arc.OnLinkGridsEditability) {
        m_arc.OnLinkGridsEditability = [this](bool editing) { ApplyLinkGridsEditability(editing); };
        m_ownsGridHook = true;
    }
    // Commerce mode comes from the preferences once at start. ApplyLinkEditability then runs the
    // data module's rule, which may reach ApplyLinkGridsEditability through the hook just
    // installed.
    ApplyCommerceMode(prefs().Commercio);
    m_arc.ApplyLinkEditability();

    // A data-set change or state change on the browse source, and a state change on the edit
    // source, can each alter whether the pages should be blank, so any of them triggers a recheck.
    connect(&m_arc.DSLibriBrowse, &DataSource::dataEvent, this, [this](DataEvent e, Field *) {
        if (e == DataEvent::DataSetChange || e == DataEvent::StateChange)
            followListRows();
    });
    connect(&m_arc.DSLibriEdit, &DataSource::stateChanged, this, &ItemEditor::followListRows);
    // Called once so that a list already empty at start blanks the pages.
    followListRows();
}

void ItemEditor::followListRows()
{
    // The edit table keeps its row when the list empties: the pages would go
    // on showing, and editing, an item the list no longer has.
    const DataSetState s = m_arc.TLibri.State();
    // While TLibri is inserting or editing, the pages stay live even if Varnok has no rows, so a
    // new item can be typed into an empty list.
    const bool editing = s == DataSetState::Edit || s == DataSetState::Insert;
    // Examples: TLibri in Browse with Varnok active and empty gives true; Varnok inactive also
    // gives true; TLibri in Insert gives false whatever Varnok holds.
    const bool empty = !editing && (!m_arc.Varnok.Active() || m_arc.Varnok.IsEmpty());
    // Only a change of outcome walks the widgets. m_empty starts false, so the first call does
    // work only when the list is empty.
    if (empty == m_empty)
        return;
    m_empty = empty;
    // findChildren reaches every bound field and grid in both tabs, including nested panels. New
    // controls follow without being listed here.
    for (FieldDataLink *link : m_pgInput->findChildren<FieldDataLink *>())
        link->setBlank(empty);
    for (DBGrid *grid : m_pgInput->findChildren<DBGrid *>())
        grid->dataModel()->setBlank(empty);
    m_pgInput->setEnabled(!empty);
}

ItemEditor::~ItemEditor()
{
    // Clears the data module's hook only if this editor installed it; otherwise the hook would
    // keep calling into a destroyed object.
    if (m_ownsGridHook)
        m_arc.OnLinkGridsEditability = nullptr;
}

void ItemEditor::buildNavigators()
{
    const QStringList hints = NavigatorHints();
    m_dbnLibri1 = new TDBVerticalNavigator(this);
    m_dbnLibri1->setObjectName(QStringLiteral("dbnLibri1"));
    m_dbnLibri1->SetOrientation(vnOriz);
    m_dbnLibri1->SetDataSource(&m_arc.DSLibriBrowse);
    // The browse navigator only moves between rows. The edit navigator below handles changes to
    // the row and refreshing.
    m_dbnLibri1->SetVisibleButtons(navBit(NavButton::First) | navBit(NavButton::Prior) | navBit(NavButton::Next) |
                                   navBit(NavButton::Last));
    m_dbnLibri2 = new TDBVerticalNavigator(this);
    m_dbnLibri2->setObjectName(QStringLiteral("dbnLibri2"));
    m_dbnLibri2->SetOrientation(vnOriz);
    m_dbnLibri2->SetDataSource(&m_arc.DSLibriEdit);
    m_dbnLibri2->SetVisibleButtons(navBit(NavButton::Insert) | navBit(NavButton::Delete) | navBit(NavButton::Edit) |
                                   navBit(NavButton::Post) | navBit(NavButton::Cancel) | navBit(NavButton::Refresh));
    for (TDBVerticalNavigator *n : {m_dbnLibri1, m_dbnLibri2}) {
        n->SetHints(hints);
        n->SetShowHint(true);
    }
    // Both navigators forward to the public handlers, so the buttons and the main window's menus
    // run the same code.
    m_dbnLibri1->BeforeAction = [this](TDBVerticalNavigator &, NavButton b) { dbnLibri1BeforeAction(b); };
    m_dbnLibri2->BeforeAction = [this](TDBVerticalNavigator &, NavButton b) { dbnLibri2BeforeAction(b); };
    m_dbnLibri2->OnClick = [this](TDBVerticalNavigator &, NavButton b) { dbnLibri2Click(b); };
}

void ItemEditor::wireLookupClearing()
{
    // The list starts from the book pages' boxes, then adds the general panel's three and five of
    // the music panel's boxes.
    std::vector<DBLookupComboBox *> boxes = m_book->ClearableLookups();
    for (DBLookupComboBox *b : {m_general->Publisher(), m_general->Series(), m_general->Category()})
        boxes.push_back(b);
    // The music tab's publisher keeps its value on a right click.
    for (DBLookupComboBox *b :
         {m_music->Category(), m_music->Support(), m_music->Format(), m_music->Audio(), m_music->Series()})
        boxes.push_back(b);
    // b is captured by value, so each lambda clears the field bound to its own box.
    for (DBLookupComboBox *b : boxes)
        connect(b, &DBLookupComboBox::clearRequested, this, [b] { ClearBoundField(b); });
}

QToolButton *ItemEditor::RepeatButton() const
{
    // The button is owned by RepeatMode. The main window places it in its command bar.
    return m_repeat->Button();
}
QWidget *ItemEditor::ImagesPage() const
{
    return m_imagesTab;
}
DBGrid *ItemEditor::NormaleAuthorGrid() const
{
    return m_normaleAuthors->Grid();
}
DBGrid *ItemEditor::MusicaAuthorGrid() const
{
    return m_musicaAuthors->Grid();
}
DBGrid *ItemEditor::KeywordGrid() const
{
    return m_links->ItemKeywords();
}
DBGrid *ItemEditor::OtherLanguagesGrid() const
{
    return m_links->OtherLanguages();
}
DBGrid *ItemEditor::SubtitleLanguagesGrid() const
{
    return m_links->SubtitleLanguages();
}
bool ItemEditor::RepeatedInsertion() const
{
    return m_repeat->On();
}
void ItemEditor::SetRepeatedInsertion(bool on)
{
    m_repeat->SetOn(on);
}
bool ItemEditor::AutoAdvance() const
{
    return m_nextAfterPost->isChecked();
}

void ItemEditor::RefillFonts()
{
    m_comment->RefillFonts();
}

void ItemEditor::ApplyCommerceMode(bool on)
{
    // indexOf returns -1 when the commerce page is not a tab of pgLibro, and then nothing is
    // changed.
    const int at = m_pgLibro->indexOf(m_commerceTab);
    if (at >= 0)
        m_pgLibro->setTabVisible(at, on);
    // The state drop-downs follow the field's texts, which FillCodedLists renames.
}

void ItemEditor::ApplyLinkGridsEditability(bool editing)
{
    // Outside editing, the author and keyword grids stay usable for reading but become read-only.
    // The language grids are disabled altogether.
    for (DBGrid *g : {NormaleAuthorGrid(), MusicaAuthorGrid(), KeywordGrid()})
        g->SetReadOnly(!editing);
    for (DBGrid *g : {OtherLanguagesGrid(), SubtitleLanguagesGrid()})
        g->setEnabled(editing);
    // The link tables just became writable or read-only: their navigators follow.
    for (TDBVerticalNavigator *n : findChildren<TDBVerticalNavigator *>())
        n->UpdateButtons();
}

void ItemEditor::ApplyPreferences()
{
    // AutoEdit is applied before the link rule is run again, and then commerce mode follows the
    // preferences as at construction.
    m_arc.ApplyAutoEdit(prefs().AutoEdit);
    m_arc.ApplyLinkEditability();
    ApplyCommerceMode(prefs().Commercio);
    // Both tabs' author entries refresh their roles, since each keeps its own.
    m_normaleAuthors->RefreshRoles();
    m_musicaAuthors->RefreshRoles();
}

void ItemEditor::dbnLibri1BeforeAction(NavButton)
{
    // Every browse button, whichever it is, calls BeforeBrowseMove first.
    m_cmd->BeforeBrowseMove();
}

void ItemEditor::dbnLibri2BeforeAction(NavButton button)
{
    // Insert and Edit share one preparation. Cancel has its own, and the other buttons have none.
    if (button == NavButton::Insert || button == NavButton::Edit)
        m_cmd->BeforeInsertOrEdit();
    else if (button == NavButton::Cancel)
        m_cmd->BeforeCancel();
}

void ItemEditor::dbnLibri2Click(NavButton button)
{
    switch (button) {
    case NavButton::Post:
        // With "Avanzamento automatico dopo conferma" checked, a post also moves the browse list
        // on.
        if (AutoAdvance())
            m_cmd->AdvanceBrowse();
        break;
    case NavButton::Refresh:
        // After a refresh, ItemCommands gets to redo its own follow-up work.
        m_cmd->AfterRefresh();
        break;
    case NavButton::Insert:
        // With repeat mode on, the new item is prepared with the preferences' Ripeti values;
        // otherwise nullptr is passed.
        m_cmd->PrepareNewItem(m_repeat->On() ? &prefs().Ripeti : nullptr);
        // Focus lands on the kind box of whichever tab is showing.
        focusKind();
        break;
    default:
        break;
    }
}

bool ItemEditor::musicShowing() const
{
    return m_pgInput->currentIndex() == 1;
}

void ItemEditor::focusKind()
{
    if (musicShowing())
        m_music->Kind()->setFocus();
    else
        m_general->Kind()->setFocus();
}

void ItemEditor::Duplicalibro1Click()
{
    // After DuplicateItem, only link tables in Browse state are refreshed. Tables in Insert or
    // Edit are skipped.
    m_cmd->DuplicateItem();
    // The copy's links are written by the database after the item: read them now.
    for (DataSet *links : {static_cast<DataSet *>(&m_arc.TAutoriLibri), static_cast<DataSet *>(&m_arc.TParoleLibri),
                           static_cast<DataSet *>(&m_arc.TLingueEX), static_cast<DataSet *>(&m_arc.TLingueSubt)})
        if (links->State() == DataSetState::Browse)
            links->Refresh();
}

void ItemEditor::Suggerisci1Click()
{
    m_cmd->SuggestCode();
}

void ItemEditor::sbVendutoOggiClick()
{
    m_cmd->SetToday(QStringLiteral("VENDIDATA"));
}

void ItemEditor::sbCompratoOggiClick()
{
    m_cmd->SetToday(QStringLiteral("COMPRADATA"));
}

void ItemEditor::newLookupValue(int which)
{
    // which must be 0, 1 or 2: publisher, series, category. It indexes kinds[] and both box
    // arrays, matching the three click handlers.
    static const struct
    {
        ItemCommands::Lookup kind;
        const char *caption;
    } kinds[] = {{ItemCommands::Lookup::Editore, "Inserimento nuovo editore"},
                 {ItemCommands::Lookup::Collana, "Inserimento nuova collana"},
                 {ItemCommands::Lookup::Categoria, "Inserimento nuova categoria"}};
    const auto &k = kinds[which];
    const std::optional<QString> name =
        userDialogs().input(QString::fromUtf8(k.caption), QStringLiteral("Nome:"), QString());
    // A cancelled dialog yields no value and nothing happens. Any entered text, even an empty one,
    // goes on to NewLookupValue.
    if (!name)
        return;
    m_cmd->NewLookupValue(k.kind, *name);
    // Focus goes to the same kind of box on the visible tab. For example, which 1 with "Musica"
    // showing focuses the music series box.
    DBLookupComboBox *music[] = {m_music->Publisher(), m_music->Series(), m_music->Category()};
    DBLookupComboBox *normal[] = {m_general->Publisher(), m_general->Series(), m_general->Category()};
    (musicShowing() ? music[which] : normal[which])->setFocus();
}

void ItemEditor::sbMusicaEditoreInsertClick()
{
    newLookupValue(0);
}

void ItemEditor::sbMusicaCollanaInsertClick()
{
    newLookupValue(1);
}

void ItemEditor::sbMusicaCategoriaInsertClick()
{
    newLookupValue(2);
}

void ItemEditor::SpeedButton11Click()
{
    // With TLibri inactive, a null QVariant is passed. An empty URL from FilmPageUrl, or no
    // OpenUrl set, opens nothing.
    const QUrl url = ItemCommands::FilmPageUrl(
        m_arc.TLibri.Active() ? m_arc.TLibri.FieldByName(QStringLiteral("IMDB")).AsVariant() : QVariant());
    if (!url.isEmpty() && OpenUrl)
        OpenUrl(url);
}
