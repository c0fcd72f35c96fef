// The discounts and statistics pages: recount, link tables, the item's
// discount, the statistics views.
#include "support/MainWindowFixture.h"
#include "support/SmallDisk.h"

#include "browse/BrowsePage.h"
#include "browse/DiscountsPage.h"
#include "browse/LookupPage.h"
#include "browse/StatisticsPage.h"
#include "browse/TablesPage.h"
#include "browse/logic/DiscountCommands.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"
#include "widgets/DBGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

class DiscountsTest : public MainWindowTest
{
protected:
    // Publishers 1 "Adelphi", 2 "Sellerio & C. <Palermo>"; series 1 "Gialli", 2 "Blu"; items for sale on
    // (1,1) x2, (2,2) x1; a sold item on (1,2).
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The site address and catalogue path set here are the ones passed to LinkTable in the
        // link cases.
        writePreferences({QStringLiteral("Commercio=1"), QStringLiteral("URLSito=http://shop.example/"),
                          QStringLiteral("Catalogo=catalogo")});
        startArc();
        // Removes the template's items so only the four below are counted.
        exec(QStringLiteral("DELETE FROM LIBRI"));
        exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (1, 'Adelphi')"));
        exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (2, 'Sellerio & C. <Palermo>')"));
        exec(QStringLiteral("INSERT INTO COLLANE (ID, NOME) VALUES (1, 'Gialli')"));
        exec(QStringLiteral("INSERT INTO COLLANE (ID, NOME) VALUES (2, 'Blu')"));
        item(1, 0, 1, 1);
        item(2, 0, 1, 1);
        item(3, 0, 2, 2);
        item(4, 2, 1, 2);
        // Main starts after the data is in place, so its pages open on it.
        startMain();
        page = main->tsSconti;
    }
    // Inserts item ID titled "T" plus its ID, with the given state, publisher and series.
    void item(int id, int state, int publisher, int series)
    {
        exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, EDITORE, COLLANA, MODIFICATO) "
                            "VALUES (%1, 'T%1', 0, %2, %3, %4, 0)")
                 .arg(id)
                 .arg(state)
                 .arg(publisher)
                 .arg(series));
    }
    // Refreshes QSconti and formats each row as "publisher/series count discount", for example
    // "Adelphi/Gialli 2 10".
    QStringList rows()
    {
        QStringList out;
        DataSet &q = arc->QSconti;
        q.Refresh();
        for (q.First(); !q.Eof(); q.Next())
            out << QStringLiteral("%1/%2 %3 %4")
                       .arg(q.FieldByName(QStringLiteral("CEDITORE")).AsString(),
                            q.FieldByName(QStringLiteral("CCOLLANA")).AsString())
                       .arg(q.FieldByName(QStringLiteral("NUMLIBRI")).AsInteger())
                       .arg(q.FieldByName(QStringLiteral("SCONTO")).AsFloat());
        return out;
    }
    DiscountsPage *page = nullptr;
};

// The recount counts items for sale per publisher and series pair: the first pair has 2, the
// second 1, and the sold pair is absent. A set discount survives recounts. A pair whose items are
// all sold disappears. Bringing one item back returns the pair with count 1 and discount 0, not
// the earlier 10.
TEST_F(DiscountsTest, RecountKeepsDiscountsDropsSoldPairsAndBringsThemBackAtZero)
{
    QTest::mouseClick(page->sbScontiRefresh, Qt::LeftButton);
    const QStringList first = rows();
    EXPECT_EQ(first,
              (QStringList{QStringLiteral("Adelphi/Gialli 2 0"), QStringLiteral("Sellerio & C. <Palermo>/Blu 1 0")}));
    exec(QStringLiteral("UPDATE SCONTI SET SCONTO = 10 WHERE EDITORE = 1"));
    QTest::mouseClick(page->sbScontiRefresh, Qt::LeftButton);
    QTest::mouseClick(page->sbScontiRefresh, Qt::LeftButton);
    EXPECT_EQ(rows(),
              (QStringList{QStringLiteral("Adelphi/Gialli 2 10"), QStringLiteral("Sellerio & C. <Palermo>/Blu 1 0")}));

    exec(QStringLiteral("UPDATE LIBRI SET STATO = 2 WHERE EDITORE = 1"));
    QTest::mouseClick(page->sbScontiRefresh, Qt::LeftButton);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Sellerio & C. <Palermo>/Blu 1 0")});
    exec(QStringLiteral("UPDATE LIBRI SET STATO = 0 WHERE ID = 1"));
    QTest::mouseClick(page->sbScontiRefresh, Qt::LeftButton);
    EXPECT_EQ(rows().first(), QStringLiteral("Adelphi/Gialli 1 0"));
}

