/*
 * One page class serves authors, publishers and series; Kind chooses the object names, the data
 * source and the table. The grid shows a read-only ID column, then NOME and LINK, with a wildcard
 * filter row and title sorting. Only the authors page gets a Wikipedia button. The popup actions
 * carry int(kind) as their tag, and the filter, clear-filter and merge actions only emit signals
 * with it. "Apri pagina" opens the URL built from the current row's LINK.
 */
#include "browse/LookupPage.h"

#include "browse/logic/WebLinks.h"
#include "catalogue/DataModule.h"
#include "core/UrlOpener.h"
#include "widgets/DBGrid.h"
#include "widgets/GridHelpers.h"
#include "widgets/DBNavigator.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct KindNames
{
    const char *page, *grid, *navigator, *popup;
};

KindNames namesOf(LookupPage::Kind kind)
{
    // Series, and any value outside the three cases, gets the series names.
    switch (kind) {
    case LookupPage::Authors:
        return {"tsAutori", "GAutori", "DBNavigator3", "pmAutori"};
    case LookupPage::Publishers:
        return {"tsEditori", "GEditori", "DBNavigator2", "pmEditori"};
    case LookupPage::Series:
        break;
    }
    return {"tsCollane", "GCollane", "DBNavigator1", "pmCollane"};
}

} // namespace

LookupPage::LookupPage(TArc &arc, Kind kind, QWidget *parent) : QWidget(parent), m_arc(arc), m_kind(kind)
{
    const KindNames n = namesOf(kind);
    setObjectName(QString::fromLatin1(n.page));
    // This makes the same choice as table() does, so the grid and the handlers work on the same
    // data.
    DataSource *source = kind == Authors ? &arc.DSAutori : kind == Publishers ? &arc.DSEditori : &arc.DSCollane;

    grid = new DBGrid(this);
    grid->setObjectName(QString::fromLatin1(n.grid));
    grid->SetDataSource(source);
    DBGridColumn id(QStringLiteral("ID"), QStringLiteral("ID"), 48);
    id.ReadOnly = true;
    grid->SetColumns({id, DBGridColumn(QStringLiteral("NOME"), QStringLiteral("NOME"), 400),
                      DBGridColumn(QStringLiteral("LINK"), QStringLiteral("LINK"), 480)});
    grid->SetShowFilterRow(true);
    grid->SetFilterWildcards(true);
    grid->SetTitleSort(true);
    grid->SetSortMode(GridSorter::Mode::InMemory);

    navigator = new DBNavigator(this);
    navigator->setObjectName(QString::fromLatin1(n.navigator));
    navigator->SetDataSource(source);
    // The navigator is fixed at the size it has at this point, so the layout does not stretch it.
    navigator->setFixedSize(navigator->size());
    // Before each navigator action the button is passed on; for Insert the grid takes the focus.
    navigator->BeforeAction = [this](TDBVerticalNavigator &, NavButton b) { NavigatorBeforeAction(b); };

    auto *bar = new QHBoxLayout;
    bar->addWidget(navigator);
    sbStampa = new QToolButton(this);
    // The grid name minus its first letter is appended: "GAutori" gives "sbStampaAutori".
    sbStampa->setObjectName(QStringLiteral("sbStampa") + QString::fromLatin1(n.grid).mid(1));
    sbStampa->setText(QStringLiteral("Stampa"));
    sbStampa->setToolTip(QStringLiteral("Stampa"));
    bar->addWidget(sbStampa);
    if (kind == Authors) {
        sbWikipedia = new QToolButton(this);
        sbWikipedia->setObjectName(QStringLiteral("sbWikipedia"));
        sbWikipedia->setText(QStringLiteral("Wikipedia"));
        sbWikipedia->setToolTip(QStringLiteral("Cerca su Wikipedia (IT)"));
        connect(sbWikipedia, &QToolButton::clicked, this, &LookupPage::sbWikipediaClick);
        bar->addWidget(sbWikipedia);
    }
    bar->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(bar);
    layout->addWidget(grid, 1);

    popup = GridPopup(grid, this, QString::fromLatin1(n.popup));
    // Every popup signal carries this tag, so one receiver can tell which page asked.
    const int tag = int(kind);
    // The handler ignores the tag and works on this page's own table.
    AddTaggedAction(popup, QStringLiteral("&Apri pagina..."), tag, [this](int) { Apripagina1Click(); });
    AddSetFilterAction(popup, tag, [this](int t) { emit setFilterRequested(t); });
    AddTaggedAction(popup, QStringLiteral("&Togli filtro"), tag, [this](int t) { emit clearFilterRequested(t); });
    QAction *merge = popup->addAction(QStringLiteral("&Merge..."));
    // For example "pmAutoriMerge".
    merge->setObjectName(QString::fromLatin1(n.popup) + QStringLiteral("Merge"));
    connect(merge, &QAction::triggered, this, [this, tag] { emit mergeRequested(tag); });
}

DataSet &LookupPage::table() const
{
    switch (m_kind) {
    case Authors:
        return m_arc.TAutori;
    case Publishers:
        return m_arc.TEditori;
    case Series:
        break;
    }
    // Same fallback as in namesOf.
    return m_arc.TCollane;
}

void LookupPage::Apripagina1Click()
{
    DataSet &t = table();
    if (!t.Active() || t.IsEmpty())
        return;
    // When EntryUrl returns an empty text, nothing is opened.
    const QString url = WebLinks::EntryUrl(t.FieldByName(QStringLiteral("LINK")).AsString());
    if (!url.isEmpty())
        urlOpener().open(url);
}

void LookupPage::sbWikipediaClick()
{
    DataSet &t = m_arc.TAutori;
    if (!t.Active() || t.IsEmpty())
        return;
    // This always reads TAutori; the button exists only on the authors page.
    urlOpener().open(WebLinks::WikipediaUrl(t.FieldByName(QStringLiteral("NOME")).AsString()));
}

void LookupPage::NavigatorBeforeAction(NavButton button)
{
    if (button == NavButton::Insert)
        grid->setFocus();
}
