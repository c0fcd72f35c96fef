// The new-item flow, duplication, the code suggestion and the lookup boxes.
#include "EditorFixture.h"

#include "browse/logic/ItemCommands.h"
#include "catalogue/data/CodedFields.h"
#include "widgets/DBGrid.h"
#include "widgets/DBLookupComboBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolButton>

namespace {

class ItemEditorTest : public EditorFixture
{
};

// With two items stored, Insert puts the item table in Edit state, not Insert, on a new ID 3.
// Numeric fields default to 0, LINGUA takes the preference DefaultLingua (2), and POSIZIONE stays
// null.
TEST_F(ItemEditorTest, InsertWithRepeatOffGetsDefaultsAndCancelLeavesNoRow)
{
    addItems(2);
    prefs().DefaultLingua = 2;
    makeEditor();
    click(NavButton::Insert);

    ASSERT_EQ(arc->TLibri.State(), DataSetState::Edit);
    const int id = item("ID").AsInteger();
    EXPECT_EQ(id, 3);
    EXPECT_EQ(item("TITOLO").AsString(), QString());
    EXPECT_EQ(item("STATO").AsInteger(), 0);
    EXPECT_EQ(item("TIPO").AsInteger(), 0);
    EXPECT_EQ(item("LETTO").AsInteger(), 0);
    EXPECT_EQ(item("ANTOLOGIA").AsInteger(), 0);
    EXPECT_EQ(item("LINGUA").AsInteger(), 2);
    EXPECT_TRUE(item("POSIZIONE").IsNull());
    // After an insert the after-save routine is not suspended.
    EXPECT_FALSE(arc->SuspendAfterPost);
    // The placeholder is stored at once so links can refer to it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT TITOLO FROM LIBRI WHERE ID = 3")).toString(), QStringLiteral("_"));

    // Cancel removes the placeholder row that Insert stored and clears NewItemPending.
    click(NavButton::Cancel);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LIBRI WHERE ID = 3")), 0);
    EXPECT_FALSE(arc->NewItemPending);
}

TEST_F(ItemEditorTest, ConfirmedNewItemIsKept)
{
    addItems(1);
    makeEditor();
    click(NavButton::Insert);
    // Saving without a title throws and leaves the item in Edit state, so the title can still be
    // filled in and saved.
    EXPECT_THROW(click(NavButton::Post), std::exception) << "the title is required";
    EXPECT_EQ(arc->TLibri.State(), DataSetState::Edit);
    item("TITOLO").SetAsString(QStringLiteral("Nuovo"));
    click(NavButton::Post);
    // commitRetaining commits the saved row and keeps the transaction open before the row is read
    // back.
    arc->TransFB.commitRetaining();
    EXPECT_EQ(scalar(QStringLiteral("SELECT TITOLO FROM LIBRI WHERE ID = 2")).toString(), QStringLiteral("Nuovo"));
    EXPECT_FALSE(arc->NewItemPending);
}

TEST_F(ItemEditorTest, DuplicateCopiesItemAndAuthorsAndZeroesEmptyPrice)
{
    exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (1, 'Ed')"));
    // The original has STATO 2, a note, an ISBN, LEM 5 and no price; the two author links have
    // roles 0 and 2.
    exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, EDITORE, NOTE, ISBN, LEM, MODIFICATO) "
                        "VALUES (1, 'Orig', 3, 2, 1, 'nota', '978', 5, 0)"));
    addAuthors({QStringLiteral("Rossi"), QStringLiteral("Bianchi")});
    exec(QStringLiteral("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (101, 1, 0)"));
    exec(QStringLiteral("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (102, 1, 2)"));
    makeEditor();

    // The copy is made through the DUPLICA_LIBRI stored procedure, which a later test drops to
    // make duplication fail.
    editor->Duplicalibro1Click();
    arc->TransFB.commitRetaining();

    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QLatin1Char('\n')).toStdString();
    const QString row = QStringLiteral("SELECT %1 FROM LIBRI WHERE ID = 2");
    EXPECT_EQ(scalar(row.arg(QStringLiteral("TITOLO"))).toString(), QStringLiteral("Orig"));
    // The original has no price, and the copy gets 0; LEM is copied as 5.
    EXPECT_EQ(scalar(row.arg(QStringLiteral("PREZZO"))).toDouble(), 0.0);
    EXPECT_EQ(scalar(row.arg(QStringLiteral("LEM"))).toDouble(), 5.0);
    EXPECT_EQ(scalar(row.arg(QStringLiteral("TIPO"))).toInt(), 3);
    EXPECT_EQ(scalar(row.arg(QStringLiteral("EDITORE"))).toInt(), 1);
    EXPECT_EQ(scalar(row.arg(QStringLiteral("REGIONE"))).toInt(), 0);
    // Commercial data stays with the original.
    EXPECT_EQ(scalar(row.arg(QStringLiteral("STATO"))).toInt(), 0);
    EXPECT_TRUE(scalar(row.arg(QStringLiteral("NOTE"))).isNull());
    // Both author links are copied with their roles, so the role-2 link to author 102 exists once
    // on item 2.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AUTORILIBRI WHERE LIBRO = 2")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AUTORILIBRI WHERE LIBRO = 2 AND AUTORE = 102 AND TIPO = 2")),
              1);
    // Duplicating is cleared once the copy is made, and the browse list stands on the copy, ID 2.
    EXPECT_FALSE(arc->Duplicating);
    EXPECT_EQ(arc->Varnok.FieldByName(QStringLiteral("ID")).AsInteger(), 2);
    // The copy's author grid shows its authors at once.
    EXPECT_EQ(editor->NormaleAuthorGrid()->model()->rowCount(), 2);
}

