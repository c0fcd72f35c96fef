/*
 * Sets the navigator to vnOriz orientation and a 240 by 25 size.
 */
#include "widgets/DBNavigator.h"

DBNavigator::DBNavigator(QWidget *parent) : TDBVerticalNavigator(parent)
{
    SetOrientation(vnOriz);
    resize(240, 25);
}
