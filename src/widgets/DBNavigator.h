#pragma once
// The standard data navigator: the ten buttons in a row.
#include "widgets/VerticalNavigator.h"

class DBNavigator : public TDBVerticalNavigator
{
    Q_OBJECT
public:
    explicit DBNavigator(QWidget *parent = nullptr);
};
