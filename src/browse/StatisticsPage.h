#pragma once
// The statistics page tsStatistiche: the read-only grid GStat over the
// statistics data set.
#include <QWidget>

class DBGrid;
class TArc;

class StatisticsPage : public QWidget
{
    Q_OBJECT
public:
    explicit StatisticsPage(TArc &arc, QWidget *parent = nullptr);

    DBGrid *GStat = nullptr;
};
