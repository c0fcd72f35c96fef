// The browse list's filters: status entries, keyword window, column filters
// set from the lookup pages, "Togli filtro", the search by number, row colours.
#include "support/MainWindowFixture.h"

#include "browse/BrowsePage.h"
#include "browse/KeywordWindow.h"
#include "browse/LookupPage.h"
#include "browse/logic/BrowseFilters.h"
#include "widgets/DBGrid.h"

#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>

namespace {

// Sorts a copy ascending, so a comparison does not depend on the order in which the grid shows the
// rows.
QList<int> sorted(QList<int> l)
{
    std::sort(l.begin(), l.end());
    return l;
}

} // namespace

// Fixture with seven items, where item n is in state n-1 and goes to publisher 1 when n is odd and
// to publisher 2 when it is even; for example item 4 is in state 3 with Einaudi. The keyword
// window is built by the test and attached to the main window.
class BrowseTest : public MainWindowTest
{
protected:
    // Items 1..7, item n in state n-1; publishers P1/P2, authors Rossi/Bianchi,
    // keywords 3 "giallo" and 7 "storico".
    void SetUp() override
    {
        MainWindowTest::SetUp();
        startArc();
        exec(QStringLiteral("DELETE FROM LIBRI"));
        exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (1, 'Adelphi')"));
        exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (2, 'Einaudi')"));
        exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME) VALUES (1, 'Mario Rossi')"));
        exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME) VALUES (2, 'Anna Bianchi')"));
        for (int i = 1; i <= 7; ++i)
            exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, EDITORE, MODIFICATO) "
                                "VALUES (%1, 'T%1', 0, %2, %3, 0)")
                     .arg(i)
                     .arg(i - 1)
                     .arg(i % 2 ? 1 : 2));
        // Rossi wrote 1, 2, 3; Bianchi 3, 4.
        for (auto [author, item] : std::initializer_list<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}, {2, 3}, {2, 4}})
            exec(QStringLiteral("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (%1, %2, 0)")
                     .arg(author)
                     .arg(item));
        // Keyword ids 3 and 7 are not row positions, so a filter has to use the ids themselves.
        exec(QStringLiteral("INSERT INTO PAROLE (ID, PAROLA) VALUES (3, 'giallo')"));
        exec(QStringLiteral("INSERT INTO PAROLE (ID, PAROLA) VALUES (7, 'storico')"));
        // 1: both words, 2: giallo, 3: storico.
        for (auto [item, word] : std::initializer_list<std::pair<int, int>>{{1, 3}, {1, 7}, {2, 3}, {3, 7}})
            exec(QStringLiteral("INSERT INTO PAROLELIBRI (LIBRO, PAROLA) VALUES (%1, %2)").arg(item).arg(word));
        startMain();
        parole = std::make_unique<TFParole>(*arc, main.get());
        main->AttachKeywordWindow(parole.get());
    }
    void TearDown() override
    {
        // Released before the base teardown, which destroys the main window it is attached to.
        parole.reset();
        MainWindowTest::TearDown();
    }
    // Cuts the chosen-words grid down to one row, so choices from an earlier case do not carry
    // over. It then locates each id in TParole and includes it; all=true picks the AND button,
    // false the OR button.
    void chooseWords(const QList<int> &ids, bool all)
    {
        parole->sgCerca->setRowCount(1);
        for (int id : ids) {
            ASSERT_TRUE(arc->TParole.Locate(QStringLiteral("ID"), id));
            parole->sbParoleIncludiClick();
        }
        (all ? parole->rbAND : parole->rbOR)->setChecked(true);
    }
    // Same effect as picking entry index in the status list.
    void status(int index) { main->Browse->SelectStatus(index); }

    std::unique_ptr<TFParole> parole;
};

