#pragma once
// The window "Sincronizzazione remota": the operation and item kinds to
// publish, the log and the two bars; the work itself is SyncEngine's.
#include "core/Seams.h"
#include "sync/engine/SyncEngine.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TArc;

class TFSync : public QDialog, public LogSink, public EventPump
{
    Q_OBJECT
public:
    TFSync(TArc &arc, QWidget *parent = nullptr);
    ~TFSync() override;

    SyncEngine &Engine() { return *m_engine; }

    // The window's routines.
    void ApplyOperation();
    bool BuildKindFilter();
    void EnableCommands(bool on);
    void SaveLog();

    // LogSink: whole lines into the memo. EventPump: window messages.
    void log(const QString &text) override;
    void pump() override;

    QComboBox *cbOperazione;
    QListWidget *cbTipi;
    QLabel *lSingle;
    QLineEdit *eSingle;
    QCheckBox *cbDebug;
    QPushButton *bSync, *bAbort, *bSave, *bTest, *bCheck;
    QPlainTextEdit *Memo;
    QProgressBar *ProgressBar1, *ProgressBar2;
    QLabel *stFTP, *stStatus;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bSyncClick();
    void bTestClick();
    void bCheckClick();
    void connectFtpNotifications();

    class Bar;
    std::unique_ptr<Bar> m_bar1, m_bar2;
    std::unique_ptr<SyncEngine> m_engine;
};

// "Sync..." on the preferences page: commit, suppress the change marks and
// freeze the item table while the window is open, then open the catalogue again.
void OpenSyncWindow(TArc &arc, QWidget *parent);
