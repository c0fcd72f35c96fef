#include "ItemEditor.h"

#include "AuthorEntry.h"
#include "BookPages.h"
#include "CommentEditor.h"
#include "Config.h"
#include "DBComboBox.h"
#include "DBGrid.h"
#include "DBLookupComboBox.h"
#include "GeneralPanel.h"
#include "ItemCommands.h"
#include "Libdb.h"
#include "LinkPages.h"
#include "MusicPanel.h"
#include "Naviga.h"
#include "RepeatMode.h"
#include "Seams.h"
#include "UArc.h"

#include <QAction>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TItemEditor::TItemEditor(TArc &arc, QWidget *parent)
    : QWidget(parent), m_arc(arc), m_cmd(std::make_unique<TItemCommands>(arc))
{
    setObjectName(QStringLiteral("ItemEditor"));
    m_repeat = new TRepeatMode(arc, this);
    buildNavigators();

    m_pgInput = new QTabWidget(this);
    m_pgInput->setObjectName(QStringLiteral("pgInput"));
    m_pgInput->setTabPosition(QTabWidget::West);

    auto *normale = new QWidget(m_pgInput);
    normale->setObjectName(QStringLiteral("tsNormale"));
    m_general = new TGeneralPanel(arc, *m_cmd, normale);
    m_normaleAuthors = m_general->Authors();
    m_pgLibro = new QTabWidget(normale);
    m_pgLibro->setObjectName(QStringLiteral("pgLibro"));
    m_book = new TBookPages(arc, m_pgLibro);
    m_links = new TLinkPages(arc, *m_cmd, m_pgLibro);
    m_imagesTab = new QWidget(m_pgLibro);
    m_imagesTab->setObjectName(QStringLiteral("tsImmagini"));
    new QVBoxLayout(m_imagesTab); // the image page goes in here
    m_comment = new TCommentEditor(arc, *m_cmd, m_pgLibro);
    m_comment->setObjectName(QStringLiteral("tsCommento"));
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
    nh->addWidget(m_general, 1);
    nh->addWidget(m_pgLibro, 1);

    auto *musica = new QWidget(m_pgInput);
    musica->setObjectName(QStringLiteral("tsMusica"));
    m_music = new TMusicPanel(arc, *m_cmd, musica);
    m_musicaAuthors = m_music->Authors();
    auto *mh = new QHBoxLayout(musica);
    mh->setContentsMargins(0, 0, 0, 0);
    mh->addWidget(m_music);

    m_pgInput->addTab(normale, QStringLiteral("Normale"));
    m_pgInput->addTab(musica, QStringLiteral("Musica"));

    auto *navRow = new QHBoxLayout;
    navRow->setContentsMargins(0, 0, 0, 0);
    navRow->addWidget(m_dbnLibri1);
    navRow->addWidget(m_dbnLibri2);
    navRow->addStretch(1);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(navRow);
    v->addWidget(m_pgInput, 1);

    m_nextAfterPost = new QAction(QStringLiteral("Avanzamento automatico dopo conferma"), this);
    m_nextAfterPost->setObjectName(QStringLiteral("NextdopoPost1"));
    m_nextAfterPost->setCheckable(true);
    m_nextAfterPost->setChecked(false);
    m_duplicate = new QAction(QStringLiteral("&Duplica libro"), this);
    m_duplicate->setObjectName(QStringLiteral("Duplicalibro1"));
    connect(m_duplicate, &QAction::triggered, this, &TItemEditor::Duplicalibro1Click);

    connect(m_general->SuggestAction(), &QAction::triggered, this, &TItemEditor::Suggerisci1Click);
    connect(m_book->SoldToday(), &QToolButton::clicked, this, &TItemEditor::sbVendutoOggiClick);
    connect(m_book->BoughtToday(), &QToolButton::clicked, this, &TItemEditor::sbCompratoOggiClick);
    connect(m_book->FilmPage(), &QToolButton::clicked, this, &TItemEditor::SpeedButton11Click);
    connect(m_book, &TBookPages::discountDoubleClicked, this, &TItemEditor::discountPageRequested);
    for (QToolButton *b : {m_general->NewPublisher(), m_music->NewPublisher()})
        connect(b, &QToolButton::clicked, this, &TItemEditor::sbMusicaEditoreInsertClick);
    for (QToolButton *b : {m_general->NewSeries(), m_music->NewSeries()})
        connect(b, &QToolButton::clicked, this, &TItemEditor::sbMusicaCollanaInsertClick);
    for (QToolButton *b : {m_general->NewCategory(), m_music->NewCategory()})
        connect(b, &QToolButton::clicked, this, &TItemEditor::sbMusicaCategoriaInsertClick);
    connect(m_music->AcquireImage(), &QToolButton::clicked, this, [this] {
        if (OnAcquireImage)
            OnAcquireImage();
    });
    wireLookupClearing();
    if (!m_arc.OnLinkGridsEditability) {
        m_arc.OnLinkGridsEditability = [this](bool editing) { ApplyLinkGridsEditability(editing); };
        m_ownsGridHook = true;
    }
    ApplyCommerceMode(prefs().Commercio);
    m_arc.ApplyLinkEditability();
}