// Items 1 to 3 get codes "12", "7 " and "A3", and item 4 has none; the largest numeric code is 12,
// so the suggestion for item 4 is 13.
TEST_F(ItemEditorTest, SuggestTakesLargestNumericCodePlusOne)
{
    addItems(3);
    exec(QStringLiteral("UPDATE LIBRI SET CODICE = '12' WHERE ID = 1"));
    exec(QStringLiteral("UPDATE LIBRI SET CODICE = '7 ' WHERE ID = 2"));
    exec(QStringLiteral("UPDATE LIBRI SET CODICE = 'A3' WHERE ID = 3"));
    exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO) VALUES (4, 'Senza', 0, 0, 0)"));
    makeEditor();

    ASSERT_TRUE(arc->Varnok.Locate(QStringLiteral("ID"), 1));
    editor->Suggerisci1Click();
    // An item that already has a code keeps it, and the item is not put into editing.
    EXPECT_EQ(item("CODICE").AsString().trimmed(), QStringLiteral("12")) << "an existing code is kept";
    EXPECT_EQ(arc->TLibri.State(), DataSetState::Browse);

    ASSERT_TRUE(arc->Varnok.Locate(QStringLiteral("ID"), 4));
    ASSERT_EQ(item("ID").AsInteger(), 4);
    editor->Suggerisci1Click();
    EXPECT_EQ(arc->TLibri.State(), DataSetState::Edit);
    EXPECT_EQ(item("CODICE").AsString().trimmed(), QStringLiteral("13"));
    // The helper query used for the suggestion is closed afterwards.
    EXPECT_FALSE(arc->UniQuery.Active());
}

