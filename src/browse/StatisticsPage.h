#pragma once
// The statistics page tsStatistiche: one of five statistics views chosen by
// rgStatTable in the read-only grid GStat; "Genera Link" for "Categorie".
#include <QWidget>

class DBGrid;
class QButtonGroup;
class QMenu;
class QToolButton;
class TArc;

class StatisticsPage : public QWidget
{
    Q_OBJECT
public:
    explicit StatisticsPage(TArc &arc, QWidget *parent = nullptr);

    int StatTable() const;
    void rgStatTableClick(int index);
    void sbLinkCategorieClick();

    DBGrid *GStat = nullptr;
    QWidget *rgStatTable = nullptr;
    QButtonGroup *statChoice = nullptr;
    QToolButton *sbLinkCategorie = nullptr;
    QMenu *pmStat = nullptr;

signals:
    // "&Imposta filtro" (tag 7).
    void setFilterRequested(int tag);

protected:
    // The chosen view opens when the page is first shown.
    void showEvent(QShowEvent *event) override;

private:
    TArc &m_arc;
};
