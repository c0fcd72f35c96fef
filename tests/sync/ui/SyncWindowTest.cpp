// The window "Sincronizzazione remota" offscreen: operations, kinds, opening.
#include "support/ArcFixture.h"
#include "sync/engine/SyncSession.h"
#include "sync/ui/SyncWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using SyncWindowTest = ArcFixture;

// Only operations 4 and 5 show the single-item box and label, and only they set the engine's
// SingleBook flag.
TEST_F(SyncWindowTest, OperationsAndTheSingleItemBox)
{
    TArc &a = open();
    TFSync w(a);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Sincronizzazione remota"));
    EXPECT_EQ(w.cbOperazione->count(), 11);
    EXPECT_EQ(w.cbOperazione->itemText(0), QStringLiteral("1) Aggiorna dati e copertine"));
    EXPECT_EQ(w.cbTipi->count(), 8);
    // The window must be shown, because isVisible is false for every child of a hidden window.
    w.show();
    for (int op = 1; op <= 11; ++op) {
        w.cbOperazione->setCurrentIndex(op - 1);
        w.ApplyOperation();
        const bool single = op == 4 || op == 5;
        EXPECT_EQ(w.eSingle->isVisible(), single) << op;
        EXPECT_EQ(w.lSingle->isVisible(), single) << op;
        EXPECT_EQ(w.Engine().Flags().SingleBook, single) << op;
    }
    // Each command button must carry an object name.
    for (QWidget *b : std::initializer_list<QWidget *>{w.bSync, w.bAbort, w.bSave, w.bTest, w.bCheck})
        EXPECT_FALSE(b->objectName().isEmpty());
    // EnableCommands(false) disables the sync button but leaves the abort button enabled.
    w.EnableCommands(false);
    EXPECT_FALSE(w.bSync->isEnabled());
    EXPECT_TRUE(w.bAbort->isEnabled());
}

// With Debug set in the preferences, the window offers a twelfth operation.
TEST_F(SyncWindowTest, DebugAddsTheTwelfthOperation)
{
    TArc &a = open();
    prefs().Debug = 1;
    TFSync w(a);
    EXPECT_EQ(w.cbOperazione->count(), 12);
}

// BuildKindFilter returns false when no kind is checked. Otherwise it stores a condition on Tipo
// in the engine: one kind gives an equality, several give an IN list, and all eight give an empty
// filter.
TEST_F(SyncWindowTest, KindFilters)
{
    TArc &a = open();
    TFSync w(a);
    w.cbOperazione->setCurrentIndex(0);
    const struct
    {
        QList<int> checked;
        bool mayRun;
        QString filter;
    } cases[] = {
        {{}, false, QString()},
        {{3}, true, QStringLiteral("Tipo = 3")},
        {{0, 1, 2, 3, 4, 5, 6}, true, QStringLiteral("Tipo IN (0, 1, 2, 3, 4, 5, 6)")},
        {{0, 1, 2, 3, 4, 5, 6, 7}, true, QString()},
    };
    for (const auto &c : cases) {
        for (int i = 0; i < 8; ++i)
            w.cbTipi->item(i)->setCheckState(c.checked.contains(i) ? Qt::Checked : Qt::Unchecked);
        EXPECT_EQ(w.BuildKindFilter(), c.mayRun) << c.filter.toStdString();
        if (c.mayRun) {
            EXPECT_EQ(w.Engine().KindFilter, c.filter);
        }
    }
    // The single-item operations run without any kind.
    for (int i = 0; i < 8; ++i)
        w.cbTipi->item(i)->setCheckState(Qt::Unchecked);
    // Index 3 is operation 4, a single-item operation, so it may run with no kind checked.
    w.cbOperazione->setCurrentIndex(3);
    EXPECT_TRUE(w.BuildKindFilter());
}

// For the run, any spelling of the tunnel protocol selects the tunnel. For the test, the
// all-capitals spelling does not, while the mixed-case one does.
TEST(SyncSettingsTest, TunnelInCapitalsForTheRunButNotForTheTest)
{
    Preferences p;
    p.MySQLProtocol = QStringLiteral("MPHTTP");
    p.MySQLHTTPUrl = QStringLiteral("https://shop.example/varnok/tunnel.php");
    EXPECT_TRUE(SyncSession::MySqlSettings(p, true).useTunnel);
    EXPECT_FALSE(SyncSession::MySqlSettings(p, false).useTunnel);
    p.MySQLProtocol = QStringLiteral("mpHttp");
    EXPECT_TRUE(SyncSession::MySqlSettings(p, false).useTunnel);
}

// OpenSyncWindow does not return until the window closes. While it is open, the catalogue
// suppresses the modified mark and the books table has its controls disabled. After closing, both
// are restored and the catalogue and its tables are open again.
TEST_F(SyncWindowTest, OpeningFromThePreferencesReopensTheCatalogue)
{
    TArc &a = open();
    bool suppressedWhileOpen = false;
    // The timer fires inside the window's event loop, inspects the visible sync window and then
    // rejects it.
    QTimer::singleShot(50, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *sync = qobject_cast<TFSync *>(w); sync && sync->isVisible()) {
                suppressedWhileOpen = a.SuppressModifiedMark && a.TLibri.ControlsDisabled();
                sync->reject();
            }
    });
    QWidget parent;
    OpenSyncWindow(a, &parent);
    EXPECT_TRUE(suppressedWhileOpen);
    EXPECT_FALSE(a.SuppressModifiedMark);
    EXPECT_FALSE(a.TLibri.ControlsDisabled());
    // On failure the recorded dialog messages are printed, one per line.
    EXPECT_TRUE(a.Connected()) << dialogs.messages().join(QLatin1Char(10)).toStdString();
    EXPECT_TRUE(a.Varnok.Active()) << dialogs.messages().join(QLatin1Char(10)).toStdString();
    EXPECT_TRUE(a.TLibri.Active());
}

} // namespace

// The purge question appears only for a right click with Ctrl and no other modifier. The queued No
// answers the question so the click returns.
TEST_F(SyncWindowTest, PurgeNeedsTheRightButtonWithCtrlAlone)
{
    TArc &a = open();
    TFSync w(a);
    w.show();
    const struct
    {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool asks;
    } cases[] = {
        {Qt::RightButton, Qt::ControlModifier, true},
        {Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier, false},
        {Qt::RightButton, Qt::ControlModifier | Qt::AltModifier, false},
        {Qt::RightButton, Qt::NoModifier, false},
        {Qt::LeftButton, Qt::ControlModifier, false},
    };
    for (const auto &c : cases) {
        // Messages are cleared for each case, so the check sees only the dialogs of that one
        // click.
        dialogs.clear();
        dialogs.queueButton(UserDialogs::No);
        QTest::mouseClick(w.bAbort, c.button, c.modifiers);
        EXPECT_EQ(dialogs.messages().contains(QStringLiteral("Attenzione:|Sei sicuro?")), c.asks)
            << int(c.button) << " " << int(c.modifiers);
    }
}