TItemEditor::~TItemEditor()
{
    if (m_ownsGridHook)
        m_arc.OnLinkGridsEditability = nullptr;
}

void TItemEditor::buildNavigators()
{
    const QStringList hints = NavigatorHints();
    m_dbnLibri1 = new TDBVerticalNavigator(this);
    m_dbnLibri1->setObjectName(QStringLiteral("dbnLibri1"));
    m_dbnLibri1->SetOrientation(vnOriz);
    m_dbnLibri1->SetDataSource(&m_arc.DSLibriBrowse);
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
    m_dbnLibri1->BeforeAction = [this](TDBVerticalNavigator &, NavButton b) { dbnLibri1BeforeAction(b); };
    m_dbnLibri2->BeforeAction = [this](TDBVerticalNavigator &, NavButton b) { dbnLibri2BeforeAction(b); };
    m_dbnLibri2->OnClick = [this](TDBVerticalNavigator &, NavButton b) { dbnLibri2Click(b); };
}

void TItemEditor::wireLookupClearing()
{
    std::vector<DBLookupComboBox *> boxes = m_book->ClearableLookups();
    for (DBLookupComboBox *b : {m_general->Publisher(), m_general->Series(), m_general->Category()})
        boxes.push_back(b);
    // The music tab's publisher keeps its value on a right click.
    for (DBLookupComboBox *b :
         {m_music->Category(), m_music->Support(), m_music->Format(), m_music->Audio(), m_music->Series()})
        boxes.push_back(b);
    for (DBLookupComboBox *b : boxes)
        connect(b, &DBLookupComboBox::clearRequested, this, [b] { ClearBoundField(b); });
}

QToolButton *TItemEditor::RepeatButton() const
{
    return m_repeat->Button();
}
QWidget *TItemEditor::ImagesPage() const
{
    return m_imagesTab;
}
DBGrid *TItemEditor::NormaleAuthorGrid() const
{
    return m_normaleAuthors->Grid();
}
DBGrid *TItemEditor::MusicaAuthorGrid() const
{
    return m_musicaAuthors->Grid();
}
DBGrid *TItemEditor::KeywordGrid() const
{
    return m_links->ItemKeywords();
}
DBGrid *TItemEditor::OtherLanguagesGrid() const
{
    return m_links->OtherLanguages();
}
DBGrid *TItemEditor::SubtitleLanguagesGrid() const
{
    return m_links->SubtitleLanguages();
}
bool TItemEditor::RepeatedInsertion() const
{
    return m_repeat->On();
}
void TItemEditor::SetRepeatedInsertion(bool on)
{
    m_repeat->SetOn(on);
}
bool TItemEditor::AutoAdvance() const
{
    return m_nextAfterPost->isChecked();
}

void TItemEditor::RefillFonts()
{
    m_comment->RefillFonts();
}

void TItemEditor::ApplyCommerceMode(bool on)
{
    const int at = m_pgLibro->indexOf(m_commerceTab);
    if (at >= 0)
        m_pgLibro->setTabVisible(at, on);
    // The state drop-downs follow the field's texts, which FillCodedLists renames.
}

