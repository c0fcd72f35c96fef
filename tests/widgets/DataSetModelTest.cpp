// The grid's model: consistent for item views, rows fetched on demand, and
// the grid and the data set's cursor following each other.
#include "WidgetsFixture.h"
#include "catalogue/data/CodedFields.h"
#include "catalogue/data/SqlQuery.h"
#include "widgets/DBGrid.h"
#include "widgets/DataSetModel.h"
#include "widgets/GridFilterRow.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTest>

namespace {

// Runs the Qt model tester in fatal mode while the table is edited, appended to, deleted from,
// sorted and closed, so any inconsistent change signal from the model stops the test at once.
TEST(DataSetModel, PassesTheModelTesterThroughEditsAndReopens)
{
    MemTable t;
    fillBooks(t, 5);
    DataSource ds(&t);
    DataSetModel model;
    model.SetDataSource(&ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.columnCount(), 4);
    // Display text comes from the field's formatted text, so the second book's price shows with a
    // decimal comma as "3,00".
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), "3,00");
    // The edit role gives the date as day/month/year text, so an editor opens on the same form the
    // cell shows.
    EXPECT_EQ(model.data(model.index(1, 3), Qt::EditRole).toString(), "02/03/2031");
    // With no columns set, headers fall back to field names, and column 1 is NOME.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "NOME");

    // setData on row 3 moves the table to that record, and RecNo is 1-based so it reads 4. Through
    // the data source's auto-edit it also puts the table into edit, and the value shows once
    // posted.
    EXPECT_TRUE(model.setData(model.index(3, 1), "Cambiato"));
    EXPECT_EQ(t.RecNo(), 4);
    t.Post();
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), "Cambiato");
    // Appending and posting a sixth record must grow rowCount to 6 in a way the tester accepts.
    t.Append();
    t.FieldByName("ID").SetAsInteger(6);
    t.Post();
    EXPECT_EQ(model.rowCount(), 6);
    // Delete removes the current record, which is the one just appended. Sorting by ID with true
    // then puts 5 on row 0.
    t.Delete();
    t.SortBy("ID", true);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "5");
    // Closing the table must empty the model rather than leave stale rows.
    t.Close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(DataSetModel, EditingHonoursAutoEditAndReadOnlyColumns)
{
    MemTable t;
    fillBooks(t, 2);
    DataSource ds(&t);
    ds.SetAutoEdit(false);
    DataSetModel model;
    model.SetDataSource(&ds);
    // Column 1 is NOME. With AutoEdit off the model refuses the edit instead of calling Edit
    // itself, and State staying Browse checks this.
    EXPECT_FALSE(model.setData(model.index(0, 1), "x"));
    EXPECT_EQ(t.State(), DataSetState::Browse);

    DBGridColumn nome("NOME");
    nome.ReadOnly = true;
    // setColumns replaces the columns taken from the fields, so indices now follow this list: 0 is
    // ID and 1 is the read-only NOME.
    model.setColumns({DBGridColumn("ID"), nome});
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
}

TEST(DataSetModel, RowColoursAreReadPerRow)
{
    MemTable t;
    fillBooks(t, 3);
    DataSource ds(&t);
    DataSetModel model;
    model.SetDataSource(&ds);
    // RowColor receives the data set positioned on the row being asked for. An invalid QColor
    // means no background, and data() reports that as an invalid variant.
    model.RowColor = [](DataSet &d) {
        return d.FieldByName("ID").AsInteger() == 2 ? QColor(0xC0, 0xDC, 0xC0) : QColor();
    };
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::BackgroundRole).isValid());
    // Row 1 holds ID 2, and its colour applies to every column of that row, here column 3.
    EXPECT_EQ(model.data(model.index(1, 3), Qt::BackgroundRole).value<QColor>(), QColor(0xC0, 0xDC, 0xC0));
}

class LargeQuery : public CatalogueTest
{
};

// The model reads a query in batches of setFetchBatch instead of the whole result, and each
// fetchMore adds exactly one batch.
TEST_F(LargeQuery, RowsAreFetchedOnDemand)
{
    addAuthors(1200);
    SqlQuery q(tr.get(), "SELECT ID, NOME FROM AUTORI ORDER BY ID");
    q.Open();
    DataSource ds(&q);
    DataSetModel model;
    model.setFetchBatch(100);
    model.SetDataSource(&ds);
    EXPECT_LE(model.rowCount(), 100);
    // FetchedCount is the number of rows the query has read. Staying below 1200 shows that opening
    // did not walk the cursor to the end.
    EXPECT_LT(q.FetchedCount(), 1200) << "opening did not read the whole result";
    EXPECT_TRUE(model.canFetchMore({}));
    const int before = model.rowCount();
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), before + 100);
    EXPECT_LT(q.FetchedCount(), 1200);

    // The tester fetches more itself; the model must stay consistent.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Even after the tester's own fetchMore calls, the model still holds fewer than all 1200 rows.
    EXPECT_LT(model.rowCount(), 1200);

    // A jump to the end brings the rows in between into the model.
    q.Last();
    // Moving the query to its last record forces every row up to it into the model. rowCount
    // therefore reaches 1200, nothing is left to fetch, and the current row is the 0-based 1199.
    EXPECT_EQ(model.rowCount(), 1200);
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(model.currentRow(), 1199);
}

