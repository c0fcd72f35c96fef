#pragma once
// The discounts page tsSconti (commerce mode): the publisher and series
// discounts in GSconti with its filter row, title sorting and navigator;
// "Ricalcola", "Esporta elenco" and "Genera Link".
#include <QWidget>

#include <functional>

class DBGrid;
class DBNavigator;
class QMenu;
class QToolButton;
class TArc;

class DiscountsPage : public QWidget
{
    Q_OBJECT
public:
    explicit DiscountsPage(TArc &arc, QWidget *parent = nullptr);

    // Leaving the page: the discounts and the browse rows are read again, so
    // that the editor shows the discounts just edited.
    void Leave();
    void sbScontiRefreshClick();
    void sbScontiHTMLClick();
    void sbScontiEsportaClick();
    // The item's discount row, then this page (also when none matches).
    void eScontoDblClick();

    // "Esporta elenco" writes through the spreadsheet export, which the main window provides.
    std::function<void()> OnExport;

    DBGrid *GSconti = nullptr;
    DBNavigator *nvSconti = nullptr;
    QToolButton *sbScontiRefresh = nullptr;
    QToolButton *sbScontiEsporta = nullptr;
    QToolButton *sbScontiHTML = nullptr;
    QMenu *pmSconti = nullptr;

signals:
    // "&Imposta filtro" (tag 11).
    void setFilterRequested(int tag);
    void showRequested();

private:
    TArc &m_arc;
};
