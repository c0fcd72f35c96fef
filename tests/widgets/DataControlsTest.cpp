// Data-aware controls: display while browsing, edit text and masks while
// editing, AutoEdit, writing back on post, Enter and focus-out.
#include "WidgetsFixture.h"
#include "catalogue/data/CodedFields.h"
#include "catalogue/data/DataError.h"
#include "catalogue/data/SqlTable.h"
#include "widgets/DBCheckBox.h"
#include "widgets/DBComboBox.h"
#include "widgets/DBEdit.h"
#include "widgets/DBLookupComboBox.h"
#include "widgets/DBMemo.h"
#include "widgets/DBRichEdit.h"
#include "widgets/GridHelpers.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// A window with the control and a second focus target, shown and active.
struct Window
{
    QWidget w;
    // Once added to the layout, both the control and other belong to w. That is why the tests
    // create controls with new and never delete them.
    QLineEdit *other = new QLineEdit;
    explicit Window(QWidget *control)
    {
        auto *l = new QVBoxLayout(&w);
        l->addWidget(control);
        l->addWidget(other);
        // Showing and activating the window makes focus changes real. Focus starts on other, so
        // the control's first setFocus is a true focus-in.
        w.show();
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        other->setFocus();
    }
};

// While browsing the control shows the field's display format, and on focus-in the edit format
// replaces it. With AutoEdit on, typing starts the edit.
TEST(DBEdit, DisplayFormatWhileBrowsingEditTextWhileEditing)
{
    MemTable t;
    fillBooks(t, 2);
    Field &price = t.FieldByName("PREZZO");
    price.SetDisplayFormat("#,##0.00 'EUR'");
    price.SetEditFormat("0.##");
    DataSource ds(&t);
    auto *edit = new DBEdit;
    edit->SetDataSource(&ds);
    edit->SetDataField("PREZZO");
    Window win(edit);
    // Numbers here use a comma for decimals and a dot for thousands, as "1.234,50 EUR" below
    // shows.
    EXPECT_EQ(edit->text(), "1,50 EUR");
    EXPECT_FALSE(edit->isReadOnly()) << "AutoEdit on";

    edit->setFocus();
    EXPECT_EQ(edit->text(), "1,5");
    edit->selectAll();
    QTest::keyClicks(edit, "1234,5");
    EXPECT_EQ(t.State(), DataSetState::Edit) << "typing started the edit";
    // Return writes the text into the field without posting, so the record is still in edit.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(price.AsFloat(), 1234.5);
    t.Post();
    win.other->setFocus();
    // Once focus leaves, the control goes back to the display format of the posted value.
    EXPECT_EQ(edit->text(), "1.234,50 EUR");

    // After Next the control shows the second record's price without any extra call.
    t.Next();
    EXPECT_EQ(edit->text(), "3,00 EUR") << "follows the record";
}

// With AutoEdit off, the control is read-only while browsing, and typing neither changes the text
// nor starts an edit. It becomes editable once the table enters edit.
TEST(DBEdit, WithoutAutoEditReadOnlyWhileBrowsing)
{
    MemTable t;
    fillBooks(t, 1);
    DataSource ds(&t);
    ds.SetAutoEdit(false);
    auto *edit = new DBEdit;
    edit->SetDataSource(&ds);
    edit->SetDataField("NOME");
    Window win(edit);
    edit->setFocus();
    EXPECT_TRUE(edit->isReadOnly());
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(t.State(), DataSetState::Browse);
    EXPECT_EQ(t.FieldByName("NOME").AsString(), "Libro 1");

    t.Edit();
    EXPECT_FALSE(edit->isReadOnly());
    edit->selectAll();
    QTest::keyClicks(edit, "Nuovo");
    // Post first collects the control's pending text, so nothing typed is lost without Return or
    // focus-out.
    t.Post(); // the pending text is written before the post
    EXPECT_EQ(t.FieldByName("NOME").AsString(), "Nuovo");
    EXPECT_EQ(edit->text(), "Nuovo");
}

