/*
 * Builds the repeated-insertion button and its popup menu, and keeps both check marks showing one
 * flag, m_on. A click on the button only opens the menu. The menu's first entry flips the flag
 * through SetOn. The second entry opens the values window, which is built on first use and kept
 * for later openings.
 */
#include "browse/editor/RepeatMode.h"

#include "browse/editor/RepeatWindow.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

RepeatMode::RepeatMode(TArc &arc, QWidget *owner) : QObject(owner), m_arc(arc), m_owner(owner)
{
    m_button = new QToolButton(owner);
    m_button->setObjectName(QStringLiteral("sbRipeti"));
    m_button->setText(QStringLiteral("Ripeti"));
    m_button->setToolTip(QStringLiteral("Inserimenti ripetuti"));
    m_button->setCheckable(true);
    m_menu = new QMenu(owner);
    m_menu->setObjectName(QStringLiteral("pmRipeti"));
    m_modeAction = m_menu->addAction(QStringLiteral("Inserimenti &ripetuti"));
    m_modeAction->setObjectName(QStringLiteral("Inserimentiripetuti1"));
    m_modeAction->setCheckable(true);
    QAction *values = m_menu->addAction(QStringLiteral("Imposta &valori"));
    values->setObjectName(QStringLiteral("Impostavalori1"));
    connect(m_button, &QToolButton::clicked, this, &RepeatMode::sbRipetiClick);
    connect(m_modeAction, &QAction::triggered, this, &RepeatMode::Inserimentiripetuti1Click);
    connect(values, &QAction::triggered, this, &RepeatMode::Impostavalori1Click);
}

void RepeatMode::SetOn(bool on)
{
    m_on = on;
    showMode();
}

void RepeatMode::showMode()
{
    m_modeAction->setChecked(m_on);
    m_button->setChecked(m_on);
}

TFRipeti &RepeatMode::Window()
{
    // The window's parent is the owner's top-level window, or none when there is no owner; later
    // calls return the same window.
    if (!m_window)
        m_window = new TFRipeti(m_arc, m_owner ? m_owner->window() : nullptr);
    return *m_window;
}

void RepeatMode::sbRipetiClick()
{
    // The click toggled the button; only the mode decides how it shows.
    showMode();
    // exec blocks until the menu closes; the second showMode then shows any change the menu's
    // entries made.
    m_menu->exec(m_button->mapToGlobal(m_button->rect().center()));
    showMode();
}

void RepeatMode::Inserimentiripetuti1Click()
{
    SetOn(!m_on);
}

void RepeatMode::Impostavalori1Click()
{
    Window().exec();
    showMode();
}
