// The lookup value merge, opened from the lookup pages' popups.
#include "support/MainWindowFixture.h"

#include "browse/LookupPage.h"
#include "browse/MergeWindow.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"
#include "widgets/DBLookupComboBox.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using LookupMerge::Kind;

// Each test gets a freshly seeded catalogue, a started main window and its own merge window built
// on the same catalogue, shown without being modal so the test can click inside it.
class MergeTest : public MainWindowTest
{
protected:
    // Publishers 1 "Adelphi" (items 1, 2), 2 "Adelfi" (item 3), 3 "Einaudi" (none);
    // authors 1 "Rossi" (item 1), 2 "Rosi" (items 2, 3).
    void SetUp() override
    {
        MainWindowTest::SetUp();
        startArc();
        // Emptying the items first means the counts checked later come only from the three items
        // inserted here.
        exec(QStringLiteral("DELETE FROM LIBRI"));
        exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME, MODIFICATO) VALUES (1, 'Adelphi', 0)"));
        exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME, MODIFICATO) VALUES (2, 'Adelfi', 0)"));
        exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME, MODIFICATO) VALUES (3, 'Einaudi', 0)"));
        exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME, MODIFICATO) VALUES (1, 'Rossi', 0)"));
        exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME, MODIFICATO) VALUES (2, 'Rosi', 0)"));
        // Items 1 and 2 go to publisher 1, item 3 to publisher 2, so publisher 2 has one item to
        // move and publisher 3 has none.
        for (auto [id, publisher] : std::initializer_list<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 2}})
            exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, EDITORE, MODIFICATO) "
                                "VALUES (%1, 'T%1', 0, 0, %2, 0)")
                     .arg(id)
                     .arg(publisher));
        for (auto [author, item] : std::initializer_list<std::pair<int, int>>{{1, 1}, {2, 2}, {2, 3}})
            exec(QStringLiteral("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (%1, %2, 0)")
                     .arg(author)
                     .arg(item));
        startMain();
        // Built after startMain, over the catalogue the fixture opened.
        window = std::make_unique<TFDataMerge>(*arc);
    }
    void TearDown() override
    {
        // Destroyed before the base teardown, since the window was built on *arc.
        window.reset();
        MainWindowTest::TearDown();
    }
    // Pages is indexed by the Kind value cast to a position.
    TFDataMerge::Page &page(Kind k) { return window->Pages[size_t(k)]; }
    // As the main window opens it, shown (not modal, so the test can click).
    void open(Kind k, const QVariant &remove)
    {
        // Prepare selects the page and sets the value to remove; show() instead of exec() leaves
        // control with the test.
        window->Prepare(k, remove);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Publisher of items 1, 2 and 3 in that order; {1, 1, 2} as seeded.
    QVariantList publishers() { return column(QStringLiteral("SELECT EDITORE FROM LIBRI ORDER BY ID")); }
    QVariantList column(const QString &sql)
    {
        QVariantList out;
        // Reads through arc's own transaction, TransFB.
        fb::Statement st(arc->TransFB, sql);
        st.open();
        while (st.fetch())
            out << st.value(0);
        return out;
    }
    std::unique_ptr<TFDataMerge> window;
};

TEST_F(MergeTest, MergedPublisherMovesItsItemsIsDeletedAndTheKeptOneIsMarked)
{
    // Removing publisher 2: its id shows as "2" and its count as "1" (item 3). Keeping publisher 1
    // shows a count of 2 (items 1 and 2).
    open(Kind::Editori, 2);
    TFDataMerge::Page &p = page(Kind::Editori);
    EXPECT_EQ(window->pages->currentWidget(), p.page);
    EXPECT_EQ(p.badId->text(), QStringLiteral("2"));
    EXPECT_EQ(p.badCount->text(), QStringLiteral("1"));
    p.good->SetKeyValue(1);
    // The kept value is set from code, not by the user, so the count labels are refreshed
    // explicitly.
    window->RefreshLabels(Kind::Editori);
    EXPECT_EQ(p.goodCount->text(), QStringLiteral("2"));
    QTest::mouseClick(p.unisci, Qt::LeftButton);
    EXPECT_EQ(window->result(), int(QDialog::Accepted));
    // After the merge, item 3 points to publisher 1, row 2 is gone, the kept row has MODIFICATO
    // set to 1, the keep box is cleared and publisher 1 counts all three items.
    EXPECT_EQ(publishers(), (QVariantList{1, 1, 1}));
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM EDITORI ORDER BY ID")), (QVariantList{1, 3}));
    EXPECT_EQ(column(QStringLiteral("SELECT MODIFICATO FROM EDITORI WHERE ID = 1")).value(0).toInt(), 1);
    EXPECT_TRUE(p.good->KeyValue().isNull());
    EXPECT_EQ(LookupMerge::Count(*arc, Kind::Editori, 1), 3);
}

