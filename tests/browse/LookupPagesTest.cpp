// The lookup pages: the "Tabelle" layout and the web addresses they open.
#include "support/MainWindowFixture.h"

#include "browse/LookupPage.h"
#include "browse/TablesPage.h"
#include "browse/logic/WebLinks.h"

#include "catalogue/data/DataError.h"
#include "widgets/DBGrid.h"
#include "widgets/VerticalNavigator.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

// The page is laid out at two sizes. At the second, 1001 x 457, the contents width and height need
// not divide evenly by 4 and 2, so the expected cells use the truncated column and row sizes.
TEST_F(MainWindowTest, TabelleKeepsItsGroupsInFourEqualColumnsOnResize)
{
    TFMain &w = startMain();
    TablesPage *page = w.Tabelle;
    const QStringList order = {QStringLiteral("Categorie"),    QStringLiteral("Lingue"), QStringLiteral("Tipo Autori"),
                               QStringLiteral("Supporti"),     QStringLiteral("Audio"),  QStringLiteral("Formati"),
                               QStringLiteral("Parole chiave")};
    for (QSize size : {QSize(900, 600), QSize(1001, 457)}) {
        page->resize(size);
        // The layout is recomputed explicitly right after the resize, and the geometry checks read
        // it at once.
        page->tsTabelleResize();
        // Column width is a quarter and row height half of the contents rectangle, by integer
        // division; for example, a contents width of 900 and height of 600 give cw 225 and ch 300.
        const int cw = page->contentsRect().width() / 4, ch = page->contentsRect().height() / 2;
        // The group count is asserted first, so the indexed loops below never read past the list.
        ASSERT_EQ(page->groups().size(), 7);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(page->groups()[i]->title(), order[i]);
        // The first six groups fill three columns in two rows: group i goes to column i % 3 and
        // row i / 3, so i = 4 ("Audio") sits at (cw, ch) and i = 5 at (2 * cw, ch).
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(page->groups()[i]->geometry(), QRect((i % 3) * cw, (i / 3) * ch, cw, ch)) << i;
        // The keywords, the longest list, take the whole height of the last column.
        EXPECT_EQ(page->groups()[6]->geometry(), QRect(3 * cw, 0, cw, 2 * ch));
    }
}

// The keyword table on the "Tabelle" page: a new word, a rename and two deletes, one refused
// because the word is in use.
TEST_F(MainWindowTest, TabelleKeywordGridAddsRenamesAndDeletesOnlyUnusedWords)
{
    startArc();
    // One item carries "Giallo" (ID 1) through PAROLELIBRI, while "Vecchia" (ID 2) is unused; with
    // the generator at 2, the next word gets ID 3.
    exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO) VALUES (1, 'Uno', 0, 0, 0)"));
    exec(QStringLiteral("INSERT INTO PAROLE (ID, PAROLA) VALUES (1, 'Giallo')"));
    exec(QStringLiteral("INSERT INTO PAROLE (ID, PAROLA) VALUES (2, 'Vecchia')"));
    exec(QStringLiteral("INSERT INTO PAROLELIBRI (LIBRO, PAROLA) VALUES (1, 1)"));
    exec(QStringLiteral("SET GENERATOR PAROLE_ID_GEN TO 2"));
    TFMain &w = startMain();
    w.PageControl1->setCurrentWidget(w.Tabelle);
    // The window is shown and made active so the grid's cell editor can take keyboard focus, which
    // typeIntoCell finds through QApplication::focusWidget.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    DBGrid *grid = w.Tabelle->GParoleChiave;
    auto *nav = w.Tabelle->findChild<TDBVerticalNavigator *>(QStringLiteral("navGParoleChiave"));
    ASSERT_TRUE(grid && nav);
    ASSERT_EQ(grid->GetDataSet(), &arc->TParole);
    // Precondition: a cell editor is open and focused. selectAll makes the typed text replace what
    // the cell held, and Return confirms it.
    auto typeIntoCell = [&](const QString &text) {
        auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(cell, nullptr) << "the word's cell is open";
        cell->selectAll();
        QTest::keyClicks(cell, text);
        QTest::keyClick(cell, Qt::Key_Return);
        QTest::qWait(10); // the cell hands its text over after the key
    };
    auto wordCount = [&](const char *word) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM PAROLE WHERE PAROLA = '%1'").arg(QLatin1String(word)))
            .toInt();
    };

    // "+" opens the new word's cell; the word is stored with the next number.
    QTest::mouseClick(nav->button(NavButton::Insert), Qt::LeftButton);
    // "+" must leave the word table in Insert state before anything is typed, or the cell would
    // not belong to a new row.
    ASSERT_EQ(arc->TParole.State(), DataSetState::Insert);
    typeIntoCell(QStringLiteral("Rosa"));
    QTest::mouseClick(nav->button(NavButton::Post), Qt::LeftButton);
    EXPECT_EQ(arc->TParole.State(), DataSetState::Browse);
    // The stored ID is 3 because the generator was set to 2 above.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID FROM PAROLE WHERE PAROLA = 'Rosa'")).toInt(), 3);

    // A word is renamed in its cell ("Modifica" first: AutoEdit is off).
    ASSERT_TRUE(arc->TParole.Locate(QStringLiteral("ID"), 2));
    // The cell to open is the current record's row, RecNo() - 1 because RecNo counts from 1 and
    // model rows from 0, in the PAROLA column, found by field name; F2 then opens it.
    QTest::mouseClick(nav->button(NavButton::Edit), Qt::LeftButton);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(arc->TParole.RecNo() - 1, grid->FindColumn(QStringLiteral("PAROLA"))));
    QTest::keyClick(grid, Qt::Key_F2);
    typeIntoCell(QStringLiteral("Nuova"));
    QTest::mouseClick(nav->button(NavButton::Post), Qt::LeftButton);
    EXPECT_EQ(wordCount("Nuova"), 1);
    EXPECT_EQ(wordCount("Vecchia"), 0);

    // A word an item carries is kept, with the warning; an unused one goes after the question.
    ASSERT_TRUE(arc->TParole.Locate(QStringLiteral("ID"), 1));
    // Clearing the recorded dialogs makes messages().last() below belong to this delete. BtnClick
    // is called directly, not through a mouse click, so the EAbort reaches EXPECT_THROW.
    dialogs.clear();
    // The refusal aborts the delete; the program's message loop drops the abort silently.
    EXPECT_THROW(nav->BtnClick(NavButton::Delete), EAbort);
    // A recorded message joins caption and text with "|".
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Attenzione:|Non puoi cancellare un valore in uso!"));
    EXPECT_EQ(wordCount("Giallo"), 1);
    ASSERT_TRUE(arc->TParole.Locate(QStringLiteral("ID"), 2));
    dialogs.clear();
    QTest::mouseClick(nav->button(NavButton::Delete), Qt::LeftButton);
    // No answer is queued, yet exactly one question is shown and the unused word is then gone from
    // the table.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Cancellare il record?"));
    EXPECT_EQ(wordCount("Nuova"), 0);
}

