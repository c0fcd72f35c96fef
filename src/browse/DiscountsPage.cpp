/*
 * Builds the discounts page: a DBGrid and a DBNavigator on DSSconti, plus three tool buttons. The
 * grid has a wildcard filter row and sorts when a title is clicked. "Ricalcola" runs
 * DiscountCommands::Recount under a wait cursor and shows any failure text. "Esporta" only
 * forwards to the OnExport callback. "Genera Link" writes a link table built from QSconti to a
 * file the user picks. Leave reads TSconti and TLibri again, and eScontoDblClick locates the item
 * discount before emitting showRequested.
 */
#include "browse/DiscountsPage.h"

#include "browse/logic/DiscountCommands.h"
#include "catalogue/DataModule.h"
#include "core/Config.h"
#include "core/Seams.h"
#include "widgets/DBGrid.h"
#include "widgets/DBNavigator.h"
#include "widgets/GridHelpers.h"
#include "widgets/ToolButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

DiscountsPage::DiscountsPage(TArc &arc, QWidget *parent) : QWidget(parent), m_arc(arc)
{
    setObjectName(QStringLiteral("tsSconti"));
    GSconti = new DBGrid(this);
    GSconti->setObjectName(QStringLiteral("GSconti"));
    GSconti->SetDataSource(&m_arc.DSSconti);
    GSconti->SetShowFilterRow(true);
    GSconti->SetFilterWildcards(true);
    GSconti->SetTitleSort(true);
    GSconti->SetSortMode(GridSorter::Mode::InMemory);
    // The pair's keys stay out of sight: names, count and the discount to edit.
    GSconti->SetColumns({DBGridColumn(QStringLiteral("CEDITORE"), QStringLiteral("EDITORE")),
                         DBGridColumn(QStringLiteral("CCOLLANA"), QStringLiteral("COLLANA")),
                         DBGridColumn(QStringLiteral("NUMLIBRI"), QStringLiteral("NUM LIBRI")),
                         DBGridColumn(QStringLiteral("SCONTO"), QStringLiteral("SCONTO"))});

    nvSconti = new DBNavigator(this);
    nvSconti->setObjectName(QStringLiteral("nvSconti"));
    nvSconti->SetDataSource(&m_arc.DSSconti);
    // The navigator has no insert or delete buttons, so rows can only be moved through, edited,
    // posted, cancelled or refreshed from here.
    nvSconti->SetVisibleButtons(navBit(NavButton::First) | navBit(NavButton::Prior) | navBit(NavButton::Next) |
                                navBit(NavButton::Last) | navBit(NavButton::Edit) | navBit(NavButton::Post) |
                                navBit(NavButton::Cancel) | navBit(NavButton::Refresh));
    sbScontiRefresh = NamedToolButton(this, QStringLiteral("sbScontiRefresh"), QStringLiteral("Ricalcola"),
                                      QStringLiteral("Ricalcola"));
    sbScontiEsporta = NamedToolButton(this, QStringLiteral("sbScontiEsporta"), QStringLiteral("Esporta"),
                                      QStringLiteral("Esporta elenco"));
    sbScontiHTML =
        NamedToolButton(this, QStringLiteral("sbScontiHTML"), QStringLiteral("Link"), QStringLiteral("Genera Link"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(nvSconti);
    bar->addWidget(sbScontiRefresh);
    bar->addWidget(sbScontiEsporta);
    bar->addWidget(sbScontiHTML);
    bar->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(bar);
    layout->addWidget(GSconti, 1);

    pmSconti = GridPopup(GSconti, this, QStringLiteral("pmSconti"));
    // The filter action carries tag 11, which is passed unchanged in setFilterRequested.
    AddSetFilterAction(pmSconti, 11, [this](int tag) { emit setFilterRequested(tag); });

    connect(sbScontiRefresh, &QToolButton::clicked, this, &DiscountsPage::sbScontiRefreshClick);
    connect(sbScontiEsporta, &QToolButton::clicked, this, &DiscountsPage::sbScontiEsportaClick);
    connect(sbScontiHTML, &QToolButton::clicked, this, &DiscountsPage::sbScontiHTMLClick);
}

void DiscountsPage::Leave()
{
    try {
        // Only tables that are open are refreshed. Any exception from either refresh is swallowed,
        // so the second refresh is skipped when the first one fails.
        if (m_arc.TSconti.Active())
            m_arc.TSconti.Refresh();
        if (m_arc.TLibri.Active())
            m_arc.TLibri.Refresh();
    } catch (const std::exception &) {
        // Changing page must not fail: the rows are read again at the next refresh.
    }
}

void DiscountsPage::sbScontiRefreshClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // An empty returned text means the recount succeeded. The cursor is restored before any error
    // message, so the dialog does not show the wait cursor.
    const QString failure = DiscountCommands::Recount(m_arc);
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty())
        userDialogs().message(QStringLiteral("Ricalcola"), failure, UserDialogs::Icon::Error, UserDialogs::Ok);
}

void DiscountsPage::sbScontiEsportaClick()
{
    // With no OnExport set, the button does nothing.
    if (OnExport)
        OnExport();
}

void DiscountsPage::sbScontiHTMLClick()
{
    const QString path = userDialogs().saveFile(
        QStringLiteral("Genera tabella"), QString(),
        QStringLiteral("File HTML (*.htm *.html);;File di testo (*.txt);;Tutti i file (*)"), QStringLiteral("html"));
    // A cancelled dialog returns an empty path, and nothing is written.
    if (path.isEmpty())
        return;
    try {
        const Preferences &p = prefs();
        // LinkTable reads QSconti and moves its current row; the separate block below puts the
        // grid back on the first row.
        const QStringList lines = DiscountCommands::LinkTable(m_arc.QSconti, p.URLSito, p.Catalogo, p.CleanURLs);
        // Only a failed write gets a message. A failure while reading is caught silently below.
        if (!DiscountCommands::WriteLines(path, lines))
            userDialogs().message(QStringLiteral("Genera tabella"), QStringLiteral("Impossibile scrivere ") + path,
                                  UserDialogs::Icon::Error, UserDialogs::Ok);
    } catch (const std::exception &) {
        // Reading the discounts failed: the file holds what was written (the page gives no message).
    }
    try {
        // This runs in its own try, so the grid is repositioned even after a failed export, and a
        // failure here is ignored.
        m_arc.QSconti.First();
    } catch (const std::exception &) {
        // Only the grid's position.
    }
}

void DiscountsPage::eScontoDblClick()
{
    // showRequested is emitted only after the locate call returns.
    DiscountCommands::LocateItemDiscount(m_arc);
    emit showRequested();
}
