#pragma once
// "Completa dai dati in rete": the empty fields of many items filled from
// their ISBN, with a progress bar and "Interrompi", and a summary of found,
// not found and failed at the end. What was filled before "Interrompi" is kept.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class TArc;

class LookupFillWindow : public QDialog
{
    Q_OBJECT
public:
    explicit LookupFillWindow(QWidget *parent = nullptr);

    // Fills ITEMS with the sources of the settings, showing the window over
    // PARENT while it runs; the summary goes through the program's dialogs.
    static void Run(TArc &arc, const QList<int> &items, QWidget *parent);

    QProgressBar *ProgressBar() const { return m_progress; }
    QPushButton *StopButton() const { return m_stop; }

    // Esc and the window's close box stop the run as "Interrompi" does.
    void reject() override;

private:
    QProgressBar *m_progress;
    QLabel *m_label;
    QPushButton *m_stop;
    bool m_stopped = false;
};
