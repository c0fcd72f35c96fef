// Grid helpers: copy as text, column widths, wheel browsing, field clearing,
// the date typing rule and the navigator hints.
#include "WidgetsFixture.h"
#include "catalogue/data/DateEntry.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "core/Seams.h"
#include "widgets/DBEdit.h"
#include "widgets/DBGrid.h"
#include "widgets/DBLookupComboBox.h"
#include "widgets/DBLookupListBox.h"
#include "widgets/GridHelpers.h"
#include "widgets/VerticalNavigator.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// With titles, the copy writes tab-separated cells in display text such as "1,50", ending each
// line with CRLF. It walks the data set, leaving it at Eof on record 3.
TEST(Libdb, CopyOfATwoColumnGridWithTitles)
{
    MemTable t;
    fillBooks(t, 3);
    DataSource ds(&t);
    DBGrid grid;
    grid.SetDataSource(&ds);
    grid.SetColumns({DBGridColumn("NOME", "TITOLO"), DBGridColumn("PREZZO", "PREZZO")});
    CopyGridToClipboard(&grid, true);
    EXPECT_EQ(QApplication::clipboard()->text(),
              "TITOLO\tPREZZO\r\nLibro 1\t1,50\r\nLibro 2\t3,00\r\nLibro 3\t4,50\r\n");
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.RecNo(), 3);
    // Columns follow the order shown.
    grid.MoveColumn(1, 0);
    // Without titles the text follows the on-screen column order, so after the move the price
    // comes first.
    EXPECT_TRUE(GridText(&grid, false).startsWith("1,50\tLibro 1\r\n"));
}

// The settings section is built from the parent's and the grid's object names, and each width is
// stored under its field name.
class Widths : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings are written to a file in a temporary directory, so each test starts from its
        // own file.
        SetSettingsPath(tmp.file("varnok.ini"));
        fillBooks(t, 1);
        parent.setObjectName("tsLibri");
        grid = new DBGrid(&parent);
        grid->setObjectName("GLibri");
        ds.SetDataSet(&t);
        grid->SetDataSource(&ds);
        grid->SetColumns({DBGridColumn("ID", "", 48), DBGridColumn("NOME", "", 200), DBGridColumn("PREZZO", "", 54)});
    }
    TempDir tmp;
    MemTable t;
    DataSource ds;
    QWidget parent;
    DBGrid *grid = nullptr;
};

// The section name is the parent name plus the grid name, with an optional numeric suffix after
// "_". Only stored widths above zero are applied when loading.
TEST_F(Widths, SavedPerFieldAndRestoredWhenAboveZero)
{
    EXPECT_EQ(GridWidthSection(grid), "tsLibriGLibri");
    EXPECT_EQ(GridWidthSection(grid, 12), "tsLibriGLibri_12");
    grid->SetColumnWidth(1, 321);
    SaveGridWidths(grid);
    IniFile &ini = settingsFile();
    EXPECT_EQ(ini.readInt("tsLibriGLibri", "NOME", -1), 321);
    EXPECT_EQ(ini.readInt("tsLibriGLibri", "ID", -1), 48);

    ini.writeInt("tsLibriGLibri", "ID", 0);
    ini.writeInt("tsLibriGLibri", "PREZZO", -5);
    grid->SetColumnWidth(0, 60);
    grid->SetColumnWidth(1, 100);
    grid->SetColumnWidth(2, 70);
    LoadGridWidths(grid);
    EXPECT_EQ(grid->ColumnWidth(0), 60) << "zero leaves the width";
    EXPECT_EQ(grid->ColumnWidth(1), 321);
    EXPECT_EQ(grid->ColumnWidth(2), 70) << "negative leaves the width";

    // A section that does not exist leaves every width as it is.
    LoadGridWidths(grid, "NoSuchSection");
    EXPECT_EQ(grid->ColumnWidth(1), 321);
}

// The wheel moves the data set only while the grid has focus. Each -120 notch (rolled down) moves
// one record forward, and +120 moves one back.
TEST(Libdb, WheelMovesOnlyTheFocusedGrid)
{
    MemTable t;
    fillBooks(t, 5);
    DataSource ds(&t);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *grid = new DBGrid;
    auto *other = new QLineEdit;
    layout->addWidget(grid);
    layout->addWidget(other);
    grid->SetDataSource(&ds);
    WheelGrid(grid);
    window.show();
    QApplication::setActiveWindow(&window);

    auto turn = [&](int delta) {
        const QPointF at(10, 10);
        QWheelEvent e(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &e);
    };
    other->setFocus();
    turn(-120);
    EXPECT_EQ(t.RecNo(), 1) << "not the active control";

    grid->setFocus();
    turn(-120);
    turn(-120);
    EXPECT_EQ(t.RecNo(), 3);
    turn(120);
    EXPECT_EQ(t.RecNo(), 2);
}