void TItemEditor::ApplyLinkGridsEditability(bool editing)
{
    for (DBGrid *g : {NormaleAuthorGrid(), MusicaAuthorGrid(), KeywordGrid()})
        g->SetReadOnly(!editing);
    for (DBGrid *g : {OtherLanguagesGrid(), SubtitleLanguagesGrid()})
        g->setEnabled(editing);
}

void TItemEditor::ApplyPreferences()
{
    m_arc.ApplyAutoEdit(prefs().AutoEdit);
    m_arc.ApplyLinkEditability();
    ApplyCommerceMode(prefs().Commercio);
    m_normaleAuthors->RefreshRoles();
    m_musicaAuthors->RefreshRoles();
}

void TItemEditor::dbnLibri1BeforeAction(NavButton)
{
    m_cmd->BeforeBrowseMove();
}

void TItemEditor::dbnLibri2BeforeAction(NavButton button)
{
    if (button == NavButton::Insert || button == NavButton::Edit)
        m_cmd->BeforeInsertOrEdit();
    else if (button == NavButton::Cancel)
        m_cmd->BeforeCancel();
}

void TItemEditor::dbnLibri2Click(NavButton button)
{
    switch (button) {
    case NavButton::Post:
        if (AutoAdvance())
            m_cmd->AdvanceBrowse();
        break;
    case NavButton::Refresh:
        m_cmd->AfterRefresh();
        break;
    case NavButton::Insert:
        m_cmd->PrepareNewItem(m_repeat->On() ? &prefs().Ripeti : nullptr);
        focusKind();
        break;
    default:
        break;
    }
}

bool TItemEditor::musicShowing() const
{
    return m_pgInput->currentIndex() == 1;
}

void TItemEditor::focusKind()
{
    if (musicShowing())
        m_music->Kind()->setFocus();
    else
        m_general->Kind()->setFocus();
}

void TItemEditor::Duplicalibro1Click()
{
    m_cmd->DuplicateItem();
}

void TItemEditor::Suggerisci1Click()
{
    m_cmd->SuggestCode();
}

void TItemEditor::sbVendutoOggiClick()
{
    m_cmd->SetToday(QStringLiteral("VENDIDATA"));
}

void TItemEditor::sbCompratoOggiClick()
{
    m_cmd->SetToday(QStringLiteral("COMPRADATA"));
}

void TItemEditor::newLookupValue(int which)
{
    static const struct
    {
        TItemCommands::Lookup kind;
        const char *caption;
    } kinds[] = {{TItemCommands::Lookup::Editore, "Inserimento nuovo editore"},
                 {TItemCommands::Lookup::Collana, "Inserimento nuova collana"},
                 {TItemCommands::Lookup::Categoria, "Inserimento nuova categoria"}};
    const auto &k = kinds[which];
    const std::optional<QString> name =
        userDialogs().input(QString::fromUtf8(k.caption), QStringLiteral("Nome:"), QString());
    if (!name)
        return;
    m_cmd->NewLookupValue(k.kind, *name);
    DBLookupComboBox *music[] = {m_music->Publisher(), m_music->Series(), m_music->Category()};
    DBLookupComboBox *normal[] = {m_general->Publisher(), m_general->Series(), m_general->Category()};
    (musicShowing() ? music[which] : normal[which])->setFocus();
}

void TItemEditor::sbMusicaEditoreInsertClick()
{
    newLookupValue(0);
}

void TItemEditor::sbMusicaCollanaInsertClick()
{
    newLookupValue(1);
}

void TItemEditor::sbMusicaCategoriaInsertClick()
{
    newLookupValue(2);
}

void TItemEditor::SpeedButton11Click()
{
    const QUrl url = TItemCommands::FilmPageUrl(
        m_arc.TLibri.Active() ? m_arc.TLibri.FieldByName(QStringLiteral("IMDB")).AsVariant() : QVariant());
    if (!url.isEmpty() && OpenUrl)
        OpenUrl(url);
}
