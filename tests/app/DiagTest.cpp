/*
 * Checks the diagnostic log, which is driven by the global DiagBegin, DiagLog, DiagStep, DiagEnd
 * and DiagFree calls. Those calls reach a DiagWindowSink that shows a TFDiag window, and
 * HeadlessDiag is held to the same line rules without a window. The fixture installs the sink and
 * scripted dialogs in SetUp and removes them in TearDown. DiagEnd shows the window modally and
 * does not return until it is closed, so tests act on it from a zero-delay timer queued before the
 * call. Further cases cover saving the log to the program folder, copying it to the clipboard,
 * storing the window's geometry, and a schema upgrade whose statement runs off the GUI thread
 * while the window keeps painting.
 */
#include "app/DiagWindowSink.h"
#include "app/ProgressWindow.h"
#include "catalogue/SchemaUpgrade.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"
#include "core/AppPaths.h"
#include "core/Config.h"
#include "core/Diag.h"
#include "core/HeadlessDiag.h"
#include "core/IniFile.h"
#include "support/ScriptedDialogs.h"
#include "support/SettingsFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QLabel>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <atomic>

#include <functional>

namespace {
class DiagTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        setDiagSink(&sink);
        setUserDialogs(&dialogs);
    }
    void TearDown() override
    {
        // Destroys this test's window, so the next test starts with none.
        sink.free();
        setDiagSink(nullptr);
        setUserDialogs(nullptr);
        SettingsFixture::TearDown();
    }
    // Runs DiagEnd; WHILE_SHOWN acts on the modal window, then it is closed.
    void endWith(const std::function<void(TFDiag *)> &whileShown)
    {
        // DiagEnd does not return until the window is closed, so this timer is queued before it.
        // Its zero delay fires inside the modal loop DiagEnd runs. Clicking Close is what lets
        // DiagEnd return.
        QTimer::singleShot(0, [&] {
            TFDiag *w = sink.window();
            EXPECT_TRUE(w->isModal() && w->isVisible());
            whileShown(w);
            w->bChiudi->click();
        });
        DiagEnd();
    }
    // Saved logs land in this folder, which serves as the program folder.
    QStringList logFiles() const { return QDir(dir.path()).entryList({QStringLiteral("*.log")}, QDir::Files); }

    DiagWindowSink sink;
    ScriptedDialogs dialogs;
};

// Before any DiagBegin, logging and steps are dropped and no window is made; DiagEnd and DiagFree
// then do nothing.
TEST_F(DiagTest, NothingHappensBeforeBegin)
{
    DiagLog(QStringLiteral("perso"));
    DiagStep();
    EXPECT_FALSE(sink.exists());
    EXPECT_EQ(sink.window(), nullptr);
    DiagEnd();
    DiagFree();
    EXPECT_EQ(sink.window(), nullptr);
}

// DiagBegin shows a non-modal window with its buttons disabled and a wait cursor. A second
// DiagBegin reuses the same window, resets the bar, and adds a " " line before the new run's
// lines.
TEST_F(DiagTest, BeginShowsABusyWindowAndASecondRunFollowsABlankLine)
{
    DiagBegin();
    TFDiag *w = sink.window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Diagnostica"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_FALSE(w->bChiudi->isEnabled() || w->bSave->isEnabled() || w->bCopia->isEnabled());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    DiagLog(QStringLiteral("Aggiornamento database:"));
    DiagStep();
    DiagStep();
    // Two steps move the bar from 0 to 2.
    EXPECT_EQ(w->ProgressBar->value(), 2);
    DiagBegin();
    EXPECT_EQ(sink.window(), w) << "the window and its log are reused";
    EXPECT_EQ(w->ProgressBar->value(), 0);
    // Both "\r\n" and "\n" split lines, so this text gives three lines, not two.
    DiagLog(QStringLiteral("riga 1\r\nriga 2\nriga 3"));
    EXPECT_EQ(w->lines(), QStringList({"Aggiornamento database:", " ", "riga 1", "riga 2", "riga 3"}));
    EXPECT_EQ(w->Memo->toPlainText(), w->lines().join('\n'));

    endWith([](TFDiag *shown) {
        EXPECT_TRUE(shown->bChiudi->isEnabled() && shown->bSave->isEnabled() && shown->bCopia->isEnabled());
        EXPECT_TRUE(shown->ProgressBar->isHidden());
    });
    // The wait cursor is pushed only once across the two begins, so one DiagEnd removes it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "two begins, one busy state";
    EXPECT_FALSE(w->isVisible());

    DiagFree();
    EXPECT_EQ(sink.window(), nullptr);
    DiagBegin();
    // DiagFree drops the log, so the next run gets no separator line.
    EXPECT_TRUE(sink.window()->lines().isEmpty()) << "freed: the log starts over without a separator";
}

