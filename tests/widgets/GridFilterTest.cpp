// The filter row's texts as SQL conditions, and title sorting on queries.
#include "WidgetsFixture.h"
#include "support/ScriptedDialogs.h"
#include "catalogue/data/DataError.h"
#include "catalogue/data/SqlQuery.h"
#include "widgets/DBGrid.h"
#include "widgets/GridFilter.h"
#include "widgets/GridSorter.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

namespace {

// Builds a filter column. Giving a pick list marks it coded, so typed text is matched against the
// entries and replaced by the index of the matching entry.
GridFilter::Column col(const char *expr, FieldType type, QStringList pick = {})
{
    GridFilter::Column c;
    c.expression = QString::fromLatin1(expr);
    c.type = type;
    c.coded = !pick.isEmpty();
    c.pickList = pick;
    return c;
}

// One row of the table-driven test: a label, the column, what the user types and the exact SQL
// expected.
struct FilterCase
{
    const char *name;
    GridFilter::Column column;
    const char *typed;
    const char *expected;
};

// Pick list for the coded TIPO column. An entry's position is the number the condition compares
// with, e.g. "Film" is 2 and "Audiolibro" is 7.
const QStringList kinds = {"Libro", "Musica", "Film", "Fumetto", "Altro", "Ebook", "Rivista", "Audiolibro"};

// Each typed text becomes one SQL condition with wildcards on. Text is upper-cased and compared
// with LIKE, quotes are doubled so they stay inside the literal, and a leading operator is kept.
// '' and "" mean empty, while ! and !! mean null and not null. Numbers and dates are parsed and
// rewritten, coded columns become an index, and blank input gives no condition at all.
TEST(GridFilter, TypedTextsBecomeConditions)
{
    const auto text = col("EDITORI.NOME", FieldType::String);
    const auto num = col("LIBRI.ID", FieldType::Integer);
    const auto price = col("LIBRI.PREZZO", FieldType::Float);
    const auto date = col("LIBRI.COMPRADATA", FieldType::Date);
    const auto kind = col("LIBRI.TIPO", FieldType::Integer, kinds);
    // Traces: in "%mon*ori" the leading % is kept and * becomes %, giving '%MON%ORI%' without a
    // doubled %. ">12,5" is read with a comma and written with a point, and "<15/03/2031" becomes
    // '2031-03-15'. "Audio" has no exact match, so the first entry starting with it wins, which is
    // 7, while "Disco" matches nothing and gives -1.
    const FilterCase cases[] = {
        {"plain text is LIKE with wildcards", text, "mondadori", "UPPER(EDITORI.NOME) LIKE '%MONDADORI%'"},
        {"<> text is NOT LIKE", text, "<>urania", "UPPER(EDITORI.NOME) NOT LIKE '%URANIA%'"},
        {"star becomes percent, no doubled wildcard", text, "%mon*ori", "UPPER(EDITORI.NOME) LIKE '%MON%ORI%'"},
        {"quotes stay a value", text, "O'Brien'; DELETE FROM LIBRI; --",
         "UPPER(EDITORI.NOME) LIKE '%O''BRIEN''; DELETE FROM LIBRI; --%'"},
        {"text ordering keeps the value", text, ">=M", "UPPER(EDITORI.NOME) >= 'M'"},
        {"empty", text, "''", "EDITORI.NOME = ''"},
        {"empty in double quotes", text, "\"\"", "EDITORI.NOME = ''"},
        {"not empty", text, "<>''", "EDITORI.NOME <> ''"},
        {"null", text, "!", "EDITORI.NOME IS NULL"},
        {"not null on a number", num, "!!", "LIBRI.ID IS NOT NULL"},
        {"number without operator", num, " 42 ", "LIBRI.ID = 42"},
        {"number operators", num, "<=7", "LIBRI.ID <= 7"},
        {"number different", num, "<> 3", "LIBRI.ID <> 3"},
        {"decimal comma", price, ">12,5", "LIBRI.PREZZO > 12.5"},
        {"date as ISO literal", date, "<15/03/2031", "LIBRI.COMPRADATA < '2031-03-15'"},
        {"coded exact, any case", kind, "film", "LIBRI.TIPO = 2"},
        {"coded prefix", kind, "Audio", "LIBRI.TIPO = 7"},
        {"coded unknown", kind, "Disco", "LIBRI.TIPO = -1"},
        {"blank text", text, "   ", ""},
    };
    // With SetAddWildcards(true), plain text is wrapped in % on both sides. Without it only a
    // typed * widens the match, as the next test shows.
    GridFilter f;
    f.SetAddWildcards(true);
    for (const FilterCase &c : cases)
        EXPECT_EQ(f.condition(c.column, QString::fromUtf8(c.typed)), QString::fromUtf8(c.expected)) << c.name;
}

// Without added wildcards, "Eco" is an exact LIKE match and "Ec*" matches by prefix.
TEST(GridFilter, WithoutWildcardsOnlyStarsWiden)
{
    GridFilter f;
    const auto text = col("AUTORI.NOME", FieldType::String);
    EXPECT_EQ(f.condition(text, "Eco"), "UPPER(AUTORI.NOME) LIKE 'ECO'");
    EXPECT_EQ(f.condition(text, "Ec*"), "UPPER(AUTORI.NOME) LIKE 'EC%'");
}

// Numbers, decimals and dates are parsed rather than copied. Any text that is not one value of the
// column's type throws DataError before reaching SQL, and 31/02/2031 fails because that date does
// not exist.
TEST(GridFilter, ValuesThatAreNotOfTheColumnsTypeAreRefused)
{
    GridFilter f;
    const struct
    {
        GridFilter::Column column;
        const char *typed;
    } cases[] = {
        {col("LIBRI.ID", FieldType::Integer), "1 OR 1=1"},
        {col("LIBRI.ID", FieldType::Integer), "abc"},
        {col("LIBRI.PREZZO", FieldType::Float), "1; DROP TABLE LIBRI"},
        {col("LIBRI.COMPRADATA", FieldType::Date), "31/02/2031"},
        {col("LIBRI.COMPRADATA", FieldType::Date), "'2031-01-01' OR 1=1"},
    };
    for (const auto &c : cases)
        EXPECT_THROW(f.condition(c.column, c.typed), DataError) << c.typed;
}

// conditions pairs columns with texts by position, skips blank texts and joins the rest with AND.
// When every text is blank it returns an empty string, meaning no filter.
TEST(GridFilter, ConditionsJoinWithAnd)
{
    GridFilter f;
    f.SetAddWildcards(true);
    const std::vector<GridFilter::Column> cols = {col("A.X", FieldType::String), col("B.Y", FieldType::Integer),
                                                  col("C.Z", FieldType::String)};
    EXPECT_EQ(f.conditions(cols, {"eco", "", "!"}), "UPPER(A.X) LIKE '%ECO%' AND C.Z IS NULL");
    EXPECT_EQ(f.conditions(cols, {"", "", ""}), "");
}

// pickIndex ignores case and tries a full match before a prefix match, returning -1 when nothing
// fits. "si" is entry 1 and "in" is the prefix of entry 2.
TEST(GridFilter, PickIndexPrefersExactThenPrefix)
{
    const QStringList letto = {"NO", "SI", "In lettura", "Abbandonato", "Consultazione"};
    EXPECT_EQ(GridFilter::pickIndex(letto, "si"), 1);
    EXPECT_EQ(GridFilter::pickIndex(letto, "in"), 2);
    EXPECT_EQ(GridFilter::pickIndex(letto, "x"), -1);
}

// Adds six authors, the sixth with two apostrophes in its name, plus two publishers.
// commitRetaining commits them while keeping the transaction in use for the queries below.
class GridOnQuery : public CatalogueTest
{
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        addAuthors(5);
        exec("INSERT INTO AUTORI (ID, NOME) VALUES (6, 'O''Brien'' Flann')");
        exec("INSERT INTO EDITORI (ID, NOME) VALUES (1, 'Adelphi')");
        exec("INSERT INTO EDITORI (ID, NOME) VALUES (2, 'Urania')");
        tr->commitRetaining();
    }
};

