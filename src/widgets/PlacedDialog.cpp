/*
 * Restores the dialog's saved position, and its size unless that is turned off, at its first
 * non-spontaneous show. It saves them in done, but only once a placement has happened.
 */
#include "widgets/PlacedDialog.h"

#include "widgets/WindowPlacement.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

void PlacedDialog::showEvent(QShowEvent *e)
{
    // Spontaneous shows come from the window system; only the first show made by the program
    // restores the placement.
    if (!m_placed && !e->spontaneous()) {
        m_placed = true;
        RestoreWindowPosition(this, true);
        if (m_size)
            RestoreWindowSize(this, true);
    }
    QDialog::showEvent(e);
}

void PlacedDialog::done(int result)
{
    // Never shown, the window has no place of its own to keep.
    if (m_placed) {
        SaveWindowPosition(this);
        if (m_size)
            SaveWindowSize(this);
    }
    QDialog::done(result);
}

void PlacedDialog::layOutPanes(QWidget *left, QWidget *right, const QList<QWidget *> &leading,
                               const QList<QWidget *> &trailing)
{
    auto *panes = new QHBoxLayout;
    panes->addWidget(left, 1);
    panes->addWidget(right, 1);
    auto *buttons = new QHBoxLayout;
    for (QWidget *b : leading)
        buttons->addWidget(b);
    buttons->addStretch(1);
    for (QWidget *b : trailing)
        buttons->addWidget(b);
    // The vertical layout is installed on the dialog itself; the panes take all extra height, and
    // the stretch pushes the trailing buttons to the right.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(panes, 1);
    layout->addLayout(buttons);
}
