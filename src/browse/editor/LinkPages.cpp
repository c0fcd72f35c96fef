/*
 * Builds two pages for pgLibro from grid-and-navigator pairs. The keywords page has the full word
 * list, the item's words, and include/exclude buttons between them; the languages page has the
 * other-language and subtitle-language grids. LinkPages is a QObject parented to the owner widget,
 * not a widget itself. It filters focus events on the three item-side grids to refill their pick
 * lists from TParole or TLingue. Word changes go through ItemCommands: typing under "Parole
 * chiave" reaches SetTypedKeyword through a field hook that the destructor removes, and the
 * buttons call IncludeKeyword and ExcludeKeyword.
 */
#include "browse/editor/LinkPages.h"

#include "browse/logic/ItemCommands.h"
#include "catalogue/DataModule.h"
#include "widgets/DBGrid.h"
#include "widgets/GridHelpers.h"
#include "widgets/ToolButton.h"
#include "widgets/VerticalNavigator.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Every link navigator is horizontal and shows the shared hints. Only the name, the data source
// and the visible buttons differ.
TDBVerticalNavigator *navigator(QWidget *parent, const QString &name, DataSource *source, NavButtons buttons)
{
    auto *n = new TDBVerticalNavigator(parent);
    n->setObjectName(name);
    n->SetDataSource(source);
    n->SetVisibleButtons(buttons);
    n->SetOrientation(vnOriz);
    n->SetHints(NavigatorHints());
    n->SetShowHint(true);
    return n;
}

// Each grid shows exactly one bound column.
DBGrid *grid(QWidget *parent, const QString &name, DataSource *source, const DBGridColumn &column)
{
    auto *g = new DBGrid(parent);
    g->setObjectName(name);
    g->SetDataSource(source);
    g->SetColumns({column});
    return g;
}

// A titled grid with its navigator under it.
QWidget *box(QWidget *parent, const QString &title, DBGrid *g, TDBVerticalNavigator *nav)
{
    auto *w = new QWidget(parent);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(new QLabel(title, w));
    // The grid and navigator were created with the page as parent. Reparenting moves them into
    // this box before the layout places them.
    g->setParent(w);
    nav->setParent(w);
    v->addWidget(g, 1);
    v->addWidget(nav);
    return w;
}

} // namespace

