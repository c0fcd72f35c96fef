#include "browse/StatisticsPage.h"

#include "catalogue/DataModule.h"
#include "widgets/DBGrid.h"

#include <QVBoxLayout>

StatisticsPage::StatisticsPage(TArc &arc, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsStatistiche"));
    GStat = new DBGrid(this);
    GStat->setObjectName(QStringLiteral("GStat"));
    GStat->SetDataSource(&arc.DSStat);
    GStat->SetReadOnly(true);
    GStat->SetTitleSort(true);
    GStat->SetSortMode(GridSorter::Mode::InMemory);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(GStat);
}
