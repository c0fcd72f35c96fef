#include "browse/DiscountsPage.h"

#include "catalogue/DataModule.h"
#include "widgets/DBGrid.h"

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
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(GSconti);
}

void DiscountsPage::Leave()
{
    try {
        if (m_arc.TSconti.Active())
            m_arc.TSconti.Refresh();
        if (m_arc.TLibri.Active())
            m_arc.TLibri.Refresh();
    } catch (const std::exception &) {
        // Changing page must not fail: the rows are read again at the next refresh.
    }
}