TEST(WebLinks, AddressesBuiltForLinksNamesAndFilms)
{
    const struct
    {
        QString in, out;
    } links[] = {
        {QStringLiteral("https://example.org/a"), QStringLiteral("https://example.org/a")},
        {QStringLiteral("HTTP://example.org"), QStringLiteral("HTTP://example.org")},
        {QStringLiteral("www.example.org"), QStringLiteral("http://www.example.org")},
        {QString(), QString()},
    };
    for (const auto &l : links)
        EXPECT_EQ(WebLinks::EntryUrl(l.in), l.out);
    // Outer blanks are trimmed and each inner blank becomes "+", so the double blank gives "++";
    // accented letters are left as they are.
    EXPECT_EQ(
        WebLinks::WikipediaUrl(QStringLiteral("  Gabriel  García Márquez ")),
        QStringLiteral("http://it.wikipedia.org/w/index.php?title=Special:Search&search=Gabriel++García+Márquez"));
    // The IMDb number follows "tt" as given, with no padding, and an empty number gives an empty
    // address.
    EXPECT_EQ(WebLinks::ImdbUrl(QStringLiteral("62622")), QStringLiteral("http://www.imdb.com/title/tt62622"));
    EXPECT_TRUE(WebLinks::ImdbUrl(QString()).isEmpty());
}

TEST_F(MainWindowTest, LookupPagesOpenTheCurrentEntrysAddresses)
{
    startArc();
    // The author has a double blank in the name and a link without a scheme; the publisher has no
    // link at all.
    exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME, LINK) VALUES (901, 'Aaa  Bbb', 'www.aaa.it')"));
    exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (901, 'Senza link')"));
    TFMain &w = startMain();
    ASSERT_TRUE(arc->TAutori.Locate(QStringLiteral("ID"), 901));
    w.Autori->Apripagina1Click();
    w.Autori->sbWikipediaClick();
    ASSERT_TRUE(arc->TEditori.Locate(QStringLiteral("ID"), 901));
    w.Editori->Apripagina1Click(); // no link: nothing
    // urls.opened records addresses in order. The author gives two, the EntryUrl form of the link
    // and then the Wikipedia search, and the publisher without a link adds none.
    EXPECT_EQ(
        urls.opened,
        (QStringList{QStringLiteral("http://www.aaa.it"),
                     QStringLiteral("http://it.wikipedia.org/w/index.php?title=Special:Search&search=Aaa++Bbb")}));
}