TEST_F(DiscountsTest, ARecountStoppedHalfwayLeavesNothingForTheNextSaveToCommit)
{
    QTest::mouseClick(page->sbScontiRefresh, Qt::LeftButton);
    // A new pair whose row another program is writing: the recount's MERGE
    // fails on it after the counts were set to 0.
    item(5, 0, 2, 1);
    // A second connection inserts the clashing SCONTI row in a transaction it has not committed.
    fb::Connection other;
    other.attach(QString(), dir.file(QStringLiteral("libri.fdb")), {QStringLiteral("SYSDBA"), QString()});
    fb::Transaction otherTr(other);
    fb::Statement(otherTr,
                  QStringLiteral("INSERT INTO SCONTI (EDITORE, COLLANA, SCONTO, NUMLIBRI) VALUES (2, 1, 0, 0)"))
        .execute();
    QTest::mouseClick(page->sbScontiRefresh, Qt::LeftButton);
    // Rolled back only after the click, so the row is held for the whole recount.
    otherTr.rollback();
    EXPECT_TRUE(arc->QSconti.Active());
    arc->TransFB.commitRetaining(); // what the next saved item does
    // The counts the failed recount had set to 0 are gone, so the later commit brought nothing of
    // them along.
    EXPECT_EQ(rows(),
              (QStringList{QStringLiteral("Adelphi/Gialli 2 0"), QStringLiteral("Sellerio & C. <Palermo>/Blu 1 0")}));
}

TEST_F(DiscountsTest, ReadingStatisticsKeepsNoOldRowVersions)
{
    // The statistics stay open for the rest of the run once shown; the oldest
    // active transaction must still move on, or every recount leaves its old
    // row versions behind and the next takes longer.
    main->show();
    main->PageControl1->setCurrentWidget(main->tsStatistiche);
    ASSERT_TRUE(arc->TStat.Active());
    main->PageControl1->setCurrentWidget(page);
    QTest::mouseClick(page->sbScontiRefresh, Qt::LeftButton);
    // Transaction number taken between two recounts. Afterwards the oldest active transaction must
    // be past it, so the statistics' open reading no longer holds it back.
    const qint64 before = scalar(QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE")).toLongLong();
    QTest::mouseClick(page->sbScontiRefresh, Qt::LeftButton);
    EXPECT_GT(scalar(QStringLiteral("SELECT MON$OLDEST_ACTIVE FROM MON$DATABASE")).toLongLong(), before);
}

// Pairs with no items are left out. Clean addresses join the query with "?", others with "&amp;".
// Names are percent-encoded in the address and HTML-escaped in the text.
TEST_F(DiscountsTest, LinkTableEscapesNamesAndFollowsCleanUrls)
{
    QTest::mouseClick(page->sbScontiRefresh, Qt::LeftButton);
    exec(QStringLiteral("UPDATE SCONTI SET SCONTO = 10 WHERE EDITORE = 1"));
    // The extra pair has a discount of 5 but no items, so the table must skip it.
    exec(QStringLiteral("INSERT INTO SCONTI (EDITORE, COLLANA, SCONTO, NUMLIBRI) VALUES (2, 1, 5, 0)"));
    // Refreshes QSconti so LinkTable sees the rows written directly to the database.
    rows();
    for (bool clean : {false, true}) {
        SCOPED_TRACE(clean);
        const QStringList lines = DiscountCommands::LinkTable(arc->QSconti, QStringLiteral("http://shop.example/"),
                                                              QStringLiteral("catalogo"), clean);
        const QString sep = clean ? QStringLiteral("?") : QStringLiteral("&amp;");
        // Two lines come before the rows, each row takes three lines, and one line comes after: 2
        // + 3*2 + 1 = 9.
        ASSERT_EQ(lines.size(), 2 + 3 * 2 + 1); // the NUMLIBRI 0 pair is left out
        // A discount of 10 shows as "In offerta" and "10,00%", with a comma as the decimal mark.
        EXPECT_EQ(lines.at(3),
                  QStringLiteral("<td><a href=\"http://shop.example/catalogo") + sep +
                      QStringLiteral("field_libri_editore_value=Adelphi&amp;items_per_page=10\">Adelphi</a>"
                                     "</td><td><a href=\"http://shop.example/catalogo") +
                      sep +
                      QStringLiteral("field_libri_editore_value=Adelphi&amp;field_libri_collana_value="
                                     "Gialli&amp;items_per_page=10\">Gialli</a></td><td>In offerta</td>"
                                     "<td>10,00%</td><td>2</td>"));
        // A name with "&" and "<" neither breaks the address nor the page.
        EXPECT_TRUE(
            lines.at(6).contains(QStringLiteral("field_libri_editore_value=Sellerio%20%26%20C.%20%3CPalermo%3E")));
        EXPECT_TRUE(lines.at(6).contains(QStringLiteral(">Sellerio &amp; C. &lt;Palermo&gt;</a>")));
        EXPECT_TRUE(lines.at(6).contains(QStringLiteral("<td></td><td></td><td>1</td>"))); // discount 0: empty cells
    }
}

// The file chosen in the queued dialog gets the whole table, from the opening table tag to the
// closing one.
TEST_F(DiscountsTest, GenerateLinkWritesTheChosenFile)
{
    QTest::mouseClick(page->sbScontiRefresh, Qt::LeftButton);
    const QString file = dir.file(QStringLiteral("link.html"));
    dialogs.queueFile(file);
    QTest::mouseClick(page->sbScontiHTML, Qt::LeftButton);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith("<table width=\"100%\""));
    EXPECT_TRUE(text.trimmed().endsWith("</table>"));
}