// Keeping author 2 in place of author 2 leaves the links at {1, 2, 2}. Keeping 1 with cancella off
// moves items 2 and 3 to author 1 but leaves the row of author 2 in AUTORI.
TEST_F(MergeTest, SameValueOrCancellaOffKeepBothValues)
{
    TFDataMerge::Page &p = page(Kind::Autori);
    open(Kind::Autori, 2);
    p.good->SetKeyValue(2);
    QTest::mouseClick(p.unisci, Qt::LeftButton);
    EXPECT_EQ(column(QStringLiteral("SELECT AUTORE FROM AUTORILIBRI ORDER BY LIBRO")), (QVariantList{1, 2, 2}));

    open(Kind::Autori, 2);
    p.good->SetKeyValue(1);
    p.cancella->setChecked(false);
    QTest::mouseClick(p.unisci, Qt::LeftButton);
    EXPECT_EQ(column(QStringLiteral("SELECT AUTORE FROM AUTORILIBRI ORDER BY LIBRO")), (QVariantList{1, 1, 1}));
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM AUTORI ORDER BY ID")), (QVariantList{1, 2}));
}

TEST_F(MergeTest, SwapMovesTheKeptValueAndAnEmptyKeepSideChangesNothing)
{
    TFDataMerge::Page &p = page(Kind::Editori);
    // Opened with no value to remove. The first swap moves 3 to the remove side and empties the
    // keep side; a second swap, with nothing to keep, leaves both sides as they are.
    open(Kind::Editori, QVariant());
    p.good->SetKeyValue(3);
    QTest::mouseClick(p.scambia, Qt::LeftButton);
    EXPECT_TRUE(p.good->KeyValue().isNull());
    EXPECT_EQ(p.bad->KeyValue().toInt(), 3);
    EXPECT_EQ(p.badId->text(), QStringLiteral("3"));
    QTest::mouseClick(p.scambia, Qt::LeftButton);
    EXPECT_TRUE(p.good->KeyValue().isNull());
    EXPECT_EQ(p.bad->KeyValue().toInt(), 3);
}

TEST_F(MergeTest, ALockedRowStopsTheMergeWithTheEditorsWordsAndChangesNothing)
{
    // Another desk holds the publisher to keep.
    fb::Connection other;
    // A second connection to the same database file holds publisher 1 through an uncommitted
    // update until the rollback after the click.
    other.attach(QString(), dir.file(QStringLiteral("libri.fdb")), {QStringLiteral("SYSDBA"), QString()});
    fb::Transaction lock(other);
    lock.start();
    fb::Statement(lock, QStringLiteral("UPDATE EDITORI SET NOME = 'Adelphi' WHERE ID = 1")).execute();
    open(Kind::Editori, 2);
    page(Kind::Editori).good->SetKeyValue(1);
    // Cleared so that only the merge's own message is compared; each recorded entry reads
    // "title|text".
    dialogs.clear();
    QTest::mouseClick(page(Kind::Editori).unisci, Qt::LeftButton);
    lock.rollback();
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Merge|Unione non fatta, nessun dato è stato cambiato: "
                                         "Il libro è in modifica su un altro computer. Riprova fra poco.")});
    // Nothing moved: items still {1, 1, 2}, all three publishers present and MODIFICATO of the
    // kept row still 0.
    EXPECT_EQ(publishers(), (QVariantList{1, 1, 2}));
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM EDITORI ORDER BY ID")), (QVariantList{1, 2, 3}));
    EXPECT_EQ(column(QStringLiteral("SELECT MODIFICATO FROM EDITORI WHERE ID = 1")).value(0).toInt(), 0);
}

TEST_F(MergeTest, ItalianTitleAndShortcutsThatReachTheDropDowns)
{
    open(Kind::Autori, 2);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Unione dei valori doppi"));
    TFDataMerge::Page &p = page(Kind::Autori);
    // Alt shortcuts only reach a window that is active, hence the wait.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Alt+T reaches the keep drop-down and Alt+C the remove drop-down.
    QTest::keyClick(window.get(), Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(p.good->hasFocus());
    QTest::keyClick(window.get(), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(p.bad->hasFocus());
}

TEST_F(MergeTest, PublishersPopupOpensTheEditoriPageOnTheCurrentRow)
{
    main->PageControl1->setCurrentWidget(main->Editori);
    // The row under the cursor in the publishers table becomes the value to remove.
    ASSERT_TRUE(arc->TEditori.Locate(QStringLiteral("ID"), 2));
    QAction *merge = main->Editori->popup->findChild<QAction *>(QStringLiteral("pmEditoriMerge"));
    ASSERT_NE(merge, nullptr);
    // The modal window is answered by closing it as soon as it shows.
    QTimer::singleShot(0, [this] {
        auto *w = main->findChild<TFDataMerge *>();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->pages->currentWidget(), w->Pages[size_t(Kind::Editori)].page);
        EXPECT_EQ(w->Pages[size_t(Kind::Editori)].bad->KeyValue().toInt(), 2);
        w->reject();
    });
    merge->trigger();
}