TEST_F(BrowseTest, StatusEntriesNarrowTheList)
{
    // Entry 0 sets no condition; entries 1 to 7 select STATO = index-1 (entry 3 gives STATO = 2,
    // so item 3); entry 8 gives STATO <= 1, which is items 1 and 2. The row counter shows how many
    // rows remain.
    const struct
    {
        int index;
        QString condition;
        QList<int> ids;
    } cases[] = {
        {0, QString(), {1, 2, 3, 4, 5, 6, 7}}, {1, QStringLiteral("STATO = 0"), {1}},
        {3, QStringLiteral("STATO = 2"), {3}}, {6, QStringLiteral("STATO = 5"), {6}},
        {7, QStringLiteral("STATO = 6"), {7}}, {8, QStringLiteral("STATO <= 1"), {1, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(BrowseFilters::StatusCondition(c.index), c.condition);
        status(c.index);
        EXPECT_EQ(arc->StatusCondition, c.condition);
        EXPECT_EQ(sorted(browseIds()), c.ids);
        EXPECT_EQ(main->Browse->stNumero->text(), QString::number(c.ids.size()));
    }
}

// Entry 2 selects STATO = 1. Picking the same entry again does not reread the list, so item 8,
// inserted directly with state 1, stays hidden until a different entry is picked in between.
TEST_F(BrowseTest, SameStatusEntryTwiceRerunsNothing)
{
    status(2);
    EXPECT_EQ(browseIds(), QList<int>{2});
    exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO) VALUES (8, 'T8', 0, 1, 0)"));
    status(2);
    EXPECT_EQ(browseIds(), QList<int>{2});
    status(0);
    status(2);
    EXPECT_EQ(sorted(browseIds()), (QList<int>{2, 8}));
}

// AND form: the subquery counts each item's links to any of the words, and the condition requires
// that count to equal the number of words (2). OR form: IN plus GROUP BY lists each matching item
// once, with no count.
TEST_F(BrowseTest, KeywordFilterMacroAndConditionForTheExample)
{
    const auto all = BrowseFilters::KeywordFilterFor({3, 7}, true);
    EXPECT_EQ(all.macro, QStringLiteral(" ,(SELECT LIBRI.ID AS FILTERED, COUNT(ID) AS QUANTI FROM LIBRI INNER JOIN "
                                        "PAROLELIBRI ON (LIBRI.ID = PAROLELIBRI.LIBRO) WHERE PAROLELIBRI.PAROLA = 3 "
                                        "OR PAROLELIBRI.PAROLA = 7 GROUP BY ID) "));
    EXPECT_EQ(all.condition, QStringLiteral("(LIBRI.ID = FILTERED) AND (QUANTI = 2)"));
    const auto any = BrowseFilters::KeywordFilterFor({3, 7}, false);
    EXPECT_EQ(any.macro,
              QStringLiteral(" ,(SELECT LIBRI.ID AS FILTERED FROM LIBRI INNER JOIN PAROLELIBRI ON "
                             "(LIBRI.ID = PAROLELIBRI.LIBRO) WHERE PAROLELIBRI.PAROLA IN (3, 7) GROUP BY ID) "));
    EXPECT_EQ(any.condition, QStringLiteral("(LIBRI.ID = FILTERED)"));
}

TEST_F(BrowseTest, KeywordFilterSelectsTheItemsCarryingTheWords)
{
    status(0);
    const struct
    {
        QList<int> words;
        bool all;
        QList<int> ids;
    } cases[] = {
        {{3, 7}, true, {1}},  {{3, 7}, false, {1, 2, 3}}, {{3}, true, {1, 2}},
        {{3}, false, {1, 2}}, {{3, 3}, true, {}}, // the count never reaches 2
    };
    parole->show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words.size());
        chooseWords(c.words, c.all);
        // The window reports the ids in the order they were chosen, duplicates included.
        EXPECT_EQ(parole->ChosenIds(), c.words);
        parole->bFiltraClick();
        EXPECT_EQ(sorted(browseIds()), c.ids);
    }
}

TEST_F(BrowseTest, ClosingTheKeywordWindowRemovesOnlyItsFilter)
{
    // Entry 8 leaves items 1 and 2.
    status(8); // items 1 and 2
    main->sbFiltroParoleClick();
    EXPECT_TRUE(parole->isVisible());
    EXPECT_TRUE(main->Browse->sbFiltroParole->isChecked());
    // Closing without "Filtra" leaves the list alone.
    ASSERT_TRUE(main->Browse->SetColumnFilter(QStringLiteral("TITOLO"), QStringLiteral("T")));
    parole->close();
    EXPECT_EQ(sorted(browseIds()), (QList<int>{1, 2}));

    main->sbFiltroParoleClick();
    chooseWords({7}, false);
    // Of items 1 and 2, only item 1 carries word 7.
    parole->bFiltraClick();
    EXPECT_EQ(browseIds(), QList<int>{1});
    // The toggle closes the window. Only the keyword condition is dropped, so the list returns to
    // {1, 2} with the status condition and the column filter still in force.
    main->sbFiltroParoleClick(); // closes
    EXPECT_FALSE(parole->isVisible());
    EXPECT_FALSE(main->Browse->sbFiltroParole->isChecked());
    EXPECT_TRUE(arc->KeywordCondition.isEmpty());
    EXPECT_EQ(arc->StatusCondition, QStringLiteral("STATO <= 1"));
    EXPECT_FALSE(arc->Varnok.Filter().isEmpty());
    EXPECT_EQ(sorted(browseIds()), (QList<int>{1, 2}));
}

