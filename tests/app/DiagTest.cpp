#include "app/DiagWindowSink.h"
#include "app/ProgressWindow.h"
#include "core/AppPaths.h"
#include "core/Config.h"
#include "core/Diag.h"
#include "core/HeadlessDiag.h"
#include "core/IniFile.h"
#include "support/ScriptedDialogs.h"
#include "support/SettingsFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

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
        sink.free();
        setDiagSink(nullptr);
        setUserDialogs(nullptr);
        SettingsFixture::TearDown();
    }
    // Runs DiagEnd; WHILE_SHOWN acts on the modal window, then it is closed.
    void endWith(const std::function<void(TFDiag *)> &whileShown)
    {
        QTimer::singleShot(0, [&] {
            TFDiag *w = sink.window();
            EXPECT_TRUE(w->isModal() && w->isVisible());
            whileShown(w);
            w->bChiudi->click();
        });
        DiagEnd();
    }
    QStringList logFiles() const { return QDir(dir.path()).entryList({QStringLiteral("*.log")}, QDir::Files); }

    DiagWindowSink sink;
    ScriptedDialogs dialogs;
};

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
    EXPECT_EQ(w->ProgressBar->value(), 2);
    DiagBegin();
    EXPECT_EQ(sink.window(), w) << "the window and its log are reused";
    EXPECT_EQ(w->ProgressBar->value(), 0);
    DiagLog(QStringLiteral("riga 1\r\nriga 2\nriga 3"));
    EXPECT_EQ(w->lines(), QStringList({"Aggiornamento database:", " ", "riga 1", "riga 2", "riga 3"}));
    EXPECT_EQ(w->Memo->toPlainText(), w->lines().join('\n'));

    endWith([](TFDiag *shown) {
        EXPECT_TRUE(shown->bChiudi->isEnabled() && shown->bSave->isEnabled() && shown->bCopia->isEnabled());
        EXPECT_TRUE(shown->ProgressBar->isHidden());
    });
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "two begins, one busy state";
    EXPECT_FALSE(w->isVisible());

    DiagFree();
    EXPECT_EQ(sink.window(), nullptr);
    DiagBegin();
    EXPECT_TRUE(sink.window()->lines().isEmpty()) << "freed: the log starts over without a separator";
}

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
    clock.set(QDateTime(QDate(2031, 3, 15), QTime(10, 5)));
    endWith([](TFDiag *w) {
        EXPECT_TRUE(w->bSave->isEnabled()) << "shown anew";
        w->bSave->click();
    });
    EXPECT_EQ(logFiles(), QStringList({"Varnok 20310315-0942.log", "Varnok 20310315-1005.log"}));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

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