// Right-clicking a lookup box clears its field, except for the music publisher box, after which
// EDITORE is still 1.
TEST_F(ItemEditorTest, RightClickClearsLookupsButNotTheMusicPublisher)
{
    addItems(1);
    exec(QStringLiteral("INSERT INTO COLLANE (ID, NOME) VALUES (1, 'Serie')"));
    exec(QStringLiteral("UPDATE LIBRI SET COLLANA = 1 WHERE ID = 1"));
    arc->TCollaneAux.Refresh();
    makeEditor();
    arc->TLibri.Edit();
    // The click lands in the widget's centre so the box itself receives it.
    const auto rightClick = [](QWidget *w) { QTest::mouseClick(w, Qt::RightButton, {}, w->rect().center()); };
    rightClick(editor->findChild<DBLookupComboBox *>(QStringLiteral("lkMusicaEditore")));
    EXPECT_EQ(item("EDITORE").AsInteger(), 1);
    rightClick(editor->findChild<DBLookupComboBox *>(QStringLiteral("lkMusicaCollana")));
    EXPECT_TRUE(item("COLLANA").IsNull());
    rightClick(editor->findChild<DBLookupComboBox *>(QStringLiteral("lkEditore")));
    EXPECT_TRUE(item("EDITORE").IsNull());
}

TEST_F(ItemEditorTest, NewPublisherIsStoredAndSetOnTheItem)
{
    exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO) VALUES (1, 'T1', 0, 0, 0)"));
    makeEditor();
    // Two answers are queued: a name for the first click and an empty one for the second.
    dialogs.queueInput(QStringLiteral("Nuovo editore"));
    dialogs.queueInput(QString()); // a name is required: nothing changes
    editor->sbMusicaEditoreInsertClick();
    // Only one input dialog is shown after the first click, with its caption and "Nome:" prompt.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Inserimento nuovo editore"));
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Nome:"));
    const int id = scalar(QStringLiteral("SELECT ID FROM EDITORI WHERE NOME = 'Nuovo editore'")).toInt();
    ASSERT_GT(id, 0);
    // Adding a publisher puts the item into editing and sets EDITORE to the new publisher's ID.
    EXPECT_EQ(arc->TLibri.State(), DataSetState::Edit);
    EXPECT_EQ(item("EDITORE").AsInteger(), id);

    // The empty name leaves EDITORE unchanged and the publisher table in Browse state.
    editor->sbMusicaEditoreInsertClick();
    EXPECT_EQ(item("EDITORE").AsInteger(), id);
    EXPECT_EQ(arc->TEditori.State(), DataSetState::Browse);
}

TEST_F(ItemEditorTest, NewPublisherSurvivesCancellingTheNewItem)
{
    exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO) VALUES (1, 'T1', 0, 0, 0)"));
    makeEditor();
    click(NavButton::Insert);
    dialogs.queueInput(QStringLiteral("Editore nuovo"));
    editor->sbMusicaEditoreInsertClick();
    const int id = scalar(QStringLiteral("SELECT ID FROM EDITORI WHERE NOME = 'Editore nuovo'")).toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(item("EDITORE").AsInteger(), id);
    click(NavButton::Cancel);
    // Cancelling the new item removes its placeholder, leaving one item, but the publisher added
    // meanwhile stays in EDITORI and in the TEditoriAux lookup list.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LIBRI")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EDITORI WHERE NOME = 'Editore nuovo'")), 1);
    EXPECT_TRUE(arc->TEditoriAux.Locate(QStringLiteral("NOME"), QStringLiteral("Editore nuovo")));
}

TEST_F(ItemEditorTest, TodayButtonsNeedAnEditableItem)
{
    addItems(1);
    makeEditor();
    // Outside editing, the sold-today button leaves VENDIDATA null and does not start editing.
    editor->sbVendutoOggiClick();
    EXPECT_TRUE(item("VENDIDATA").IsNull());
    EXPECT_EQ(arc->TLibri.State(), DataSetState::Browse);
    arc->TLibri.Edit();
    // While the item is edited, the bought-today button fills COMPRADATA.
    editor->sbCompratoOggiClick();
    EXPECT_EQ(item("COMPRADATA").AsDateTime().date(), QDate(2031, 3, 3));
}

} // namespace