TEST_F(BrowseTest, ColumnFiltersFromTwoLookupPagesCombineAndTogliFiltroKeepsTheOthers)
{
    status(0);
    ASSERT_TRUE(arc->TAutori.Locate(QStringLiteral("NOME"), QStringLiteral("Mario Rossi")));
    // Authors page (1) on Mario Rossi leaves items 1, 2 and 3 and switches to the browse page.
    // Publishers page (2) on Adelphi then keeps the odd ones, so {1, 3}.
    main->Impostafiltro1Click(1);
    EXPECT_EQ(sorted(browseIds()), (QList<int>{1, 2, 3}));
    EXPECT_EQ(main->PageControl1->currentWidget(), main->Browse);
    ASSERT_TRUE(arc->TEditori.Locate(QStringLiteral("NOME"), QStringLiteral("Adelphi")));
    main->Impostafiltro1Click(2);
    EXPECT_EQ(sorted(browseIds()), (QList<int>{1, 3}));

    // Keyword filter on top, then "Togli filtro" of the browse grid.
    chooseWords({7}, false);
    parole->show();
    parole->bFiltraClick();
    // Word 7 (items 1, 3) combined with entry 8 (items 1, 2) leaves only item 1.
    status(8);
    EXPECT_EQ(browseIds(), QList<int>{1});
    // Grid 5, the browse grid, clears only the column filters; status and keyword still give {1},
    // and with entry 0 the keyword alone gives {1, 3}.
    main->oglifiltro1Click(5);
    EXPECT_TRUE(arc->Varnok.Filter().isEmpty());
    EXPECT_EQ(arc->StatusCondition, QStringLiteral("STATO <= 1"));
    EXPECT_FALSE(arc->KeywordCondition.isEmpty());
    EXPECT_EQ(browseIds(), QList<int>{1});
    status(0);
    EXPECT_EQ(sorted(browseIds()), (QList<int>{1, 3}));
}

TEST_F(BrowseTest, TogliFiltroOfALookupGridLeavesTheBrowseList)
{
    status(0);
    // Column 1 of the authors grid narrows that table to one author; "Togli filtro" for grid 1
    // brings back both authors and leaves the browse list on Einaudi's even items.
    main->Autori->grid->SetFilterText(1, QStringLiteral("Rossi"));
    main->Autori->grid->ApplyFilter();
    EXPECT_EQ(arc->TAutori.RecordCount(), 1);
    main->Browse->SetColumnFilter(QStringLiteral("CEDITORE"), QStringLiteral("Einaudi"));
    main->oglifiltro1Click(1);
    EXPECT_EQ(arc->TAutori.RecordCount(), 2);
    EXPECT_EQ(sorted(browseIds()), (QList<int>{2, 4, 6}));
}

TEST_F(BrowseTest, ImpostaFiltroRunsTheListOnce)
{
    status(0);
    int opens = 0;
    const auto hook = arc->Varnok.BeforeOpen;
    // Counts each reopen of the browse list while still calling any hook already set; the original
    // hook is restored at the end.
    arc->Varnok.BeforeOpen = [&](DataSet &ds) {
        ++opens;
        if (hook)
            hook(ds);
    };
    main->Browse->SetColumnFilter(QStringLiteral("CEDITORE"), QStringLiteral("Einaudi"));
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(sorted(browseIds()), (QList<int>{2, 4, 6}));
    // The same filter again reads the list again, once.
    opens = 0;
    main->Browse->SetColumnFilter(QStringLiteral("CEDITORE"), QStringLiteral("Einaudi"));
    EXPECT_LE(opens, 1);
    EXPECT_EQ(sorted(browseIds()), (QList<int>{2, 4, 6}));
    opens = 0;
    main->Browse->ClearColumnFilters();
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(arc->Varnok.Filter(), QString());
    arc->Varnok.BeforeOpen = hook;
}

