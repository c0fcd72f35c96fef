// The navigators: layout with the remainder spread, enabling, actions,
// confirmation and keyboard.
#include "WidgetsFixture.h"
#include "support/ScriptedDialogs.h"
#include "widgets/DBNavigator.h"
#include "widgets/VerticalNavigator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Mask of the four movement buttons, built with navBit, used as the visible set wherever only
// moving matters.
constexpr NavButtons kMoves =
    navBit(NavButton::First) | navBit(NavButton::Prior) | navBit(NavButton::Next) | navBit(NavButton::Last);

// Each case lays out a navigator with NavigatorLayout::compute and checks the total size and the
// length of each visible button. Column trimmed: 250 / 4 = 62 rest 2, so it shrinks to 4 × 62 =
// 248. Aligned keeps 250 and gives the rest to the 2nd and 4th buttons. Ten across 245 is 24 rest
// 5, so every other button is 25. A 10×10 request grows to 20 wide and 4 × 18 = 72 tall. With
// nothing visible the size stays as asked.
TEST(NavigatorLayout, ColumnsAndRowsSpreadTheRemainder)
{
    const struct
    {
        const char *name;
        QSize size;
        TvnOrientation orientation;
        NavButtons visible;
        bool aligned;
        QSize expectedSize;
        std::vector<int> lengths; // of the visible buttons, in order
    } cases[] = {
        {"column trimmed", {25, 250}, vnVert, kMoves, false, {25, 248}, {62, 62, 62, 62}},
        {"column aligned", {25, 250}, vnVert, kMoves, true, {25, 250}, {62, 63, 62, 63}},
        {"row of ten aligned",
         {245, 25},
         vnOriz,
         AllNavButtons,
         true,
         {245, 25},
         {24, 25, 24, 25, 24, 25, 24, 25, 24, 25}},
        {"too small grows to the minimum", {10, 10}, vnVert, kMoves, false, {20, 72}, {18, 18, 18, 18}},
        {"nothing visible counts as one", {25, 100}, vnVert, 0, false, {25, 100}, {}},
    };
    for (const auto &c : cases) {
        const NavigatorLayout l = NavigatorLayout::compute(c.size, c.orientation, c.visible, c.aligned);
        EXPECT_EQ(l.size, c.expectedSize) << c.name;
        std::vector<int> lengths;
        int pos = 0;
        for (int i = 0; i < NavButtonCount; ++i) {
            // Bit i of the mask is read as button i, the same bit navBit sets.
            if (!(c.visible & (1u << i))) {
                // Hidden buttons are expected to sit past the right edge of the navigator, outside
                // what it shows.
                EXPECT_GT(l.buttons[size_t(i)].left(), l.size.width()) << c.name << " hidden " << i;
                continue;
            }
            const QRect r = l.buttons[size_t(i)];
            lengths.push_back(c.orientation == vnVert ? r.height() : r.width());
            // Visible buttons must tile from 0 with no gap or overlap: each one starts where the
            // one before it ended.
            EXPECT_EQ(c.orientation == vnVert ? r.top() : r.left(), pos) << c.name;
            pos += lengths.back();
        }
        EXPECT_EQ(lengths, c.lengths) << c.name;
    }
}

// A default column is 25×250. Narrowing to four buttons trims it to 248 as in the layout case, so
// Prior sits at y 62 with height 62. Aligned and resized back to 250, the spare 2 pixels go to
// Prior and Last.
TEST(Navigator, NewNavigatorIsAColumnThatTrimsItself)
{
    TDBVerticalNavigator nav;
    nav.show();
    EXPECT_EQ(nav.size(), QSize(25, 250));
    nav.SetVisibleButtons(kMoves);
    EXPECT_EQ(nav.size(), QSize(25, 248));
    EXPECT_EQ(nav.button(NavButton::Prior)->geometry(), QRect(0, 62, 25, 62));
    nav.SetAligned(true);
    nav.resize(25, 250);
    EXPECT_EQ(nav.button(NavButton::Prior)->height(), 63);
    EXPECT_EQ(nav.button(NavButton::Last)->height(), 63);
    EXPECT_FALSE(nav.button(NavButton::Insert)->isVisible());
}