namespace {

TEST_F(ItemEditorTest, DuplicateErrorIsShownAndMarksCleared)
{
    addItems(1);
    // Without the stored procedure, duplication fails.
    exec(QStringLiteral("DROP PROCEDURE DUPLICA_LIBRI"));
    makeEditor();
    editor->Duplicalibro1Click();
    // One dialog shows the error with the caption "Duplica Libro", and the flags and item state
    // are reset, so no half-made copy stays pending.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Duplica Libro"));
    EXPECT_FALSE(dialogs.shown()[0].text.isEmpty());
    EXPECT_FALSE(arc->Duplicating);
    EXPECT_FALSE(arc->NewItemPending);
    EXPECT_EQ(arc->TLibri.State(), DataSetState::Browse);
}

TEST_F(ItemEditorTest, FilmButtonOpensTheTitlePageOnlyWithANumber)
{
    addItems(2);
    exec(QStringLiteral("UPDATE LIBRI SET IMDB = 133093 WHERE ID = 2"));
    makeEditor();
    QList<QUrl> opened;
    // OpenUrl is replaced so opened addresses are collected instead of launched.
    editor->OpenUrl = [&](const QUrl &u) { opened << u; };
    ASSERT_TRUE(arc->Varnok.Locate(QStringLiteral("ID"), 1));
    // Item 1 has no IMDb number, so nothing is opened.
    editor->SpeedButton11Click();
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_TRUE(arc->Varnok.Locate(QStringLiteral("ID"), 2));
    editor->SpeedButton11Click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("http://www.imdb.com/title/tt133093"))});
}

// The link grids are read-only or disabled while the item is browsed and become usable once it is
// edited; the checks alternate between grids of the two tabs.
TEST_F(ItemEditorTest, LinkGridsFollowTheEditState)
{
    addItems(1);
    makeEditor();
    EXPECT_TRUE(editor->NormaleAuthorGrid()->ReadOnly());
    EXPECT_FALSE(editor->OtherLanguagesGrid()->isEnabled());
    arc->TLibri.Edit();
    EXPECT_FALSE(editor->MusicaAuthorGrid()->ReadOnly());
    EXPECT_TRUE(editor->SubtitleLanguagesGrid()->isEnabled());
}

} // namespace

