#include "widgets/PlacedDialog.h"

#include "widgets/WindowPlacement.h"

#include <QShowEvent>

void PlacedDialog::showEvent(QShowEvent *e)
{
    if (!m_placed && !e->spontaneous()) {
        m_placed = true;
        RestoreWindowPosition(this, true);
        RestoreWindowSize(this, true);
    }
    QDialog::showEvent(e);
}

void PlacedDialog::done(int result)
{
    SaveWindowPosition(this);
    SaveWindowSize(this);
    QDialog::done(result);
}