// On a lookup list, one notch down moves the list source from record 1 to record 2. It also
// selects that row's key, ID 2, shown as "Libro 2".
TEST(Libdb, WheelOnALookupListMovesItsListAndSelectsTheKey)
{
    MemTable t;
    fillBooks(t, 3);
    DataSource ds(&t);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *list = new DBLookupListBox;
    layout->addWidget(list);
    list->SetListSource(&ds);
    list->SetKeyField("ID");
    list->SetListField("NOME");
    WheelLookupList(list);
    window.show();
    QApplication::setActiveWindow(&window);
    list->setFocus();
    const QPointF at(5, 5);
    QWheelEvent e(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &e);
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_EQ(list->KeyValue().toInt(), 2);
    EXPECT_EQ(list->currentItem()->text(), "Libro 2");
}

// ClearBoundField nulls the bound field only while the data set is in edit state, and does nothing
// while browsing. A widget not bound to data, or a null pointer, is ignored.
TEST(Libdb, ClearBoundFieldOnlyWhileEditing)
{
    MemTable t;
    fillBooks(t, 1);
    DataSource ds(&t);
    DBEdit edit;
    edit.SetDataSource(&ds);
    edit.SetDataField("NOME");
    ClearBoundField(&edit);
    EXPECT_FALSE(t.FieldByName("NOME").IsNull()) << "browsing";
    t.Edit();
    ClearBoundField(&edit);
    EXPECT_TRUE(t.FieldByName("NOME").IsNull());
    QLineEdit plain;
    ClearBoundField(&plain); // ignored
    ClearBoundField(nullptr);
}

// A missing month and year are taken from today, and all blanks or empty text clears the date. A
// missing day or an impossible date is invalid. For example, "15/  /    " with today 3 March 2031
// gives 15 March 2031.
TEST(DateEntry, TypingRules)
{
    const QDate today(2031, 3, 3);
    const struct
    {
        const char *typed;
        DateEntry::Outcome outcome;
        QDate date;
    } cases[] = {
        {"15/  /    ", DateEntry::Outcome::Set, QDate(2031, 3, 15)},
        {"15/07/    ", DateEntry::Outcome::Set, QDate(2031, 7, 15)},
        {"01/12/1999", DateEntry::Outcome::Set, QDate(1999, 12, 1)},
        {"  /  /    ", DateEntry::Outcome::Clear, {}},
        {"", DateEntry::Outcome::Clear, {}},
        {"31/02/2031", DateEntry::Outcome::Invalid, {}},
        {"  /07/2031", DateEntry::Outcome::Invalid, {}},
        {"ab/cd/efgh", DateEntry::Outcome::Invalid, {}},
    };
    for (const auto &c : cases) {
        const auto r = DateEntry::parse(QString::fromLatin1(c.typed), today);
        EXPECT_EQ(r.outcome, c.outcome) << c.typed;
        EXPECT_EQ(r.date, c.date) << c.typed;
    }
}

// FixedClock makes today 3 March 2031, so partial dates complete the same way on every run. An
// impossible date leaves the field's value unchanged, and a blank mask sets it to null.
// setAppClock(nullptr) removes the fixed clock at the end.
TEST(Libdb, DateFieldHandlersUseTheClock)
{
    FixedClock clock(QDateTime(QDate(2031, 3, 3), QTime(10, 0)));
    setAppClock(&clock);
    MemTable t;
    fillBooks(t, 1);
    Field &d = t.FieldByName("DATA");
    d.SetDisplayFormat("dd/mm/yyyy");
    d.SetEditMask("99/99/9999;1; ");
    d.OnGetText = DateGetText;
    d.OnSetText = DateSetText;
    t.Edit();
    d.SetText("15/  /    ");
    EXPECT_EQ(d.AsDate(), QDate(2031, 3, 15));
    EXPECT_EQ(d.DisplayText(), "15/03/2031");
    d.SetText("31/02/2031");
    EXPECT_EQ(d.AsDate(), QDate(2031, 3, 15)) << "an impossible date is dropped";
    d.SetText("  /  /    ");
    EXPECT_TRUE(d.IsNull());
    EXPECT_EQ(d.DisplayText(), "");
    setAppClock(nullptr);
}

// SetNavigatorHints also reaches navigators nested inside child widgets, and NavigatorHints holds
// one hint per navigator button.
TEST(Libdb, NavigatorHintsAreGivenToEveryNavigator)
{
    QWidget window;
    auto *a = new TDBVerticalNavigator(&window);
    auto *b = new TDBVerticalNavigator(new QWidget(&window));
    SetNavigatorHints(&window);
    EXPECT_EQ(a->button(NavButton::First)->toolTip(), "Primo");
    EXPECT_EQ(b->button(NavButton::Refresh)->toolTip(), "Rileggi");
    EXPECT_EQ(b->button(NavButton::Refresh)->statusTip(), "Rilegge il record dall'archivio");
    EXPECT_EQ(NavigatorHints().size(), NavButtonCount);
}

} // namespace
