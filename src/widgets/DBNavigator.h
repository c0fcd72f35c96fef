#pragma once
// The standard data navigator: the ten buttons in a row.
#include "Naviga.h"

class DBNavigator : public TDBVerticalNavigator
{
    Q_OBJECT
public:
    explicit DBNavigator(QWidget *parent = nullptr);
};