namespace {

TEST_F(ItemEditorTest, AutomaticAdvanceMovesToTheNextRowAfterConfirming)
{
    addItems(3);
    makeEditor();
    ASSERT_EQ(arc->Varnok.FieldByName(QStringLiteral("ID")).AsInteger(), 1);
    // With automatic advance on, confirming an edit of item 1 moves the browse list to item 2.
    editor->AutoAdvanceAction()->setChecked(true);
    click(NavButton::Edit);
    item("TITOLO").SetAsString(QStringLiteral("Cambiato"));
    click(NavButton::Post);
    EXPECT_EQ(arc->Varnok.FieldByName(QStringLiteral("ID")).AsInteger(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT TITOLO FROM LIBRI WHERE ID = 1")).toString(), QStringLiteral("Cambiato"));

    // Moving through the list saves a pending change first.
    click(NavButton::Edit);
    item("TITOLO").SetAsString(QStringLiteral("Anche"));
    // Moving with the browse navigator while an edit is pending saves it first, so item 2 holds
    // "Anche" and the item is back in Browse state.
    editor->BrowseNavigator()->BtnClick(NavButton::Next);
    EXPECT_EQ(arc->TLibri.State(), DataSetState::Browse);
    EXPECT_EQ(scalar(QStringLiteral("SELECT TITOLO FROM LIBRI WHERE ID = 2")).toString(), QStringLiteral("Anche"));
}

TEST_F(ItemEditorTest, ALetterInTheAuthorGridOpensTheNameDropDown)
{
    addItems(1);
    addAuthors({QStringLiteral("Mario Rossi"), QStringLiteral("Verdi")});
    exec(QStringLiteral("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (101, 1, 0)"));
    makeEditor();
    arc->TLibri.Edit();
    DBGrid *grid = editor->NormaleAuthorGrid();
    editor->activateWindow();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // The window is active and the first author cell is current, so the letter goes to the grid
    // and opens the cell's name drop-down.
    QTest::keyClick(grid, Qt::Key_V, Qt::NoModifier);
    // Only one combo box sits in the viewport, the one just opened, and the typed "V" is at the
    // start of its text.
    const QList<QComboBox *> boxes = grid->viewport()->findChildren<QComboBox *>();
    ASSERT_EQ(boxes.size(), 1) << "the cell's drop-down is open";
    EXPECT_GE(boxes[0]->findText(QStringLiteral("Verdi")), 0);
    EXPECT_EQ(boxes[0]->currentText().left(1), QStringLiteral("V")) << "the typed letter reached it";
}

} // namespace

TEST_F(ItemEditorTest, ANewKeywordIsTypedInItsOwnGridAndGivenToTheItem)
{
    addItems(1);
    makeEditor();
    // "gParole" is the grid of available words and "dbnParole" its navigator; showPageOf brings
    // their tab page to the front and activates the editor.
    auto *words = editor->findChild<DBGrid *>(QStringLiteral("gParole"));
    auto *wordsNavigator = editor->findChild<TDBVerticalNavigator *>(QStringLiteral("dbnParole"));
    ASSERT_TRUE(words && wordsNavigator);
    ASSERT_NO_FATAL_FAILURE(showPageOf(words));

    // "+" of "Parole disponibili" opens the new row's cell for typing.
    QTest::mouseClick(wordsNavigator->button(NavButton::Insert), Qt::LeftButton);
    // "+" must leave the word table in Insert state and open a cell editor that holds keyboard
    // focus.
    ASSERT_EQ(arc->TParole.State(), DataSetState::Insert);
    auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(cell, nullptr);
    // What the cell hands to the grid when the word is confirmed (the grid was read-only before).
    ASSERT_TRUE(words->model()->setData(words->currentIndex(), QStringLiteral("giallo")));
    // The cell is closed after its text has reached the model, as it would be when the word is
    // confirmed.
    words->closePersistentEditor(words->currentIndex());
    QTest::mouseClick(wordsNavigator->button(NavButton::Post), Qt::LeftButton);
    // Post stores the new word and returns the word table to Browse state.
    ASSERT_EQ(arc->TParole.State(), DataSetState::Browse);

    // Given to the item being edited.
    arc->TLibri.Edit();
    // sbParoleIncludi gives the current word to the item being edited; the counts show one
    // "giallo" word and one link to item 1.
    QTest::mouseClick(editor->findChild<QToolButton *>(QStringLiteral("sbParoleIncludi")), Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PAROLE WHERE PAROLA = 'giallo'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PAROLELIBRI JOIN PAROLE ON PAROLE.ID = PAROLELIBRI.PAROLA "
                                   "WHERE PAROLE.PAROLA = 'giallo' AND PAROLELIBRI.LIBRO = 1")),
              1);

    // A double-click on a word gives it to the item; it does not open the word for editing.
    EXPECT_FALSE(words->editTriggers() & QAbstractItemView::DoubleClicked);
}

