/*
 * Saves and restores a window's position and size in the settings file, under section "Windows"
 * with keys <objectName>_X, _Y, _W and _H. The monitors are a fixed set of work areas installed
 * through setScreenInfo. Restoring the position throws out saved points that would leave the
 * window unreachable and moves it to 0,0 instead. Restoring the size cuts it to the room left on
 * the monitor holding the window. Each case first rewrites the saved keys and puts the window back
 * at its designed geometry, 30,40 400×300.
 */
#include "core/Config.h"
#include "core/IniFile.h"
#include "support/SettingsFixture.h"
#include "widgets/ScreenInfo.h"
#include "widgets/WindowPlacement.h"

#include <QWidget>

#include <optional>

namespace {
// The work area is 1040 tall on a 1080 screen, leaving 40 pixels below.
const QRect kLeftMonitor(0, 0, 1920, 1040); // task bar below
const QRect kRightMonitor(1920, 0, 1920, 1080);

class PlacementTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        window.setObjectName(QStringLiteral("FImmagine"));
        window.setGeometry(30, 40, 400, 300);
    }
    void TearDown() override
    {
        // Uninstalls the fake screens before the optional holding them is destroyed with the
        // fixture.
        setScreenInfo(nullptr);
        SettingsFixture::TearDown();
    }
    void useMonitors(QList<QRect> areas)
    {
        // emplace replaces the previous case's monitors, each with a 1920×1080 screen size.
        screens.emplace(std::move(areas), QSize(1920, 1080));
        setScreenInfo(&*screens);
    }
    void saved(std::optional<int> x, std::optional<int> y, std::optional<int> w = {}, std::optional<int> h = {})
    {
        IniFile &ini = settingsFile();
        // Erasing the section first keeps one case's keys from leaking into the next. Only the
        // values given are written.
        ini.eraseSection("Windows");
        if (x) ini.writeInt("Windows", "FImmagine_X", *x);
        if (y) ini.writeInt("Windows", "FImmagine_Y", *y);
        if (w) ini.writeInt("Windows", "FImmagine_W", *w);
        if (h) ini.writeInt("Windows", "FImmagine_H", *h);
    }

    QWidget window;
    std::optional<FixedScreenInfo> screens;
};

// A saved point is kept only when enough of the window stays on an existing monitor. At x -250 the
// 400-wide window still shows 150 pixels, so it is kept. At -350 only 50 show, so it goes to 0,0.
// At y 900 on the 1040 work area it is kept; at y 950 or -10 it goes to 0,0. A missing key keeps
// that coordinate.
TEST_F(PlacementTest, PositionLandsOnAMonitorThatExists)
{
    struct Case
    {
        const char *what;
        QList<QRect> monitors;
        std::optional<int> x, y;
        QPoint expected;
    } cases[] = {
        {"no keys: designed position", {kLeftMonitor}, {}, {}, {30, 40}},
        {"only X saved", {kLeftMonitor}, 500, {}, {500, 40}},
        {"whole window on the monitor", {kLeftMonitor}, 1500, 700, {1500, 700}},
        {"second monitor present", {kLeftMonitor, kRightMonitor}, 2500, 100, {2500, 100}},
        {"second monitor gone", {kLeftMonitor}, 2500, 100, {0, 0}},
        {"last 100 pixels inside", {kLeftMonitor}, -250, 100, {-250, 100}},
        {"less than 100 pixels inside", {kLeftMonitor}, -350, 100, {0, 0}},
        {"first 100 pixels inside", {kLeftMonitor}, 1800, 100, {1800, 100}},
        {"top strip below the work area", {kLeftMonitor}, 100, 950, {0, 0}},
        {"title strip above the screen", {kLeftMonitor}, 100, -10, {0, 0}},
        {"bottom part hanging out", {kLeftMonitor}, 100, 900, {100, 900}},
    };
    for (const Case &c : cases) {
        useMonitors(c.monitors);
        saved(c.x, c.y);
        window.move(30, 40);
        RestoreWindowPosition(&window, true);
        EXPECT_EQ(window.pos(), c.expected) << c.what;
        // Restoring the position never changes the size.
        EXPECT_EQ(window.size(), QSize(400, 300)) << c.what;
    }
}

// Width and height are cut to the distance from the window's corner to its monitor's work-area
// edge. At x 1600, 1920 - 1600 = 320. At y 900, 1040 - 900 = 140. At x 3000 on the second monitor,
// 3840 - 3000 = 840. Off every monitor the width stays 400 while the height 600 is applied.
TEST_F(PlacementTest, SizeIsCutToTheRoomOnItsMonitor)
{
    struct Case
    {
        const char *what;
        QList<QRect> monitors;
        QPoint at;
        std::optional<int> w, h;
        QSize expected;
    } cases[] = {
        {"no keys: designed size", {kLeftMonitor}, {30, 40}, {}, {}, {400, 300}},
        {"fits", {kLeftMonitor}, {30, 40}, 800, 600, {800, 600}},
        {"wider than the room", {kLeftMonitor}, {1600, 40}, 800, 600, {320, 600}},
        {"taller than the room", {kLeftMonitor}, {30, 900}, 500, 600, {500, 140}},
        {"on the second monitor", {kLeftMonitor, kRightMonitor}, {3000, 40}, 1000, 600, {840, 600}},
        {"off every monitor: primary's size, no room", {kLeftMonitor}, {2500, 40}, 1000, 600, {400, 600}},
    };
    for (const Case &c : cases) {
        useMonitors(c.monitors);
        saved({}, {}, c.w, c.h);
        window.setGeometry(QRect(c.at, QSize(400, 300)));
        RestoreWindowSize(&window, true);
        EXPECT_EQ(window.size(), c.expected) << c.what;
        EXPECT_EQ(window.pos(), c.at) << c.what;
    }
}

TEST_F(PlacementTest, SavedPlacementComesBack)
{
    useMonitors({kLeftMonitor});
    window.setGeometry(123, 234, 456, 345);
    SaveWindowPosition(&window);
    SaveWindowSize(&window);
    // Reads the raw keys to check the values written, not just that a later restore matches.
    EXPECT_EQ(settingsFile().readInt("Windows", "FImmagine_X", 0), 123);
    EXPECT_EQ(settingsFile().readInt("Windows", "FImmagine_H", 0), 345);
    QWidget other;
    other.setObjectName(QStringLiteral("FImmagine"));
    // A different widget with the same object name picks up the placement, since keys go by object
    // name.
    RestoreWindowPosition(&other, true);
    RestoreWindowSize(&other, true);
    EXPECT_EQ(other.geometry(), QRect(123, 234, 456, 345));
}

// Centres on the whole 1920×1080 screen, not the work area, with division rounding towards zero.
// (1920 - 401) / 2 = 759.5 gives 759, and (1080 - 301) / 2 gives 389. A 2121×1281 window gives
// -100.5, which becomes -100 on both axes, and its size is left alone.
TEST_F(PlacementTest, CentredOnTheScreenRoundingTowardsZero)
{
    useMonitors({kLeftMonitor});
    window.resize(401, 301);
    CentreWindow(&window);
    EXPECT_EQ(window.pos(), QPoint(759, 389));
    window.resize(2121, 1281);
    CentreWindow(&window);
    EXPECT_EQ(window.pos(), QPoint(-100, -100));
    EXPECT_EQ(window.size(), QSize(2121, 1281));
}
} // namespace