LinkPages::LinkPages(TArc &arc, ItemCommands &commands, QWidget *owner)
    : QObject(owner), m_arc(arc), m_commands(commands)
{
    // The full word list gets every button. The item-side and language navigators only insert,
    // delete, post and cancel.
    const NavButtons all = AllNavButtons;
    const NavButtons insertDelete =
        navBit(NavButton::Insert) | navBit(NavButton::Delete) | navBit(NavButton::Post) | navBit(NavButton::Cancel);

    m_keywords = new QWidget(owner);
    m_keywords->setObjectName(QStringLiteral("tsParole"));
    m_parole = grid(m_keywords, QStringLiteral("gParole"), &arc.DSParole, DBGridColumn(QStringLiteral("PAROLA")));
    // The words are made and corrected here; a double-click adds the word to the item instead of editing it.
    m_parole->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_paroleLibri = grid(m_keywords, QStringLiteral("gParoleLibri"), &arc.DSParoleLibri,
                         DBGridColumn(QStringLiteral("cParola"), QStringLiteral("PAROLE CHIAVE")));
    QToolButton *include = NamedToolButton(m_keywords, QStringLiteral("sbParoleIncludi"), QStringLiteral(">"),
                                           QStringLiteral("Aggiungi la parola al libro"));
    QToolButton *exclude = NamedToolButton(m_keywords, QStringLiteral("sbParoleEscludi"), QStringLiteral("<"),
                                           QStringLiteral("Togli la parola dal libro"));
    auto *buttons = new QVBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(include);
    buttons->addWidget(exclude);
    buttons->addStretch(1);
    auto *kh = new QHBoxLayout(m_keywords);
    // A new word is typed straight into its row, under either list.
    const auto typedInRow = [](TDBVerticalNavigator *nav, DBGrid *grid) {
        // On Insert, BeforeAction gives the grid focus. OnClick then opens an editor on the
        // current cell if the grid has a valid current index.
        nav->BeforeAction = [grid](TDBVerticalNavigator &, NavButton b) {
            if (b == NavButton::Insert)
                grid->setFocus();
        };
        nav->OnClick = [grid](TDBVerticalNavigator &, NavButton b) {
            if (b == NavButton::Insert && grid->currentIndex().isValid())
                grid->edit(grid->currentIndex());
        };
    };
    TDBVerticalNavigator *wordsNavigator = navigator(m_keywords, QStringLiteral("dbnParole"), &arc.DSParole, all);
    typedInRow(wordsNavigator, m_parole);
    kh->addWidget(box(m_keywords, QStringLiteral("Parole disponibili"), m_parole, wordsNavigator), 1);
    kh->addLayout(buttons);
    TDBVerticalNavigator *itemNavigator =
        navigator(m_keywords, QStringLiteral("dbnParoleLibri"), &arc.DSParoleLibri, insertDelete);
    typedInRow(itemNavigator, m_paroleLibri);
    kh->addWidget(box(m_keywords, QStringLiteral("Parole chiave"), m_paroleLibri, itemNavigator), 1);
    // A word typed under "Parole chiave" is found in the list, or made there, and given to the item.
    m_arc.TParoleLibri.FieldByName(QStringLiteral("cParola")).OnSetText = [this](Field &, const QString &text) {
        m_commands.SetTypedKeyword(text);
    };
    connect(include, &QToolButton::clicked, this, &LinkPages::sbParoleIncludiClick);
    connect(exclude, &QToolButton::clicked, this, &LinkPages::sbParoleEscludiClick);
    connect(m_parole, &QAbstractItemView::doubleClicked, this, &LinkPages::gParoleDblClick);

    m_languages = new QWidget(owner);
    m_languages->setObjectName(QStringLiteral("tsLingue"));
    m_lingueEx = grid(m_languages, QStringLiteral("gLingueEx"), &arc.DSLingueEX,
                      DBGridColumn(QStringLiteral("cLingua"), QStringLiteral("Lingua")));
    m_lingueSubt = grid(m_languages, QStringLiteral("gLingueSubt"), &arc.DSLingueSubt,
                        DBGridColumn(QStringLiteral("cLingua"), QStringLiteral("Lingua")));
    auto *lh = new QHBoxLayout(m_languages);
    lh->addWidget(box(m_languages, QStringLiteral("Altre lingue"), m_lingueEx,
                      navigator(m_languages, QStringLiteral("dbnLingueEx"), &arc.DSLingueEX, insertDelete)));
    lh->addWidget(box(m_languages, QStringLiteral("Lingue sottotitoli"), m_lingueSubt,
                      navigator(m_languages, QStringLiteral("dbnLingueSubt"), &arc.DSLingueSubt, insertDelete)));
    // Only the item-side grids are filtered. The full word list, gParole, gets no pick list.
    for (DBGrid *g : {m_paroleLibri, m_lingueEx, m_lingueSubt})
        g->installEventFilter(this);
}

LinkPages::~LinkPages()
{
    m_arc.TParoleLibri.FieldByName(QStringLiteral("cParola")).OnSetText = nullptr;
}

bool LinkPages::eventFilter(QObject *watched, QEvent *event)
{
    // The cells drop down the words or languages to choose from, as they are now.
    if (event->type() == QEvent::FocusIn) {
        // Any watched grid other than m_paroleLibri is a language grid, so its choices come from
        // TLingue's NOME field.
        const bool words = watched == m_paroleLibri;
        DataSet &list = words ? static_cast<DataSet &>(m_arc.TParole) : static_cast<DataSet &>(m_arc.TLingue);
        const QString field = words ? QStringLiteral("PAROLA") : QStringLiteral("NOME");
        if (list.Active()) {
            // FetchAll runs first, so FetchedCount covers the whole table. Records are numbered
            // from 1, hence r starts at 1 and includes FetchedCount.
            list.FetchAll();
            QStringList names;
            for (int r = 1; r <= list.FetchedCount(); ++r)
                list.WithRecord(r, [&] { names << list.FieldByName(field).AsString(); });
            // Column 0 is each grid's only column. If the list is not active, the grid keeps
            // whatever pick list it had before.
            static_cast<DBGrid *>(watched)->SetColumnPickList(0, names);
        }
    }
    // The event is always passed on, so the grid still takes focus normally.
    return QObject::eventFilter(watched, event);
}

void LinkPages::gParoleDblClick()
{
    // A double-click on a word does the same as the ">" button.
    sbParoleIncludiClick();
}

void LinkPages::sbParoleIncludiClick()
{
    // A word just typed is stored before the item takes it (a failure is reported by the caller's error box).
    SqlTable &words = m_arc.TParole;
    // Only an active table in Insert or Edit is posted; in Browse state the include goes straight
    // on.
    if (words.Active() && (words.State() == DataSetState::Insert || words.State() == DataSetState::Edit))
        words.Post();
    m_commands.IncludeKeyword();
}

void LinkPages::sbParoleEscludiClick()
{
    // Removes the item's current keyword through ItemCommands, with no posting step before it.
    m_commands.ExcludeKeyword();
}
