// The "Libri" page's split between list and editor, the keyword window's
// first place and the input box's width, on the real windows.
#include "support/MainWindowFixture.h"

#include "app/QtUserDialogs.h"
#include "browse/BrowsePage.h"
#include "browse/KeywordWindow.h"
#include "browse/editor/ItemEditor.h"
#include "core/IniFile.h"
#include "widgets/DBGrid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The user drags the handle between list and editor by DY pixels.
void dragHandle(QSplitter *split, int dy)
{
    // Handle 0 of a QSplitter is never shown. Handle 1 lies between the list and the editor.
    QSplitterHandle *handle = split->handle(1);
    const QPoint local = handle->rect().center();
    const QPoint global = handle->mapToGlobal(local);
    // Each event is sent straight to the handle, with its local position worked out from the
    // global one. Qt::LeftButton is the button that changed, and buttons are the ones still held.
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, handle->mapFromGlobal(at), at, Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &e);
    };
    send(QEvent::MouseButtonPress, global, Qt::LeftButton);
    send(QEvent::MouseMove, global + QPoint(0, dy), Qt::LeftButton);
    // The release holds no button any more, hence Qt::NoButton.
    send(QEvent::MouseButtonRelease, global + QPoint(0, dy), Qt::NoButton);
}

} // namespace

TEST_F(MainWindowTest, BrowseListTakesHalfThePageAndKeepsTheUsersSplit)
{
    TFMain &w = startMain();
    // A maximised window on a 1366 x 900 screen.
    w.resize(1366, 860);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QSplitter *split = w.Browse->splitter;
    const QList<int> first = split->sizes();
    ASSERT_EQ(first.size(), 2);
    // The two halves must agree within a twentieth of the total. With 780 pixels in all, each side
    // may differ from the other by up to 39.
    EXPECT_NEAR(first[0], first[1], (first[0] + first[1]) / 20) << "list " << first[0] << ", editor " << first[1];
    DBGrid *grid = w.Browse->GLibri;
    // Rows that fit are the viewport height over the default row height, e.g. 420 / 28 gives 15.
    EXPECT_GE(grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize(), 14);

    // A negative dy moves the handle up, so the list loses 120 pixels, within 2.
    dragHandle(split, -120);
    const QList<int> chosen = split->sizes();
    EXPECT_NEAR(chosen[0], first[0] - 120, 2);
    prefs().LastBackup = clock.today();
    // Ending the window here is what must store the split. The second start at the same size
    // expects exactly the sizes the drag left.
    main.reset();

    TFMain &again = startMain();
    again.resize(1366, 860);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_EQ(again.Browse->splitter->sizes(), chosen);
}

TEST_F(MainWindowTest, KeywordWindowFirstOpensOverTheMainWindowAndKeepsOnlyAPlaceItHad)
{
    // Runs once with the keyword window never shown and once with it shown and moved.
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        // Without a stored place, each run tests the window's first opening.
        settingsFile().eraseSection(QStringLiteral("Windows"));
        TFMain &w = startMain();
        auto parole = std::make_unique<TFParole>(*arc, &w);
        w.AttachKeywordWindow(parole.get());
        w.setGeometry(100, 80, 1100, 760);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        if (shown) {
            QTest::mouseClick(w.Browse->sbFiltroParole, Qt::LeftButton);
            ASSERT_TRUE(parole->isVisible());
            // A first opening is centred over the main window, within 4 pixels summed over x and
            // y.
            const QPoint off = parole->geometry().center() - w.geometry().center();
            EXPECT_LE(off.manhattanLength(), 4) << off.x() << "," << off.y();
            // Moved off the centre, so the stored place can be told apart from a computed one.
            parole->move(parole->pos() + QPoint(30, 20));
        }
        const QPoint last = parole->pos();
        prefs().LastBackup = clock.today();
        w.close();
        // The keyword window goes before the main window it was attached to.
        parole.reset();
        main.reset();
        // FParole_X is written only in the run where the window was shown.
        EXPECT_EQ(settingsFile().hasKey(QStringLiteral("Windows"), QStringLiteral("FParole_X")), shown);
        if (shown) {
            EXPECT_EQ(settingsFile().readInt(QStringLiteral("Windows"), QStringLiteral("FParole_X"), -1), last.x());
            EXPECT_EQ(settingsFile().readInt(QStringLiteral("Windows"), QStringLiteral("FParole_Y"), -1), last.y());
        }
    }
}

TEST(QtUserDialogsTest, InputBoxShowsItsWholeCaption)
{
    QtUserDialogs dialogs;
    for (const char *caption8 : {"Inserimento nuovo editore", "Inserimento nuova categoria"}) {
        const QString caption = QString::fromUtf8(caption8);
        SCOPED_TRACE(caption.toStdString());
        int width = 0;
        // The singleShot 0 runs once the modal input box's own event loop is going. It measures
        // the box and rejects it, so input returns nullopt.
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
                width = box->width();
                box->reject();
            }
        });
        EXPECT_EQ(dialogs.input(caption, QStringLiteral("Nome:"), QString()), std::nullopt);
        // The caption is measured in the application font made bold. A 200-pixel caption needs a
        // box of at least 300.
        QFont bold = QApplication::font();
        bold.setBold(true);
        // Room for the caption and, beside it, the window's icon and buttons.
        EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(caption) + 100);
    }
}

TEST_F(MainWindowTest, EveryPageFitsA1280By800ScreenWithAllItsControls)
{
    // Commerce mode and the debug tools show the most controls.
    writePreferences({QStringLiteral("Commercio=1"), QStringLiteral("Debug=1")});
    TFMain &w = startMain();
    const QSize screen(1280, 800);
    // Room for a window frame and a taskbar.
    const QSize room = screen - QSize(16, 80);
    EXPECT_LE(w.minimumSizeHint().width(), room.width());
    EXPECT_LE(w.minimumSizeHint().height(), room.height());
    w.resize(room);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (int i = 0; i < w.PageControl1->count(); ++i) {
        w.PageControl1->setCurrentIndex(i);
        QWidget *page = w.PageControl1->widget(i);
        // Lets the newly current page lay itself out before positions are read.
        QApplication::processEvents();
        for (QWidget *c : page->findChildren<QWidget *>()) {
            const bool control = qobject_cast<QAbstractButton *>(c) || qobject_cast<QLineEdit *>(c) ||
                                 qobject_cast<QComboBox *>(c) || qobject_cast<QAbstractItemView *>(c);
            bool inView = false; // cells and filter boxes scroll with their grid
            // Walks up every ancestor, so children of a tab bar are skipped as well.
            for (QWidget *p = c->parentWidget(); p && !inView; p = p->parentWidget())
                inView = qobject_cast<QAbstractItemView *>(p) || qobject_cast<QTabBar *>(p);
            if (!control || inView || !c->isVisible())
                continue;
            // The control's rectangle, in main-window coordinates, must lie wholly inside the
            // window.
            const QRect at(c->mapTo(&w, QPoint(0, 0)), c->size());
            EXPECT_TRUE(w.rect().contains(at))
                << w.PageControl1->tabText(i).toStdString() << ": " << c->objectName().toStdString() << " at " << at.x()
                << "," << at.y() << " " << at.width() << "x" << at.height();
        }
    }
}