// A character outside the first plane is written as one numeric reference for its whole code
// point, and as its four UTF-8 bytes in the address.
TEST_F(DiscountsTest, LettersBeyondTheFirstPlaneAreOneReferenceEach)
{
    exec(QStringLiteral("UPDATE EDITORI SET NOME = 'Libri \U0001F4DA' WHERE ID = 1"));
    QTest::mouseClick(page->sbScontiRefresh, Qt::LeftButton);
    const QStringList lines = DiscountCommands::LinkTable(arc->QSconti, QString(), QString(), true);
    EXPECT_TRUE(lines.at(3).contains(QStringLiteral(">Libri &#128218;</a>"))) << lines.at(3).toStdString();
    EXPECT_TRUE(lines.at(3).contains(QStringLiteral("value=Libri%20%F0%9F%93%9A&amp;")));
    EXPECT_FALSE(lines.at(3).contains(QStringLiteral("&#55357;"))); // no half of a pair
}

TEST_F(DiscountsTest, GenerateLinkOnAFullDiskKeepsTheEarlierFileAndSaysSo)
{
    // Skipped where no small disk can be mounted.
    SmallDisk disk(dir.file(QStringLiteral("small")), 64);
    if (!disk.available())
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    // Enough pairs for a table larger than the disk.
    for (int i = 10; i < 400; ++i) {
        exec(QStringLiteral("INSERT INTO COLLANE (ID, NOME) VALUES (%1, 'Collana con un nome lungo %1')").arg(i));
        item(i, 0, 1, i);
    }
    QTest::mouseClick(page->sbScontiRefresh, Qt::LeftButton);
    const QString file = disk.file(QStringLiteral("link.html"));
    // A 40 KiB file stands in the way; after the failed write it must still be there byte for
    // byte.
    const QByteArray earlier(40 * 1024, 'x');
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(earlier), earlier.size());
    }
    dialogs.queueFile(file);
    QTest::mouseClick(page->sbScontiHTML, Qt::LeftButton);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].startsWith(QStringLiteral("Genera tabella|Impossibile scrivere ")));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), earlier);
    // Only the earlier file is left in the folder, with no extra file beside it.
    EXPECT_EQ(QDir(disk.file(QString())).entryList(QDir::Files), QStringList{QStringLiteral("link.html")});
}