// CNOME is only an alias in the SELECT and cannot appear in a WHERE, so the filter must be written
// on the underlying A.NOME.
TEST_F(GridOnQuery, FilterRowNarrowsTheQueryOnTheUnderlyingColumn)
{
    SqlQuery q(tr.get(), "SELECT A.ID, A.NOME AS CNOME FROM AUTORI A ORDER BY A.ID");
    q.Open();
    DataSource ds(&q);
    DBGrid grid;
    grid.SetDataSource(&ds);
    grid.SetFilterWildcards(true);
    grid.SetShowFilterRow(true);

    grid.SetFilterText(grid.FindColumn("CNOME"), "o'brien'");
    grid.ApplyFilter();
    // Both apostrophes are doubled, and wildcards being on adds the surrounding %.
    EXPECT_EQ(q.Filter(), "UPPER(A.NOME) LIKE '%O''BRIEN''%'");
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 6);

    // A text built to end the statement stays a value: no rows, nothing deleted.
    grid.SetFilterText(grid.FindColumn("CNOME"), "x'; DELETE FROM AUTORI; --");
    grid.ApplyFilter();
    EXPECT_EQ(q.RecordCount(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM AUTORI").toInt(), 6);

    // Texts in several columns combine. With CNOME cleared only ID > 4 remains, matching IDs 5 and
    // 6.
    grid.SetFilterText(grid.FindColumn("CNOME"), "");
    grid.SetFilterText(grid.FindColumn("ID"), ">4");
    grid.ApplyFilter();
    EXPECT_EQ(q.RecordCount(), 2);

    // Filtering off keeps the texts and shows every row.
    grid.SetFiltered(false);
    EXPECT_EQ(q.RecordCount(), 6);
    EXPECT_EQ(grid.FilterText(grid.FindColumn("ID")), ">4");
    // Turning filtering back on applies the texts that were kept.
    grid.SetFiltered(true);
    EXPECT_EQ(q.RecordCount(), 2);

    // A bad number is an error and changes nothing.
    grid.SetFilterText(grid.FindColumn("ID"), "4 OR 1=1");
    // The throw happens before the query is reopened, so the earlier 2-row result stays.
    EXPECT_THROW(grid.ApplyFilter(), DataError);
    EXPECT_EQ(q.RecordCount(), 2);
}

// An invalid number typed in the box and confirmed with Enter is reported through the user
// dialogs. The report is captioned with the column's title, not its field name, and the query
// stays unfiltered at 6 rows.
TEST_F(GridOnQuery, ABadFilterTypedInTheRowIsShownUnderTheColumnsTitle)
{
    ScriptedDialogs dialogs;
    setUserDialogs(&dialogs);
    SqlQuery q(tr.get(), "SELECT ID, NOME FROM AUTORI ORDER BY ID");
    q.Open();
    DataSource ds(&q);
    DBGrid grid;
    grid.SetDataSource(&ds);
    grid.SetColumns({DBGridColumn("ID", "Numero", 60), DBGridColumn("NOME", "Nome", 150)});
    grid.SetShowFilterRow(true);
    grid.resize(600, 300);
    grid.show();
    QLineEdit *box = nullptr;
    // The box over ID is found by position. Filter boxes are named "filter…", and only that
    // column's box starts left of 60 pixels, the width given to it.
    for (QLineEdit *e : grid.findChildren<QLineEdit *>())
        if (e->isVisible() && e->geometry().left() < 60 && e->objectName().startsWith("filter"))
            box = e;
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClicks(box, "4 OR 1=1");
    QTest::keyClick(box, Qt::Key_Return);
    // ScriptedDialogs records each message instead of showing a window, so exactly one report is
    // expected.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, "Numero");
    EXPECT_EQ(q.RecordCount(), 6);
    setUserDialogs(nullptr);
}

// Enter in a box re-opens the list from inside the box's own key handling:
// the header empties and fills again, and the box must outlive it. Columns
// taken from the data set (none given) and columns given both meet it.
TEST_F(GridOnQuery, EnterInAFilterBoxReopensTheListAndTheBoxLivesOn)
{
    ScriptedDialogs dialogs;
    setUserDialogs(&dialogs);
    // Runs the same steps with columns taken from the data set and with given columns, since both
    // kinds rebuild the header.
    for (const bool givenColumns : {false, true}) {
        SCOPED_TRACE(givenColumns ? "given columns" : "columns of the data set");
        SqlQuery q(tr.get(), "SELECT ID, NOME FROM AUTORI ORDER BY ID");
        q.Open();
        DataSource ds(&q);
        DBGrid grid;
        grid.SetDataSource(&ds);
        if (givenColumns)
            grid.SetColumns({DBGridColumn("ID", "Numero", 60), DBGridColumn("NOME", "Nome", 150)});
        grid.SetFilterWildcards(true);
        grid.SetShowFilterRow(true);
        grid.resize(600, 300);
        grid.show();
        grid.activateWindow();
        // filter1 is the box over logical column 1, NOME. QPointer becomes null if the box is
        // deleted, and that is what the asserts catch.
        QPointer<QLineEdit> box = grid.findChild<QLineEdit *>("filter1");
        ASSERT_FALSE(box.isNull());
        box->setFocus();
        QTest::keyClicks(box, "brien");
        QTest::keyClick(box, Qt::Key_Return);
        // Checked right after Enter while deferred deletions may still be pending, and again below
        // once they have been delivered.
        ASSERT_FALSE(box.isNull());
        EXPECT_EQ(q.RecordCount(), 1);
        // Whatever was put off until the loop runs again, the same box still serves.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(box.isNull());
        EXPECT_EQ(box->text(), "brien");
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(grid.FilterText(grid.FindColumn("NOME")), "brien");
        // And takes the next key: clearing it and Enter again shows every row.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(box.isNull());
        EXPECT_EQ(q.RecordCount(), 6);
        EXPECT_EQ(grid.findChildren<QLineEdit *>(QRegularExpression("^filter")).size(), 2);
    }
    EXPECT_TRUE(dialogs.shown().isEmpty());
    setUserDialogs(nullptr);
}

// Each column's width, position, visibility and title must survive the query being reopened by a
// filter change. This is checked both for columns made from every field and for given columns.
TEST_F(GridOnQuery, ColumnWidthsVisibilityAndOrderSurviveAFilterChange)
{
    const struct
    {
        const char *name;
        std::vector<DBGridColumn> columns;
    } cases[] = {
        {"every field", {}},
        {"given columns",
         {DBGridColumn("ID", "Numero", 50), DBGridColumn("CNOME", "Nome", 150), DBGridColumn("ALTRO", "Altro", 90)}},
    };
    for (const auto &c : cases) {
        SqlQuery q(tr.get(), "SELECT A.ID, A.NOME AS CNOME, A.NOME AS ALTRO FROM AUTORI A ORDER BY A.ID");
        q.Open();
        DataSource ds(&q);
        DBGrid grid;
        grid.SetDataSource(&ds);
        if (!c.columns.empty())
            grid.SetColumns(c.columns);
        grid.SetShowFilterRow(true);
        grid.resize(600, 300);
        grid.show();
        ASSERT_EQ(grid.ColumnCount(), 3) << c.name;

        grid.SetColumnWidth(grid.FindColumn("ID"), 77);
        QHeaderView *h = grid.horizontalHeader();
        // A width set by resizing the header section, rather than through SetColumnWidth, must be
        // remembered as well.
        h->resizeSection(h->logicalIndex(grid.FindColumn("CNOME")), 133); // as a drag does
        // Moving ALTRO to position 0 shifts ID to 1. ALTRO's width is kept here to compare after
        // it is hidden and shown again.
        grid.MoveColumn(grid.FindColumn("ALTRO"), 0);
        const int altroWidth = grid.ColumnWidth(0);
        grid.SetColumnVisible(0, false);

        // Each filter change re-opens the query.
        grid.SetFilterText(grid.FindColumn("ID"), ">2");
        grid.ApplyFilter();
        ASSERT_EQ(q.RecordCount(), 4) << c.name;
        grid.SetFilterText(grid.FindColumn("ID"), "");
        grid.ApplyFilter();
        ASSERT_EQ(q.RecordCount(), 6) << c.name;

        // After two reopenings nothing has moved: ALTRO is still first and hidden, ID is at 1 with
        // width 77, and CNOME keeps 133.
        EXPECT_EQ(grid.Column(0).FieldName, "ALTRO") << c.name;
        EXPECT_FALSE(grid.Column(0).Visible) << c.name;
        EXPECT_EQ(grid.FindColumn("ID"), 1) << c.name;
        EXPECT_EQ(grid.ColumnWidth(grid.FindColumn("ID")), 77) << c.name;
        EXPECT_EQ(grid.ColumnWidth(grid.FindColumn("CNOME")), 133) << c.name;

        // A retitled column keeps the rest of the layout too.
        grid.SetColumnTitle(grid.FindColumn("CNOME"), "Autore");
        EXPECT_EQ(grid.Column(0).FieldName, "ALTRO") << c.name;
        EXPECT_EQ(grid.ColumnWidth(grid.FindColumn("CNOME")), 133) << c.name;
        EXPECT_EQ(grid.Column(grid.FindColumn("CNOME")).Title, "Autore") << c.name;

        // A column shown again has the width it had before it was hidden.
        grid.SetColumnVisible(0, true);
        EXPECT_EQ(grid.ColumnWidth(0), altroWidth) << c.name;
    }
}

// A title sort on a query rewrites its ORDER BY using the column's position in the select list.
// NOME is 2, so descending gives "2 DESC", and ascending on ID gives "1". The order is kept across
// Close and Open.
TEST_F(GridOnQuery, TitleSortReplacesOrderByWithPositionsAndSurvivesReopen)
{
    SqlQuery q(tr.get(), "SELECT ID, NOME FROM AUTORI ORDER BY ID");
    q.Open();
    EXPECT_TRUE(GridSorter::sort(q, "NOME", true));
    EXPECT_EQ(q.OrderBy(), "2 DESC");
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 6); // "O'Brien' Flann" sorts last
    q.Close();
    q.Open();
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 6);

    EXPECT_TRUE(GridSorter::sort(q, "ID", false));
    EXPECT_EQ(q.OrderBy(), "1");
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 1);
}

