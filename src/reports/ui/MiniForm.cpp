#include "reports/ui/MiniForm.h"

#include <QApplication>
#include <QEvent>

TMiniForm::TMiniForm(QWidget *parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
}

void TMiniForm::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized))
        return;
    // The whole program goes down with this window, not this window alone.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && !(w->windowState() & Qt::WindowMinimized))
            w->showMinimized();
}