// Another connection holds an uncommitted update on a SCONTI row, so the recount meets a lock
// conflict. It reports that conflict in Italian and leaves the discounts as they were.
TEST_F(DiscountsTest, RecountHeldUpByAnotherDeskSaysSoInItalian)
{
    QTest::mouseClick(page->sbScontiRefresh, Qt::LeftButton);
    fb::Connection other;
    other.attach(QString(), dir.file(QStringLiteral("libri.fdb")), {QStringLiteral("SYSDBA"), QString()});
    fb::Transaction lock(other);
    lock.start();
    fb::Statement(lock, QStringLiteral("UPDATE SCONTI SET SCONTO = 3 WHERE EDITORE = 1")).execute();
    dialogs.clear();
    QTest::mouseClick(page->sbScontiRefresh, Qt::LeftButton);
    lock.rollback();
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Ricalcola|Ricalcolo interrotto, gli sconti non sono stati cambiati: "
                                         "Il libro è in modifica su un altro computer. Riprova fra poco.")});
    EXPECT_EQ(rows(),
              (QStringList{QStringLiteral("Adelphi/Gialli 2 0"), QStringLiteral("Sellerio & C. <Palermo>/Blu 1 0")}));
}

TEST_F(DiscountsTest, TheGridShowsFourColumnsUnderTheirTitles)
{
    QTest::mouseClick(page->sbScontiRefresh, Qt::LeftButton);
    QStringList titles;
    const QAbstractItemModel *model = page->GSconti->model();
    // Hidden columns are skipped, so only the four shown titles are compared.
    for (int c = 0; c < model->columnCount(); ++c)
        if (!page->GSconti->isColumnHidden(c))
            titles << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("EDITORE"), QStringLiteral("COLLANA"), QStringLiteral("NUM LIBRI"),
                                   QStringLiteral("SCONTO")}));
}

// Double-clicking the discount of item 3 (publisher 2, series 2) opens the discounts page on
// publisher 2. Item 9 has no series and still switches pages.
TEST_F(DiscountsTest, DoubleClickOnTheDiscountShowsThePageAlsoWithoutSeries)
{
    QTest::mouseClick(page->sbScontiRefresh, Qt::LeftButton);
    ASSERT_TRUE(arc->TLibri.Locate(QStringLiteral("ID"), 3));
    page->eScontoDblClick();
    EXPECT_EQ(main->PageControl1->currentWidget(), static_cast<QWidget *>(page));
    EXPECT_EQ(arc->QSconti.FieldByName(QStringLiteral("EDITORE")).AsInteger(), 2);

    main->PageControl1->setCurrentWidget(main->Browse);
    exec(
        QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, EDITORE, MODIFICATO) VALUES (9, 'S', 0, 0, 1, 0)"));
    arc->TLibri.Refresh();
    ASSERT_TRUE(arc->TLibri.Locate(QStringLiteral("ID"), 9));
    page->eScontoDblClick();
    EXPECT_EQ(main->PageControl1->currentWidget(), static_cast<QWidget *>(page));
}

TEST_F(DiscountsTest, StatisticsOpenWhenTheirPageIsFirstShown)
{
    exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME) VALUES (1, 'Eco Umberto')"));
    main->show();
    // The recount reopens only datasets that were already open, so the statistics stay closed.
    QTest::mouseClick(page->sbScontiRefresh, Qt::LeftButton); // re-opens only what was open
    EXPECT_FALSE(arc->TStat.Active());
    main->PageControl1->setCurrentWidget(main->tsStatistiche);
    ASSERT_TRUE(arc->TStat.Active());
    // The first time the statistics page is shown, TStat opens on STAT_AUTORI, which holds the
    // author inserted above.
    EXPECT_EQ(arc->TStat.TableName(), QStringLiteral("STAT_AUTORI"));
    EXPECT_FALSE(arc->TStat.IsEmpty());
}