// The date field has an edit mask and its own text handlers, and the fixed clock pins "now". After
// typing only the day, the handler completes the date as March 2031.
TEST(DBEdit, MaskedDateTypingGoesThroughTheFieldsTextHandler)
{
    FixedClock clock(QDateTime(QDate(2031, 3, 3), QTime(9, 0)));
    setAppClock(&clock);
    MemTable t;
    fillBooks(t, 1);
    Field &d = t.FieldByName("DATA");
    // The mask "99/99/9999;1; " becomes the Qt input mask "00/00/0000", with blanks shown as
    // spaces.
    d.SetEditMask("99/99/9999;1; ");
    d.OnGetText = DateGetText;
    d.OnSetText = DateSetText;
    DataSource ds(&t);
    auto *edit = new DBEdit;
    edit->SetDataSource(&ds);
    edit->SetDataField("DATA");
    Window win(edit);
    EXPECT_EQ(edit->text(), "01/03/2031");
    edit->setFocus();
    EXPECT_EQ(edit->inputMask(), "00/00/0000");
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, "15");
    EXPECT_EQ(edit->displayText(), "15/  /    ");
    win.other->setFocus(); // focus-out writes
    EXPECT_EQ(d.AsDate(), QDate(2031, 3, 15));
    EXPECT_EQ(edit->text(), "15/03/2031");
    setAppClock(nullptr);
}

// UpdateRecord throws DataError when the text cannot become an integer. The typed text stays in
// the control and the field keeps 1.
TEST(DBEdit, ConversionErrorsReachTheCaller)
{
    MemTable t;
    fillBooks(t, 1);
    DataSource ds(&t);
    auto *edit = new DBEdit;
    edit->SetDataSource(&ds);
    edit->SetDataField("ID");
    Window win(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "abc");
    EXPECT_THROW(edit->UpdateRecord(), DataError);
    EXPECT_EQ(edit->text(), "abc") << "the typed text is kept for correction";
    EXPECT_EQ(t.FieldByName("ID").AsInteger(), 1);
}

// TListField stores the index of a display value, so 1 shows "Musica" and activating index 2
// stores 2. In an editable box, a text that is not in the list is refused with DataError.
TEST(DBComboBox, CodedFieldTextsAndTheFieldsRefusal)
{
    MemTable t;
    auto &kind = t.AddField<TListField>("TIPO");
    kind.SetDisplayValues({"Libro", "Musica", "Film"});
    t.CreateDataSet();
    t.Append();
    kind.SetAsInteger(1);
    t.Post();
    DataSource ds(&t);
    auto *box = new DBComboBox;
    box->SetDataSource(&ds);
    box->SetDataField("TIPO");
    Window win(box);
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(box->currentText(), "Musica");

    // activated is emitted directly, so the value takes the same path as a choice picked from the
    // list.
    emit box->activated(2);
    EXPECT_EQ(kind.AsInteger(), 2);
    t.Post();

    box->setEditable(true);
    t.Edit();
    box->setEditText("Disco");
    EXPECT_THROW(box->UpdateRecord(), DataError);
}

// TIntBoolField keeps the boolean as an integer, 1 when checked. With AutoEdit on, a click starts
// the edit; with AutoEdit off, the click is undone and the table stays in browse.
TEST(DBCheckBox, ClickWritesTheYesNoField)
{
    MemTable t;
    auto &flag = t.AddField<TIntBoolField>("ANTOLOGIA");
    t.CreateDataSet();
    t.Append();
    flag.SetAsBoolean(false);
    t.Post();
    DataSource ds(&t);
    auto *box = new DBCheckBox;
    box->SetDataSource(&ds);
    box->SetDataField("ANTOLOGIA");
    Window win(box);
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_EQ(t.State(), DataSetState::Edit);
    EXPECT_EQ(flag.AsVariant().toInt(), 1);
    EXPECT_TRUE(box->isChecked());

    // Cancel drops the edit, so the field and the box go back to unchecked.
    t.Cancel();
    ds.SetAutoEdit(false);
    box->click();
    EXPECT_EQ(t.State(), DataSetState::Browse);
    EXPECT_FALSE(box->isChecked());
}