// Save writes the log to a file named from the clock and ends every line with a newline. Save is
// then disabled for the rest of that showing. Copy puts the text on the clipboard without the
// final newline.
TEST_F(DiagTest, LogIsSavedOncePerShowingAndCopied)
{
    DiagBegin();
    DiagLog(QStringLiteral("Errore: tabella mancante\nfine"));
    endWith([](TFDiag *w) {
        w->bSave->click();
        EXPECT_FALSE(w->bSave->isEnabled());
        w->bCopia->click();
    });
    EXPECT_EQ(logFiles(), QStringList({"Varnok 20310315-0942.log"}));
    QFile f(dir.file("Varnok 20310315-0942.log"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Errore: tabella mancante\nfine\n"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Errore: tabella mancante\nfine"));

    DiagBegin();
    DiagLog(QStringLiteral("di nuovo"));
    // Moving the clock gives the second save its own file name, so both logs exist side by side.
    clock.set(QDateTime(QDate(2031, 3, 15), QTime(10, 5)));
    endWith([](TFDiag *w) {
        EXPECT_TRUE(w->bSave->isEnabled()) << "shown anew";
        w->bSave->click();
    });
    EXPECT_EQ(logFiles(), QStringList({"Varnok 20310315-0942.log", "Varnok 20310315-1005.log"}));
    // A successful save shows no message box.
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// A program folder that does not exist makes the save fail. One error box, captioned "Errore:",
// names the file, and Save stays enabled for a retry.
TEST_F(DiagTest, AFailedSaveSaysSoAndCanBeRetried)
{
    AppPaths::setProgramFolder(dir.file("non-esiste"));
    DiagBegin();
    DiagLog(QStringLiteral("riga"));
    endWith([](TFDiag *w) {
        w->bSave->click();
        EXPECT_TRUE(w->bSave->isEnabled());
    });
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().caption, QStringLiteral("Errore:"));
    EXPECT_TRUE(dialogs.shown().first().text.contains(QStringLiteral("Varnok 20310315-0942.log")));
}

// Geometry is read from the Windows section's FDiag keys each time the window is shown, and
// written back when it is hidden. The move to 90,95 comes back as an X of 90, while the width
// stays 520.
TEST_F(DiagTest, PlacedOnEveryShowingAndSavedOnHiding)
{
    settingsFile().writeInt("Windows", "FDiag_X", 60);
    settingsFile().writeInt("Windows", "FDiag_Y", 70);
    settingsFile().writeInt("Windows", "FDiag_W", 520);
    settingsFile().writeInt("Windows", "FDiag_H", 410);
    DiagBegin();
    TFDiag *w = sink.window();
    EXPECT_EQ(w->pos(), QPoint(60, 70));
    EXPECT_EQ(w->size(), QSize(520, 410));
    w->move(90, 95);
    endWith([](TFDiag *) {});
    EXPECT_EQ(settingsFile().readInt("Windows", "FDiag_X", 0), 90);
    EXPECT_EQ(settingsFile().readInt("Windows", "FDiag_W", 0), 520);
}

// Paints of the progress window while its bar is busy and its clock runs, seen on the GUI thread.
class BusyPaints : public QObject
{
public:
    // Atomic because the statement hook reads it on the worker thread while the GUI thread
    // increments it.
    std::atomic<int> count{0};
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Counts a paint of any widget inside a TFDiag whose bar is in busy mode (maximum 0) and
        // whose time label shows the running text.
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *w = qobject_cast<TFDiag *>(static_cast<QWidget *>(watched)->window());
            if (w && w->ProgressBar->maximum() == 0 && w->lTempo->isVisible()
                && w->lTempo->text().startsWith(QStringLiteral("In corso da ")))
                ++count;
        }
        // Returning false lets every paint go through unchanged.
        return false;
    }
};