TEST_F(DiscountsTest, StatisticsLinkOnlyForCategoriesAndFilterByTheViewsColumn)
{
    StatisticsPage *stats = main->tsStatistiche;
    main->PageControl1->setCurrentWidget(stats);
    // All five choices set StatTable and TStat's view to match. The categories link is shown only
    // for choice 1.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        QTest::mouseClick(stats->statChoice->button(i), Qt::LeftButton);
        EXPECT_EQ(stats->StatTable(), i);
        EXPECT_EQ(arc->TStat.TableName(), DiscountCommands::StatisticsView(i));
        EXPECT_EQ(stats->sbLinkCategorie->isVisibleTo(stats), i == 1);
    }
    // "Editori": the browse list on the publisher of the current row.
    QTest::mouseClick(stats->statChoice->button(3), Qt::LeftButton);
    ASSERT_TRUE(arc->TStat.Locate(QStringLiteral("EDITORE"), QStringLiteral("Adelphi")));
    // Filter 7 takes the publisher from TStat's EDITORE column and shows the browse list.
    main->Impostafiltro1Click(7);
    EXPECT_EQ(main->PageControl1->currentWidget(), static_cast<QWidget *>(main->Browse));
    EXPECT_EQ(browseIds(), (QList<int>{1, 2})); // "Da vendere" stays on: item 4 is sold
}

// The popup a right click on GRID's rows opens.
QMenu *rightClick(DBGrid *grid)
{
    // Sent at point (5,5) on the viewport, so the popup opens synchronously and is left as the
    // active popup.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), grid->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(grid->viewport(), &event);
    // Null when no popup opened. The caller closes the menu it gets.
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// Every grid's popup has its own name and a "&Imposta filtro" action, which emits
// setFilterRequested with that table's tag. The discounts grid is also followed end to end, from
// its first row to the browse list.
TEST_F(DiscountsTest, EveryGridPopupSetsTheFilterWithItsTable)
{
    const struct
    {
        QWidget *page;
        DBGrid *grid;
        const char *menu;
        int tag;
    } cases[] = {
        {page, page->GSconti, "pmSconti", 11},
        {main->tsStatistiche, main->tsStatistiche->GStat, "pmStat", 7},
        {main->Autori, main->Autori->grid, "pmAutori", 1},
        {main->Editori, main->Editori->grid, "pmEditori", 2},
        {main->Collane, main->Collane->grid, "pmCollane", 3},
        {main->Tabelle, main->Tabelle->GCategorie, "pmCategorie", 4},
        {main->Tabelle, main->Tabelle->GLingue, "pmLingue", 6},
        {main->Tabelle, main->Tabelle->gFormati, "pmFormati", 8},
        {main->Tabelle, main->Tabelle->gSupporti, "pmSupporti", 9},
        {main->Tabelle, main->Tabelle->gTipoAudio, "pmAudio", 10},
    };
    main->show();
    main->PageControl1->setCurrentWidget(page);
    // The routing by tag: the discount row's publisher and series reach the browse list.
    QTest::mouseClick(page->sbScontiRefresh, Qt::LeftButton);
    arc->QSconti.First();
    QMenu *menu = rightClick(page->GSconti);
    ASSERT_NE(menu, nullptr);
    menu->actions().first()->trigger();
    menu->close();
    EXPECT_EQ(main->PageControl1->currentWidget(), static_cast<QWidget *>(main->Browse));
    // The first row is the first publisher and series pair, whose items for sale are 1 and 2.
    EXPECT_EQ(browseIds(), (QList<int>{1, 2}));

    for (const auto &c : cases) {
        SCOPED_TRACE(c.menu);
        main->PageControl1->setCurrentWidget(c.page);
        QSignalSpy spy(c.page, SIGNAL(setFilterRequested(int)));
        QMenu *popup = rightClick(c.grid);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->objectName(), QString::fromLatin1(c.menu));
        QAction *set = nullptr;
        for (QAction *a : popup->actions())
            if (a->text() == QStringLiteral("&Imposta filtro"))
                set = a;
        ASSERT_NE(set, nullptr);
        set->trigger();
        popup->close();
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toInt(), c.tag);
    }
}