TEST_F(BrowseTest, SearchByNumberMovesOnlyForAPositiveKnownNumber)
{
    status(0);
    auto *search = main->Browse->eRicerca;
    ASSERT_TRUE(arc->Varnok.Locate(QStringLiteral("ID"), 2));
    // Zero, a negative, non-numeric text, empty text and an id that does not exist all leave the
    // current row on item 2.
    for (const char *text : {"0", "-5", "abc", "", "99"}) {
        search->setText(QString::fromLatin1(text));
        main->Browse->eRicercaKeyPress();
        EXPECT_EQ(arc->Varnok.FieldByName(QStringLiteral("ID")).AsInteger(), 2) << text;
    }
    search->setText(QStringLiteral("5"));
    search->setFocus();
    // Return sent to the box itself starts the same search as the key handler.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(search, &enter);
    EXPECT_EQ(arc->Varnok.FieldByName(QStringLiteral("ID")).AsInteger(), 5);
}

TEST_F(BrowseTest, RowsAreColouredByState)
{
    status(0);
    // Indexed by state: state 0 has no colour, and states 1 to 6 each have their own.
    const QColor expected[] = {QColor(),
                               QColor(0xE0, 0x60, 0x30),
                               QColor(0xC0, 0xDC, 0xC0),
                               QColor(0x80, 0x80, 0xFF),
                               QColor(0x80, 0xFF, 0x00),
                               QColor(0x80, 0xC0, 0x40),
                               QColor(0x20, 0xC0, 0xC0)};
    // Values outside 0 to 6 give an invalid colour.
    EXPECT_FALSE(BrowseFilters::RowColor(7).isValid());
    EXPECT_FALSE(BrowseFilters::RowColor(-1).isValid());
    DBGrid *grid = main->Browse->GLibri;
    QAbstractItemModel *model = grid->model();
    const QList<int> ids = browseIds();
    for (int row = 0; row < ids.size(); ++row) {
        // This relies on the fixture's rule that item n is in state n-1.
        const int state = ids[row] - 1;
        const QVariant bg = model->data(model->index(row, 0), Qt::BackgroundRole);
        const QColor shown = bg.value<QBrush>().color();
        if (expected[state].isValid())
            EXPECT_EQ(shown, expected[state]) << "state " << state;
        else
            EXPECT_FALSE(bg.isValid() && bg.value<QBrush>().style() != Qt::NoBrush) << "state 0";
    }
}

TEST_F(BrowseTest, GoToLinkedValuesPositionsTheLookupTables)
{
    status(0);
    ASSERT_TRUE(arc->Varnok.Locate(QStringLiteral("ID"), 2));
    ASSERT_TRUE(arc->TEditori.Locate(QStringLiteral("ID"), 1));
    // Item 2 belongs to publisher 2, so the publishers table moves from 1 to 2 and the browse page
    // stays in front.
    main->Browse->Vaiavaloricollegati1Click();
    EXPECT_EQ(arc->TEditori.FieldByName(QStringLiteral("ID")).AsInteger(), 2);
    EXPECT_EQ(main->PageControl1->currentWidget(), main->Browse);
}

TEST_F(BrowseTest, TheKeywordGridBrowsesWithTheWheel)
{
    main->show();
    parole->show();
    // Made active so the wheel event is handled as it would be for the user.
    QApplication::setActiveWindow(parole.get());
    parole->gParole->setFocus();
    arc->TParole.First();
    const int first = arc->TParole.FieldByName(QStringLiteral("ID")).AsInteger();
    const QPointF at(10, 10);
    // One notch of scrolling down, a delta of -120, must move the keyword table off its first row.
    QWheelEvent down(at, parole->gParole->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(parole->gParole->viewport(), &down);
    EXPECT_NE(arc->TParole.FieldByName(QStringLiteral("ID")).AsInteger(), first);
    // A tool window of the main window, not above every application.
    EXPECT_FALSE(parole->windowFlags() & Qt::WindowStaysOnTopHint);
}