// DBUpdater runs each statement off the GUI thread. The hook holds the INSERT until the window has
// painted three more times, proving the GUI keeps working meanwhile. A close event posted to
// another window in that time must not close it. On success the row is kept and the script
// removed. On failure the row is rolled back and the script kept.
TEST_F(DiagTest, ALongUpgradeStatementKeepsTheWindowPaintedAndBusy)
{
    const struct
    {
        const char *script;
        DBUpdater::Outcome outcome;
        int wordsKept;
    } cases[] = {
        {"UNIDAC 1\nINSERT INTO PAROLE (ID, PAROLA) VALUES (99, 'nuova');\n", DBUpdater::Upgraded, 1},
        {"UNIDAC 1\nINSERT INTO PAROLE (ID, PAROLA) VALUES (99, 'nuova');\nSELEC broken;\n", DBUpdater::Failed, 0},
    };
    // Replaced by a lambda that does nothing, so whatever the upgrader does at program end has no
    // effect here.
    DBUpdater::setProgramEnd([](int) {});
    BusyPaints paints;
    qApp->installEventFilter(&paints);
    // Every 20 ms it clicks Close once the window is modal, visible and closable, ending the wait
    // at the end of each upgrade.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (TFDiag *w = sink.window(); w && w->isModal() && w->isVisible() && w->bChiudi->isEnabled())
            w->bChiudi->click();
    });
    closer.start(20);
    // A visible window that the hook posts a close event to.
    QWidget other;
    other.show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        const QString file = dir.freshCatalogue(QStringLiteral("diag.fdb"));
        QFile script(dir.file(QStringLiteral("Update01.sql")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(c.script);
        script.close();
        bool onGuiThread = true;
        int paintedMeanwhile = 0;
        // The statement takes as long as the window needs to show it is working (at most 5 s).
        DBUpdater::setStatementHook([&](const QString &statement) {
            // Only the INSERT is held; every other statement passes straight through.
            if (!statement.contains(QStringLiteral("INSERT INTO PAROLE")))
                return;
            onGuiThread = QThread::currentThread() == qApp->thread();
            QCoreApplication::postEvent(other.windowHandle(), new QCloseEvent);
            // Polls every 10 ms for three paints beyond this snapshot, giving up after 5 s so a
            // hang cannot stall the run.
            const int before = paints.count;
            QDeadlineTimer deadline(5000);
            while (paints.count < before + 3 && !deadline.hasExpired())
                QThread::msleep(10);
            paintedMeanwhile = paints.count - before;
        });
        fb::Connection conn;
        conn.attach(QString(), file, fb::Credentials{QStringLiteral("SYSDBA"), QString()});
        DBUpdater up(conn, dir.path());
        EXPECT_EQ(up.UpgradeSchema(), c.outcome);
        DBUpdater::setStatementHook({});
        EXPECT_FALSE(onGuiThread);
        EXPECT_GE(paintedMeanwhile, 3);
        EXPECT_TRUE(other.isVisible()) << "no window closes under a running statement";
        fb::Transaction tr(conn);
        fb::Statement words(tr, QStringLiteral("SELECT COUNT(*) FROM PAROLE WHERE ID = 99"));
        words.open();
        ASSERT_TRUE(words.fetch());
        EXPECT_EQ(words.value(0).toInt(), c.wordsKept);
        words.close();
        tr.commit();
        conn.detach();
        // The script is left in place only when the upgrade failed.
        EXPECT_EQ(QFile::exists(script.fileName()), c.outcome == DBUpdater::Failed);
        QFile::remove(script.fileName());
        QFile::remove(file);
    }
    qApp->removeEventFilter(&paints);
}

// Same rules without a window: nothing before begin, lines split on newlines, " " between runs,
// still busy after a second begin, and nothing left after free.
TEST(HeadlessDiag, KeepsTheSameLines)
{
    HeadlessDiag diag;
    diag.log(QStringLiteral("perso"));
    diag.step();
    EXPECT_FALSE(diag.exists());
    diag.begin();
    diag.log(QStringLiteral("a\nb"));
    diag.step();
    diag.end();
    diag.begin();
    diag.log(QStringLiteral("c"));
    EXPECT_EQ(diag.lines(), QStringList({"a", "b", " ", "c"}));
    EXPECT_TRUE(diag.busy());
    diag.free();
    EXPECT_TRUE(diag.lines().isEmpty());
}
} // namespace
