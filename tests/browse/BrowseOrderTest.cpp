// The order of the list: series numbers as a bookseller reads them, and the
// columns, widths and sort the user left coming back at the next start, also
// when the program ends with its backup.
#include "support/MainWindowFixture.h"

#include "browse/BrowsePage.h"
#include "widgets/DBGrid.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QTest>

class BrowseOrderTest : public MainWindowTest
{
protected:
    // One publisher and series; the numbers as booksellers type them.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        startArc();
        exec(QStringLiteral("DELETE FROM LIBRI"));
        exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (1, 'Urania')"));
        exec(QStringLiteral("INSERT INTO COLLANE (ID, NOME) VALUES (1, 'Classici')"));
        const struct
        {
            int id;
            const char *number, *title;
        } items[] = {{1, "118", "Delta"}, {2, "12", "Alfa"},   {3, "124", "Beta"},
                     {4, "bis", "Gamma"}, {5, "3", "Epsilon"}, {6, nullptr, "Zeta"}};
        for (const auto &i : items)
            exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, EDITORE, COLLANA, NUMCOLL, MODIFICATO) "
                                "VALUES (%1, '%2', 0, 0, 1, 1, %3, 0)")
                     .arg(i.id)
                     .arg(QLatin1String(i.title))
                     .arg(i.number ? QStringLiteral("'%1'").arg(QLatin1String(i.number)) : QStringLiteral("NULL")));
    }
    TFMain &showMain()
    {
        TFMain &w = startMain();
        w.resize(1200, 900);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        return w;
    }
    DBGrid *grid() { return main->Browse->GLibri; }
    QStringList shownFields()
    {
        QStringList out;
        for (const DBGridColumn &c : grid()->Columns())
            if (c.Visible)
                out << c.FieldName;
        return out;
    }
};

TEST_F(BrowseOrderTest, SeriesNumbersSortAsNumbersWhereTheyAreNumbers)
{
    showMain();
    // The list's own order: publisher, series, then the number.
    EXPECT_EQ(browseIds(), (QList<int>{5, 2, 1, 3, 6, 4}));
    clickBrowseTitle(QStringLiteral("NUMCOLL"));
    EXPECT_EQ(browseIds(), (QList<int>{5, 2, 1, 3, 6, 4}));
    clickBrowseTitle(QStringLiteral("NUMCOLL"));
    EXPECT_EQ(browseIds(), (QList<int>{4, 6, 3, 1, 2, 5}));
}

TEST_F(BrowseOrderTest, ColumnsWidthsAndSortComeBackAfterAnEndWithTheBackup)
{
    TFMain &w = showMain();
    // The user drops ISBN, puts AUTORI before TITOLO, widens TITOLO and sorts by title, descending.
    grid()->SetColumnVisible(grid()->FindColumn(QStringLiteral("ISBN")), false);
    grid()->MoveColumn(grid()->FindColumn(QStringLiteral("CAUTORI")), grid()->FindColumn(QStringLiteral("TITOLO")));
    grid()->SetColumnWidth(grid()->FindColumn(QStringLiteral("TITOLO")), 333);
    clickBrowseTitle(QStringLiteral("TITOLO"));
    clickBrowseTitle(QStringLiteral("TITOLO"));
    const QList<int> byTitleDescending = {6, 4, 5, 1, 3, 2}; // Zeta, Gamma, Epsilon, Delta, Beta, Alfa
    ASSERT_EQ(browseIds(), byTitleDescending);
    const QStringList fields = shownFields();
    ASSERT_FALSE(fields.contains(QStringLiteral("ISBN")));
    ASSERT_EQ(fields.indexOf(QStringLiteral("CAUTORI")) + 1, fields.indexOf(QStringLiteral("TITOLO")));

    // The end offers the weekly backup, which closes the catalogue before the settings are written.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("backup")));
    prefs().LastBackup = QDate(2031, 1, 1);
    dialogs.queueButton(UserDialogs::Yes);
    w.FormDestroy();
    ASSERT_TRUE(QFile::exists(dir.file(QStringLiteral("backup/libri 20310303.fdb"))));
    main.reset();
    arc.reset();

    showMain();
    EXPECT_EQ(shownFields(), fields);
    EXPECT_EQ(grid()->ColumnWidth(grid()->FindColumn(QStringLiteral("TITOLO"))), 333);
    EXPECT_EQ(grid()->SortField(), QStringLiteral("TITOLO"));
    EXPECT_TRUE(grid()->SortDescending());
    EXPECT_EQ(browseIds(), byTitleDescending);
    // The next click on the title turns the order round, as after a click.
    clickBrowseTitle(QStringLiteral("TITOLO"));
    EXPECT_EQ(browseIds(), (QList<int>{2, 3, 1, 5, 4, 6}));
}

TEST_F(BrowseOrderTest, PriceColumnsHoldTheWidestUsualPriceWhole)
{
    exec(QStringLiteral("UPDATE LIBRI SET PREZZO = 99999.99, COMPRAPREZZO = 99999.99 WHERE ID = 1"));
    writePreferences({QStringLiteral("Commercio=1")});
    showMain();
    main->ApplyCommerceMode(true);
    ASSERT_TRUE(arc->Varnok.Locate(QStringLiteral("ID"), 1));
    for (const char *field : {"PREZZO", "COMPRAPREZZO"}) {
        const int logical = grid()->horizontalHeader()->logicalIndex(grid()->FindColumn(QLatin1String(field)));
        const QModelIndex cell = grid()->model()->index(arc->Varnok.RecNo() - 1, logical);
        ASSERT_TRUE(cell.data().toString().contains(QStringLiteral("999,99")) ||
                    cell.data().toString().contains(QStringLiteral("999.99")))
            << cell.data().toString().toStdString();
        // What the cell needs to show its text without "...".
        QStyleOptionViewItem option;
        option.initFrom(grid());
        option.font = grid()->font();
        EXPECT_LE(grid()->itemDelegate()->sizeHint(option, cell).width(), grid()->columnWidth(logical)) << field;
    }
}