// Inside a layout, each navigator takes its size hint. The minimum is 20×18 per visible button,
// along the orientation.
TEST(Navigator, NavigatorsInALayoutKeepTheirButtonsUsable)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *row = new DBNavigator;
    auto *column = new TDBVerticalNavigator;
    column->SetVisibleButtons(navBit(NavButton::Insert) | navBit(NavButton::Delete));
    layout->addWidget(row, 0, Qt::AlignLeft);
    layout->addWidget(column, 0, Qt::AlignLeft);
    layout->addStretch();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(row->size(), row->sizeHint());
    EXPECT_GE(row->width(), 10 * 20);
    EXPECT_GE(row->height(), 18);
    EXPECT_GE(row->button(NavButton::Refresh)->width(), 20);
    EXPECT_EQ(column->size(), column->sizeHint());
    EXPECT_GE(column->height(), 2 * 18);
    EXPECT_GE(column->button(NavButton::Delete)->height(), 18);

    // Squeezed, a layout stops at the smallest usable buttons.
    EXPECT_EQ(row->minimumSizeHint(), QSize(10 * 20, 18));
    EXPECT_EQ(column->minimumSizeHint(), QSize(20, 2 * 18));
    // Even when the window is squeezed to 50×50, the layout must not shrink the row below its
    // ten-button minimum.
    window.resize(50, 50);
    QApplication::processEvents();
    EXPECT_GE(row->width(), 10 * 20);

    // The hint follows the buttons shown and the orientation.
    const QSize tenWide = row->sizeHint();
    // Fewer visible buttons give a narrower hint. Turning the row vertical makes the hint taller
    // than it is wide.
    row->SetVisibleButtons(kMoves);
    EXPECT_LT(row->sizeHint().width(), tenWide.width());
    row->SetOrientation(vnVert);
    EXPECT_GT(row->sizeHint().height(), row->sizeHint().width());
}

// A new DBNavigator is horizontal, and every one of its NavButtonCount buttons has an icon.
TEST(Navigator, GlyphsComeFromTheResources)
{
    DBNavigator nav;
    EXPECT_EQ(nav.Orientation(), vnOriz);
    for (int i = 0; i < NavButtonCount; ++i)
        EXPECT_FALSE(nav.button(NavButton(i))->icon().isNull()) << i;
}

// Installs the scripted dialogs as the user-dialog seam, so confirmations answer with queued
// buttons. TearDown removes them before the member is destroyed.
class NavigatorOnTable : public ::testing::Test
{
protected:
    void SetUp() override { setUserDialogs(&dialogs); }
    void TearDown() override { setUserDialogs(nullptr); }
    // Enabled flag of each button, in NavButton order, matching the F P N L I D E Po C R header
    // below.
    std::vector<bool> enabled(const TDBVerticalNavigator &nav)
    {
        std::vector<bool> out;
        for (int i = 0; i < NavButtonCount; ++i)
            out.push_back(nav.button(NavButton(i))->isEnabled());
        return out;
    }
    ScriptedDialogs dialogs;
    MemTable table;
};

TEST_F(NavigatorOnTable, ButtonsFollowStateAndPosition)
{
    table.AddField("ID", FieldType::Integer);
    DataSource ds(&table);
    TDBVerticalNavigator nav;
    nav.SetDataSource(&ds);
    //                             F  P  N  L  I  D  E  Po C  R
    EXPECT_EQ(enabled(nav), std::vector<bool>(10, false)) << "closed";

    table.CreateDataSet();
    // An empty open dataset enables only Insert, Edit and Refresh.
    EXPECT_EQ(enabled(nav), (std::vector<bool>{0, 0, 0, 0, 1, 0, 1, 0, 0, 1})) << "empty";

    table.Append();
    EXPECT_FALSE(nav.button(NavButton::Edit)->isEnabled());
    EXPECT_TRUE(nav.button(NavButton::Post)->isEnabled());
    EXPECT_TRUE(nav.button(NavButton::Cancel)->isEnabled());
    table.FieldByName("ID").SetAsInteger(1);
    table.Post();
    table.Append();
    table.FieldByName("ID").SetAsInteger(2);
    table.Post();
    table.First();
    // On the first of two records, Next, Last, Insert, Delete, Edit and Refresh are enabled.
    EXPECT_EQ(enabled(nav), (std::vector<bool>{0, 0, 1, 1, 1, 1, 1, 0, 0, 1})) << "first of two";

    nav.setEnabled(false);
    EXPECT_EQ(enabled(nav), std::vector<bool>(10, false)) << "disabled";
    nav.setEnabled(true);
    table.SetReadOnly(true);
    table.Last();
    // Read-only on the last record leaves only First and Prior usable.
    EXPECT_EQ(enabled(nav), (std::vector<bool>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0})) << "read-only, last of two";
}

