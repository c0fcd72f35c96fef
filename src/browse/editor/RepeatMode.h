#pragma once
// Repeated insertion on the command bar: the button sbRipeti with its popup
// pmRipeti (the mode and "Imposta &valori"), pressed while the mode is on.
// The mode is off at every start; only the values are stored.
#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QToolButton;
class QWidget;
class TArc;
class TFRipeti;

class RepeatMode : public QObject
{
    Q_OBJECT
public:
    RepeatMode(TArc &arc, QWidget *owner);

    bool On() const { return m_on; }
    void SetOn(bool on);
    QToolButton *Button() const { return m_button; }
    QMenu *Menu() const { return m_menu; }
    // The values window, created on first use.
    TFRipeti &Window();

    void sbRipetiClick();
    void Inserimentiripetuti1Click();
    void Impostavalori1Click();

private:
    void showMode();

    TArc &m_arc;
    QWidget *m_owner;
    QToolButton *m_button;
    QMenu *m_menu;
    QAction *m_modeAction;
    TFRipeti *m_window = nullptr;
    bool m_on = false;
};