// The box lists NOME from the publishers and writes the matching ID into EDITORE. Index 0 is
// Adelphi, whose ID is 1.
TEST(DBLookupComboBox, ListsAnotherDataSetAndClears)
{
    MemTable publishers;
    publishers.AddField("ID", FieldType::Integer);
    publishers.AddField("NOME", FieldType::String, 40);
    publishers.CreateDataSet();
    for (auto [id, name] : {std::pair{1, "Adelphi"}, std::pair{2, "Urania"}}) {
        publishers.Append();
        publishers.FieldByName("ID").SetAsInteger(id);
        publishers.FieldByName("NOME").SetAsString(name);
        publishers.Post();
    }
    MemTable books;
    books.AddField("EDITORE", FieldType::Integer);
    books.CreateDataSet();
    books.Append();
    books.FieldByName("EDITORE").SetAsInteger(2);
    books.Post();

    DataSource dsBooks(&books), dsPublishers(&publishers);
    auto *box = new DBLookupComboBox;
    box->SetDataSource(&dsBooks);
    box->SetDataField("EDITORE");
    box->SetListSource(&dsPublishers);
    box->SetKeyField("ID");
    box->SetListField("NOME");
    Window win(box);
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentText(), "Urania");

    emit box->activated(0);
    EXPECT_EQ(books.FieldByName("EDITORE").AsInteger(), 1);
    books.Post();

    QSignalSpy asked(box, &DBLookupComboBox::clearRequested);
    // A right click only emits clearRequested; clearValue does the work, setting the field to NULL
    // and the index to -1.
    QTest::mouseClick(box, Qt::RightButton);
    EXPECT_EQ(asked.count(), 1);
    box->clearValue();
    EXPECT_TRUE(books.FieldByName("EDITORE").IsNull());
    EXPECT_EQ(box->currentIndex(), -1);

    // A new publisher shows up in the list.
    publishers.Append();
    publishers.FieldByName("ID").SetAsInteger(3);
    publishers.FieldByName("NOME").SetAsString("Einaudi");
    publishers.Post();
    // The list follows its data set, so a posted publisher appears without any reload.
    EXPECT_EQ(box->count(), 3);
}

// Both controls write back on post: the memo as plain text, and the rich edit as RTF bytes in a
// blob field.
TEST(DBMemoAndRichEdit, WriteBackOnPost)
{
    MemTable t;
    t.AddField("NOTE", FieldType::Memo);
    t.AddField("TESTO", FieldType::Blob);
    t.CreateDataSet();
    t.Append();
    t.FieldByName("NOTE").SetAsString("riga 1");
    t.Post();
    DataSource ds(&t);
    auto *memo = new DBMemo;
    memo->SetDataSource(&ds);
    memo->SetDataField("NOTE");
    auto *rich = new DBRichEdit;
    rich->SetDataSource(&ds);
    rich->SetDataField("TESTO");
    Window win(memo);
    win.w.layout()->addWidget(rich);
    EXPECT_EQ(memo->toPlainText(), "riga 1");

    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "!");
    EXPECT_EQ(t.State(), DataSetState::Edit);

    QTextCursor c(rich->document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // Inserting through a QTextCursor on the document also counts as an edit, so the Post below
    // writes this text too.
    c.insertText("Commento", bold); // a change made through the cursor is an edit too
    t.Post();
    EXPECT_EQ(t.FieldByName("NOTE").AsString(), "riga 1!");
    const QByteArray blob = t.FieldByName("TESTO").AsBytes();
    EXPECT_TRUE(blob.startsWith("{\\rtf"));
    EXPECT_TRUE(blob.contains("Commento"));
    EXPECT_TRUE(rich->toPlainText().contains("Commento"));
}

// These tests use a real catalogue database through CatalogueTest.
class EditOnCatalogue : public CatalogueTest
{
};

TEST_F(EditOnCatalogue, EditShowsEditsAndPostsATableRow)
{
    addAuthors(2);
    SqlTable authors(tr.get(), "AUTORI");
    authors.SetOrderFields("ID");
    authors.Open();
    DataSource ds(&authors);
    auto *edit = new DBEdit;
    edit->SetDataSource(&ds);
    edit->SetDataField("NOME");
    Window win(edit);
    EXPECT_EQ(edit->text(), "Autore 00001");
    // Before focus the edit has Qt's default maximum length. On focus-in it takes the column size,
    // which is 100 for NOME.
    EXPECT_EQ(edit->maxLength(), 32767);
    edit->setFocus();
    EXPECT_EQ(edit->maxLength(), 100) << "the column's size";
    edit->selectAll();
    QTest::keyClicks(edit, "Calvino, Italo");
    authors.Post();
    // The posted value is committed before the plain query reads it back from the database.
    tr->commitRetaining();
    EXPECT_EQ(scalar("SELECT NOME FROM AUTORI WHERE ID = 1").toString(), "Calvino, Italo");
}

} // namespace