// A declined delete confirmation keeps both records. BeforeAction and OnClick still fire for
// Delete, in that order.
TEST_F(NavigatorOnTable, DeleteAsksAndDecliningStillRaisesOnClick)
{
    fillBooks(table, 2);
    DataSource ds(&table);
    TDBVerticalNavigator nav;
    nav.SetDataSource(&ds);
    std::vector<std::pair<char, NavButton>> events;
    nav.BeforeAction = [&](TDBVerticalNavigator &, NavButton b) { events.push_back({'B', b}); };
    nav.OnClick = [&](TDBVerticalNavigator &, NavButton b) { events.push_back({'C', b}); };

    dialogs.queueButton(UserDialogs::Cancel);
    QTest::mouseClick(nav.button(NavButton::Delete), Qt::LeftButton);
    EXPECT_EQ(table.RecordCount(), 2);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].text, "Cancellare il record?");
    EXPECT_EQ(dialogs.shown()[0].buttons, UserDialogs::Ok | UserDialogs::Cancel);
    EXPECT_EQ(events, (std::vector<std::pair<char, NavButton>>{{'B', NavButton::Delete}, {'C', NavButton::Delete}}));

    // Ok is queued and BtnClick goes through the same confirmation, so one record is deleted.
    dialogs.queueButton(UserDialogs::Ok);
    nav.BtnClick(NavButton::Delete);
    EXPECT_EQ(table.RecordCount(), 1);

    // With confirmation off the record goes without a dialog, so the shown count stays at 2.
    nav.SetConfirmDelete(false);
    nav.BtnClick(NavButton::Delete);
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_EQ(dialogs.shown().size(), 2);
}

// Focus moves only over visible buttons. Right lands on Next, skipping the hidden Prior, and Space
// clicks the focused button, moving to record 2.
TEST_F(NavigatorOnTable, KeyboardMovesOverVisibleButtonsAndSpaceClicks)
{
    fillBooks(table, 3);
    DataSource ds(&table);
    TDBVerticalNavigator nav;
    nav.SetDataSource(&ds);
    nav.SetVisibleButtons(navBit(NavButton::First) | navBit(NavButton::Next) | navBit(NavButton::Last));
    QTest::keyClick(&nav, Qt::Key_Right);
    EXPECT_EQ(nav.FocusedButton(), int(NavButton::Next));
    QTest::keyClick(&nav, Qt::Key_Space);
    EXPECT_EQ(table.RecNo(), 2);
    QTest::keyClick(&nav, Qt::Key_Right);
    // Right on the last visible button does not wrap.
    QTest::keyClick(&nav, Qt::Key_Right); // stays on the last visible button
    EXPECT_EQ(nav.FocusedButton(), int(NavButton::Last));
    QTest::keyClick(&nav, Qt::Key_Left);
    EXPECT_EQ(nav.FocusedButton(), int(NavButton::Next));
}

// SetHints entries replace the standard hints by index. An empty entry keeps the standard one, and
// "short|long" splits into tooltip and status tip.
TEST(Navigator, HintsReplaceTheStandardOnesLineByLine)
{
    TDBVerticalNavigator nav;
    nav.SetShowHint(true);
    EXPECT_EQ(nav.button(NavButton::Post)->toolTip(), "Post edit");
    nav.SetHints({"", "Precedente|Si posiziona sul record precedente"});
    EXPECT_EQ(nav.button(NavButton::First)->toolTip(), "First record");
    EXPECT_EQ(nav.button(NavButton::Prior)->toolTip(), "Precedente");
    EXPECT_EQ(nav.button(NavButton::Prior)->statusTip(), "Si posiziona sul record precedente");
}

// Deleting the data source must clear the navigator's pointer to it. A later button click then has
// no dataset to act on.
TEST(Navigator, RemovingTheDataSourceClearsIt)
{
    TDBVerticalNavigator nav;
    auto *ds = new DataSource;
    nav.SetDataSource(ds);
    delete ds;
    EXPECT_EQ(nav.GetDataSource(), nullptr);
    nav.BtnClick(NavButton::Next); // nothing to do, no crash
}

} // namespace
