#pragma once
// TFDiag: the progress and diagnostics window long maintenance work writes to,
// and the user reads, copies or saves afterwards.
#include "core/Seams.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

class TFDiag : public QDialog, public LogSink, public ProgressSink
{
    Q_OBJECT

public:
    explicit TFDiag(QWidget *parent = nullptr);

    // LogSink, ProgressSink
    void log(const QString &text) override;
    void step() override;

    // The log as lines (what "&Memorizza log" saves).
    const QStringList &lines() const { return m_lines; }
    void setButtonsEnabled(bool on);
    // While one long piece of work runs: a moving bar and the seconds it has taken.
    void setWorking(bool on);

    void bChiudiClick();
    void bSaveClick();
    void bCopiaClick();

    void setVisible(bool visible) override;

    QProgressBar *ProgressBar;
    QPlainTextEdit *Memo;
    QPushButton *bChiudi;
    QPushButton *bSave;
    QPushButton *bCopia;
    QLabel *lTempo;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showElapsed();

    QStringList m_lines;
    QTimer *m_tick;
    QElapsedTimer m_elapsed;
    int m_stepValue = 0;
};