// A calculated field is not a column of the SELECT, so the database cannot sort by it. sort
// returns false, drops the original ID DESC order and leaves the query open with all six rows.
TEST_F(GridOnQuery, ASortTheDatabaseCannotRunFallsBackToNoOrder)
{
    SqlQuery q(tr.get(), "SELECT ID, NOME FROM AUTORI ORDER BY ID DESC");
    q.AddCalcField("LUNGO", FieldType::Integer);
    q.Open();
    EXPECT_FALSE(GridSorter::sort(q, "LUNGO", false));
    EXPECT_EQ(q.OrderBy(), "");
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.RecordCount(), 6);
}

// Clicks the title of the column at POSITION, as the user does.
void clickTitle(DBGrid &grid, int position)
{
    QHeaderView *h = grid.horizontalHeader();
    const int logical = h->logicalIndex(position);
    // The click lands in the middle of the section. It is located through the logical index
    // because positions and logical indices differ once columns have moved.
    const QPoint at(h->sectionViewportPosition(logical) + h->sectionSize(logical) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
}

// The first click on a title sorts ascending and the second reverses it, and the header's sort
// indicator follows. This runs for a query sorted by the database and for a table sorted in
// memory.
TEST_F(GridOnQuery, ClickingATitleSortsAndClickingAgainReverses)
{
    SqlQuery q(tr.get(), "SELECT ID, NOME FROM AUTORI ORDER BY ID DESC");
    q.Open();
    MemTable t;
    fillBooks(t, 4);
    t.Open();
    const struct
    {
        const char *name;
        DataSet *data;
        GridSorter::Mode mode;
        const char *sortField, *key;
        // These are the keys of the first record after each click. For the query sorted by name
        // they are ID 1, then 6 (the name with apostrophes sorts last). For the table sorted by
        // price they are ID 1, then 4.
        int firstUp, firstDown;
    } cases[] = {
        {"query, by the database", &q, GridSorter::Mode::Auto, "NOME", "ID", 1, 6},
        {"table, in memory", &t, GridSorter::Mode::InMemory, "PREZZO", "ID", 1, 4},
    };
    for (const auto &c : cases) {
        DataSource ds(c.data);
        DBGrid grid;
        grid.SetDataSource(&ds);
        grid.SetShowFilterRow(true);
        grid.SetTitleSort(true);
        grid.SetSortMode(c.mode);
        grid.resize(600, 300);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid)) << c.name;

        const int column = grid.FindColumn(c.sortField);
        clickTitle(grid, column);
        c.data->First();
        EXPECT_EQ(c.data->FieldByName(c.key).AsInteger(), c.firstUp) << c.name;
        EXPECT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder) << c.name;
        clickTitle(grid, column);
        c.data->First();
        EXPECT_EQ(c.data->FieldByName(c.key).AsInteger(), c.firstDown) << c.name;
        EXPECT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder) << c.name;
    }
}

// A MemTable is sorted by itself, with no SQL. With true the highest price, that of ID 4, comes
// first.
TEST(GridSort, TablesSortInMemory)
{
    MemTable t;
    fillBooks(t, 4);
    GridSorter::sort(t, "PREZZO", true);
    EXPECT_EQ(t.SortField(), "PREZZO");
    t.First();
    EXPECT_EQ(t.FieldByName("ID").AsInteger(), 4);
}

} // namespace