TEST_F(ItemEditorTest, AWordTypedUnderParoleChiaveIsFoundOrMadeAndGivenToTheItem)
{
    addItems(1);
    exec(QStringLiteral("INSERT INTO PAROLE (ID, PAROLA) VALUES (1, 'Giallo')"));
    exec(QStringLiteral("INSERT INTO PAROLE (ID, PAROLA) VALUES (2, 'Noir')"));
    exec(QStringLiteral("INSERT INTO PAROLELIBRI (LIBRO, PAROLA) VALUES (1, 2)"));
    // With the generator at 2, the first new word gets ID 3 and the second ID 4. Item 1 already
    // carries "Noir" (ID 2).
    exec(QStringLiteral("SET GENERATOR PAROLE_ID_GEN TO 2"));
    arc->TParole.Refresh();
    makeEditor();
    auto *itemWords = editor->findChild<DBGrid *>(QStringLiteral("gParoleLibri"));
    auto *itemNavigator = editor->findChild<TDBVerticalNavigator *>(QStringLiteral("dbnParoleLibri"));
    ASSERT_TRUE(itemWords && itemNavigator);
    ASSERT_NO_FATAL_FAILURE(showPageOf(itemWords));
    arc->TLibri.Edit();

    // widest is 32 letters, the longest word accepted; one more letter gives 33, which is refused.
    const QString widest(32, QLatin1Char('w'));
    const struct
    {
        QString typed;
        QString refusal; // empty: the word is given to the item
    } cases[] = {
        {QStringLiteral("giallo"), {}},  // the stored "Giallo", not a near-duplicate
        {QStringLiteral(" Rosa  "), {}}, // new: made in the list, blanks dropped
        {widest, {}},                    // the longest word the list holds
        {QStringLiteral("   "), QStringLiteral("Una parola chiave vuota non si può aggiungere.")},
        {widest + QLatin1Char('w'), QStringLiteral("Una parola chiave può avere al massimo 32 caratteri.")},
        {QStringLiteral("NOIR"), QStringLiteral("Il libro ha già la parola chiave \"Noir\".")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        dialogs.clear();
        const int wordsBefore = count(QStringLiteral("SELECT COUNT(*) FROM PAROLE"));
        const int linksBefore = count(QStringLiteral("SELECT COUNT(*) FROM PAROLELIBRI WHERE LIBRO = 1"));
        // Each case starts from "+" in the item's word grid, which must put TParoleLibri in Insert
        // state.
        QTest::mouseClick(itemNavigator->button(NavButton::Insert), Qt::LeftButton);
        ASSERT_EQ(arc->TParoleLibri.State(), DataSetState::Insert);
        // "+" opens the new row's cell.
        auto *box = itemWords->viewport()->findChild<QComboBox *>();
        ASSERT_NE(box, nullptr) << "the cell's drop-down is open";
        // The drop-down's line edit must have focus, so it is cleared and typed into directly.
        ASSERT_TRUE(box->lineEdit()->hasFocus());
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), c.typed);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QTest::qWait(10); // the cell hands its text over, and closes, after the key
        if (c.refusal.isEmpty())
            QTest::mouseClick(itemNavigator->button(NavButton::Post), Qt::LeftButton);
        else
            arc->TParoleLibri.Cancel(); // a refused word leaves the new row without a word

        // Typed words are trimmed and compared with UPPER on both sides, so "giallo" is counted
        // against the stored "Giallo".
        const QString word = c.typed.trimmed();
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PAROLELIBRI JOIN PAROLE ON PAROLE.ID = "
                                           "PAROLELIBRI.PAROLA WHERE LIBRO = 1 AND UPPER(PAROLE.PAROLA) = UPPER('%1')")
                                .arg(word)),
                      1);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PAROLE WHERE UPPER(PAROLA) = UPPER('%1')").arg(word)),
                      1);
            // An accepted word adds exactly one link to item 1, and PAROLE holds it once whatever
            // its case.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PAROLELIBRI WHERE LIBRO = 1")), linksBefore + 1);
        } else {
            // A refused word shows just one message, with the "Attenzione:" caption, and adds no
            // word and no link.
            EXPECT_EQ(dialogs.messages().join(QLatin1Char('\n')).toStdString(),
                      (QStringLiteral("Attenzione:|") + c.refusal).toStdString());
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PAROLE")), wordsBefore);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PAROLELIBRI WHERE LIBRO = 1")), linksBefore);
        }
    }
    // "giallo" took the stored word; only the two new words were made.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PAROLELIBRI WHERE LIBRO = 1 AND PAROLA = 1")), 1);
    // The two stored words plus "Rosa" and the 32-letter word make 4. "Rosa" was made first, so it
    // got ID 3, and it was stored trimmed.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PAROLE")), 4);
    EXPECT_EQ(scalar(QStringLiteral("SELECT PAROLA FROM PAROLE WHERE ID = 3")).toString(), QStringLiteral("Rosa"));
}
