#pragma once
// The discounts page tsSconti: the publisher and series discounts in GSconti,
// with the filter row; shown in commerce mode only.
#include <QWidget>

class DBGrid;
class TArc;

class DiscountsPage : public QWidget
{
    Q_OBJECT
public:
    explicit DiscountsPage(TArc &arc, QWidget *parent = nullptr);

    // Leaving the page: the discounts and the browse rows are read again, so
    // that the editor shows the discounts just edited.
    void Leave();

    DBGrid *GSconti = nullptr;

private:
    TArc &m_arc;
};
