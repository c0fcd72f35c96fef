/*
 * A page of statistics views. The radio buttons are built from
 * DiscountCommands::StatisticsCaptions, each with its caption index as id, over a read-only grid
 * GStat on DSStat that sorts in memory by title click. Choosing a view passes its index to
 * ChooseStatistics, and the first showing opens the checked view when TStat is closed and the
 * archive is connected. The "Genera Link" button is shown only for view 1. It writes
 * CategoriesPage of TStat to a file chosen by the user. The grid's popup offers "set filter" with
 * tag 7, passed on as setFilterRequested.
 */
#include "browse/StatisticsPage.h"

#include "browse/logic/DiscountCommands.h"
#include "catalogue/DataModule.h"
#include "core/Seams.h"
#include "widgets/DBGrid.h"
#include "widgets/GridHelpers.h"
#include "widgets/ToolButton.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

StatisticsPage::StatisticsPage(TArc &arc, QWidget *parent) : QWidget(parent), m_arc(arc)
{
    setObjectName(QStringLiteral("tsStatistiche"));
    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("rgStatTable"));
    rgStatTable = group;
    statChoice = new QButtonGroup(this);
    auto *choices = new QHBoxLayout(group);
    const QStringList captions = DiscountCommands::StatisticsCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        auto *r = new QRadioButton(captions.at(i), group);
        r->setObjectName(QStringLiteral("rgStatTable%1").arg(i));
        statChoice->addButton(r, i);
        choices->addWidget(r);
    }
    // View 0 starts checked, which needs StatisticsCaptions to be non-empty.
    statChoice->button(0)->setChecked(true);
    sbLinkCategorie =
        NamedToolButton(this, QStringLiteral("sbLinkCategorie"), QStringLiteral("Link"), QStringLiteral("Genera Link"));
    // Hidden until view 1 is chosen; rgStatTableClick toggles it.
    sbLinkCategorie->setVisible(false);

    GStat = new DBGrid(this);
    GStat->setObjectName(QStringLiteral("GStat"));
    GStat->SetDataSource(&arc.DSStat);
    GStat->SetReadOnly(true);
    GStat->SetTitleSort(true);
    GStat->SetSortMode(GridSorter::Mode::InMemory);

    auto *bar = new QHBoxLayout;
    bar->addWidget(group);
    bar->addWidget(sbLinkCategorie);
    bar->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(bar);
    layout->addWidget(GStat, 1);

    pmStat = GridPopup(GStat, this, QStringLiteral("pmStat"));
    AddSetFilterAction(pmStat, 7, [this](int tag) { emit setFilterRequested(tag); });

    connect(statChoice, &QButtonGroup::idClicked, this, &StatisticsPage::rgStatTableClick);
    connect(sbLinkCategorie, &QToolButton::clicked, this, &StatisticsPage::sbLinkCategorieClick);
}

int StatisticsPage::StatTable() const { return statChoice->checkedId(); }

void StatisticsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs after the base event and only while TStat is closed, so returning to the page does not
    // re-run the query.
    if (!m_arc.TStat.Active() && m_arc.Connected())
        DiscountCommands::ChooseStatistics(m_arc, StatTable());
}

void StatisticsPage::rgStatTableClick(int index)
{
    // The method is public and can be called with an index directly, so the matching radio button
    // is checked first to keep the group in step.
    if (statChoice->checkedId() != index)
        statChoice->button(index)->setChecked(true);
    DiscountCommands::ChooseStatistics(m_arc, index);
    // Only view 1 has a link page to generate.
    sbLinkCategorie->setVisible(index == 1);
}

void StatisticsPage::sbLinkCategorieClick()
{
    // The button is visible only for view 1, but the method is public, so the check is repeated
    // here.
    if (StatTable() != 1)
        return;
    const QString path = userDialogs().saveFile(
        QStringLiteral("Genera tabella"), QString(),
        QStringLiteral("File HTML (*.htm *.html);;File di testo (*.txt);;Tutti i file (*)"), QStringLiteral("html"));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return;
    try {
        // A false result (file not writable) gets an error box; an exception thrown while reading
        // the statistics is swallowed.
        if (!DiscountCommands::WriteLines(path, {DiscountCommands::CategoriesPage(m_arc.TStat)}))
            userDialogs().message(QStringLiteral("Genera tabella"), QStringLiteral("Impossibile scrivere ") + path,
                                  UserDialogs::Icon::Error, UserDialogs::Ok);
    } catch (const std::exception &) {
        // Reading the statistics failed; the page gives no message.
    }
}