TEST(DBGrid, FollowsAndMovesTheCursor)
{
    MemTable t;
    fillBooks(t, 50);
    DataSource ds(&t);
    DBGrid grid;
    grid.SetDataSource(&ds);
    grid.SetRowSelect(true);
    grid.resize(400, 200);
    grid.show();
    // Record 30 (1-based) becomes grid row 29, and the grid scrolls so that row is among those on
    // screen.
    t.SetRecNo(30);
    EXPECT_EQ(grid.currentIndex().row(), 29);
    // visibleRowRecNos lists the record numbers on screen, and visibleKeyValues gives the ID of
    // those same rows in the same order. Here ID equals the record number, so the two first
    // entries match.
    const QList<int> shown = grid.visibleRowRecNos();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.contains(30)) << "scrolled to the current row";
    EXPECT_EQ(grid.visibleKeyValues("ID").size(), shown.size());
    EXPECT_EQ(grid.visibleKeyValues("ID").first().toInt(), shown.first());

    // Choosing row 4 in the view moves the table to record 5, and row-select mode marks the whole
    // row as selected.
    grid.setCurrentIndex(grid.model()->index(4, 1));
    EXPECT_EQ(t.RecNo(), 5);
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(4, {}));
}

// Moving a column carries its width, filter text and pick list along with it.
TEST(DBGrid, ColumnsMoveResizeAndKeepTheirFilterBoxes)
{
    MemTable t;
    fillBooks(t, 2);
    DataSource ds(&t);
    DBGrid grid;
    grid.SetDataSource(&ds);
    DBGridColumn kind("NOME", "TITOLO", 120);
    kind.PickList = QStringList{"Libro 1", "Libro 2"};
    grid.SetColumns({DBGridColumn("ID", "ID", 48), kind, DBGridColumn("PREZZO", "PREZZO", 54)});
    grid.SetShowFilterRow(true);
    grid.resize(400, 200);
    grid.show();
    EXPECT_EQ(grid.ColumnWidth(1), 120);
    grid.SetFilterText(1, "libro");
    // MoveColumn(2, 0) brings PREZZO to the front, which pushes ID to position 1 and NOME to 2.
    // The filter text typed at position 1 must follow NOME to position 2.
    grid.MoveColumn(2, 0);
    EXPECT_EQ(grid.Column(0).FieldName, "PREZZO");
    EXPECT_EQ(grid.FindColumn("NOME"), 2);
    EXPECT_EQ(grid.FilterText(2), "libro") << "the text stays with its column";
    EXPECT_EQ(grid.Column(2).PickList.size(), 2);
    // The filter row lies between the titles and the rows.
    EXPECT_GT(grid.viewport()->geometry().top(), grid.horizontalHeader()->geometry().bottom() + 10);
}

// A grid with the filter row sits beside an identical grid without one in the same layout, so both
// get the same height. The band must sit right under the titles and take its height out of the
// rows area only.
TEST(DBGrid, FilterRowSitsUnderTheTitlesAndLeavesTheRowsShown)
{
    MemTable t;
    fillBooks(t, 60);
    DataSource ds(&t);
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *plain = new DBGrid;
    auto *filtered = new DBGrid;
    layout->addWidget(plain);
    layout->addWidget(filtered);
    plain->SetDataSource(&ds);
    filtered->SetDataSource(&ds);
    filtered->SetShowFilterRow(true);
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const auto *filterRow = filtered->findChild<GridFilterRow *>();
    ASSERT_NE(filterRow, nullptr);
    const int band = filterRow->height();
    ASSERT_GT(band, 0);
    // check applies the same geometry rules after each layout change, and when labels the stage
    // that failed.
    auto check = [&](const char *when) {
        const QRect titles = filtered->horizontalHeader()->geometry();
        const QRect rows = filtered->viewport()->geometry();
        EXPECT_GT(rows.height(), 300) << when;
        EXPECT_EQ(titles.top(), plain->horizontalHeader()->geometry().top()) << when << ": titles on top";
        EXPECT_EQ(titles.height(), plain->horizontalHeader()->height()) << when;
        // QRect's bottom is inclusive, so the band starts one pixel below the header. It spans the
        // header's width and keeps its own fixed height.
        EXPECT_EQ(filterRow->geometry(), QRect(titles.left(), titles.bottom() + 1, titles.width(), band)) << when;
        // The viewport starts right under the band and is shorter than the plain grid's by exactly
        // the band, so the band is not laid over the rows.
        EXPECT_EQ(rows.top(), titles.bottom() + 1 + band) << when;
        EXPECT_EQ(rows.height(), plain->viewport()->height() - band) << when;
        // Row 0 stays at the viewport top and is hit at (5, 5), showing the band covers no rows.
        EXPECT_EQ(filtered->rowViewportPosition(0), 0) << when;
        EXPECT_EQ(filtered->indexAt(QPoint(5, 5)).row(), 0) << when;
        EXPECT_GT(filtered->visibleRowRecNos().size(), 10) << when;
    };
    check("shown");
    // Relayouts and toggling must not stack the band up.
    window.resize(1000, 600);
    QApplication::processEvents();
    check("resized");
    // Hiding the band must give back exactly the plain grid's geometry.
    filtered->SetShowFilterRow(false);
    EXPECT_EQ(filtered->viewport()->geometry().top(), plain->viewport()->geometry().top());
    EXPECT_EQ(filtered->viewport()->height(), plain->viewport()->height());
    filtered->SetShowFilterRow(true);
    check("shown again");
}

} // namespace
