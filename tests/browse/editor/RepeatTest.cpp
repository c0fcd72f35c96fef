// Repeated insertion: the values window and what a new item gets from it.
#include "EditorFixture.h"

#include "browse/editor/RepeatMode.h"
#include "browse/editor/RepeatWindow.h"
#include "catalogue/data/DataError.h"
#include "catalogue/data/MemTable.h"
#include "widgets/DBLookupComboBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

class RepeatTest : public EditorFixture
{
protected:
    // Each call runs FormShow, so the controls are filled again from the preferences as they
    // stand; the Pulisci test relies on this when it sets values before calling it.
    TFRipeti &window()
    {
        TFRipeti &w = editor->Repeat().Window();
        w.FormShow();
        return w;
    }
    // Clicks the navigator's Insert and returns the ID of the new item, which the caller needs
    // later to read its author links.
    int insertNew()
    {
        click(NavButton::Insert);
        return item("ID").AsInteger();
    }
};

TEST_F(RepeatTest, ModeIsOffAtStartAndTheButtonFollowsIt)
{
    addItems(1);
    makeEditor();
    EXPECT_FALSE(editor->RepeatedInsertion());
    // One call of the menu handler turns the mode from off to on, and the toolbar button named
    // sbRipeti shows the same state.
    editor->Repeat().Inserimentiripetuti1Click();
    EXPECT_TRUE(editor->RepeatedInsertion());
    EXPECT_TRUE(editor->RepeatButton()->isChecked());
    EXPECT_EQ(editor->RepeatButton()->objectName(), QStringLiteral("sbRipeti"));
}

// With the mode on but nothing set in the window, a new item gets zero type and state, empty texts
// and a null purchase date.
TEST_F(RepeatTest, ModeOnWithNoValuesGivesDefaults)
{
    addItems(1);
    makeEditor();
    editor->SetRepeatedInsertion(true);
    insertNew();
    EXPECT_EQ(item("TIPO").AsInteger(), 0);
    EXPECT_EQ(item("STATO").AsInteger(), 0);
    EXPECT_EQ(item("COMPRADOVE").AsString(), QString());
    EXPECT_EQ(item("POSIZIONE").AsString(), QString());
    // NOVITA is compared after trimming, so any blank padding in the field does not matter.
    EXPECT_EQ(item("NOVITA").AsString().trimmed(), QString());
    EXPECT_TRUE(item("COMPRADATA").IsNull());
    EXPECT_EQ(item("TITOLO").AsString(), QString());
}

TEST_F(RepeatTest, WindowValuesReachEveryNewItem)
{
    addItems(1);
    QStringList names;
    // The width of 2 and the '0' fill make the names "Autore 01" to "Autore 11".
    for (int i = 1; i <= 11; ++i)
        names << QStringLiteral("Autore %1").arg(i, 2, 10, QLatin1Char('0'));
    addAuthors(names);
    exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (50, 'Adelphi')"));
    // The auxiliary publishers table is refreshed so that the editor built next, and its lookup
    // combo, list the publisher inserted by SQL.
    arc->TEditoriAux.Refresh();
    makeEditor();

    TFRipeti &w = window();
    MemTable &rows = w.Autori();
    // Ten rows are posted with Autore 110, 109, … 101 and Tipo 0, 1, 2, 0, …; the descending IDs
    // let the later check show that the links keep the window's order rather than ID order.
    for (int i = 0; i < 10; ++i) {
        rows.Append();
        rows.FieldByName(QStringLiteral("Autore")).SetAsInteger(110 - i); // reverse order on purpose
        rows.FieldByName(QStringLiteral("Tipo")).SetAsInteger(i % 3);
        rows.Post();
    }
    // The window holds at most ten authors: the eleventh Append throws EAbort and the count stays
    // at 10.
    EXPECT_THROW(rows.Append(), EAbort) << "an eleventh author is refused";
    EXPECT_EQ(rows.RecordCount(), 10);
    w.ePosizione->setText(QStringLiteral("1234567890123456789012345"));
    w.eCompratoda->setText(QStringLiteral("Mercatino"));
    w.cbStato->setCurrentIndex(3);
    w.cbTipo->setCurrentIndex(2);
    w.dtCompratoil->setDate(QDate(2030, 5, 6));
    w.sbUsaCompratoil->setChecked(false);
    const int adelphi = w.lkEditore->findText(QStringLiteral("Adelphi"));
    ASSERT_GE(adelphi, 0);
    w.lkEditore->setCurrentIndex(adelphi);
    // setCurrentIndex does not emit activated, so it is emitted by hand to act as a user's choice
    // in the lookup.
    emit w.lkEditore->activated(adelphi);
    // A real click on OK accepts the dialog and stores the window's values in prefs().Ripeti.
    QTest::mouseClick(w.bOK, Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(prefs().Ripeti.Posizione, QStringLiteral("12345678901234567890"));

    editor->SetRepeatedInsertion(true);
    const int id = insertNew();
    EXPECT_EQ(item("POSIZIONE").AsString(), QStringLiteral("12345678901234567890"));
    EXPECT_EQ(item("COMPRADOVE").AsString(), QStringLiteral("Mercatino"));
    EXPECT_EQ(item("STATO").AsInteger(), 3);
    EXPECT_EQ(item("TIPO").AsInteger(), 2);
    EXPECT_EQ(item("EDITORE").AsInteger(), 50);
    EXPECT_TRUE(item("COMPRADATA").IsNull()) << "the date needs its toggle";
    item("TITOLO").SetAsString(QStringLiteral("Primo"));
    // Posting the item also writes its author links, which are read back below.
    click(NavButton::Post);

    // The query has no ORDER BY, so the comparison with want relies on the rows coming back in the
    // order they were written.
    fb::Statement st(arc->TransFB, QStringLiteral("SELECT AUTORE, TIPO FROM AUTORILIBRI WHERE LIBRO = %1").arg(id));
    st.open();
    QList<QPair<int, int>> got;
    while (st.fetch())
        got << qMakePair(st.value(0).toInt(), st.value(1).toInt());
    ASSERT_EQ(got.size(), 10);
    QList<QPair<int, int>> want;
    for (int i = 0; i < 10; ++i)
        want << qMakePair(110 - i, i % 3);
    // For example, the first three pairs expected are (110,0), (109,1) and (108,2).
    EXPECT_EQ(got, want);

    // With the toggle pressed the date goes in too.
    TFRipeti &again = window();
    // The second pass calls bOKClick directly instead of clicking, after turning on the date
    // toggle.
    again.sbUsaCompratoil->setChecked(true);
    again.bOKClick();
    EXPECT_TRUE(prefs().Ripeti.UsaCompratoil);
    insertNew();
    EXPECT_EQ(item("COMPRADATA").AsDateTime().date(), QDate(2030, 5, 6));
    // Cancel discards this second item, so only the first is left saved.
    click(NavButton::Cancel);
}

// Pulisci clears the stored values at once, so cancelling the dialog afterwards does not bring
// them back.
TEST_F(RepeatTest, PulisciResetsEvenWhenCancelled)
{
    addItems(1);
    addAuthors({QStringLiteral("Rossi")});
    makeEditor();
    RepeatDefaults &v = prefs().Ripeti;
    v.Autore[0] = 101;
    v.Posizione = QStringLiteral("Scaffale");
    v.Stato = 3;
    v.Editore = 9;
    v.UsaCompratoil = true;
    TFRipeti &w = window();
    // One author value in the preferences, Autore[0] = 101, gives one row in the window.
    EXPECT_EQ(w.Autori().RecordCount(), 1);
    EXPECT_EQ(w.ePosizione->text(), QStringLiteral("Scaffale"));

    QTest::mouseClick(w.bPulisci, Qt::LeftButton);
    QTest::mouseClick(w.bAnnulla, Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(v.Autore[0], 0);
    EXPECT_EQ(v.Posizione, QString());
    EXPECT_EQ(v.Stato, 0);
    EXPECT_EQ(v.Editore, 0);
    EXPECT_FALSE(v.UsaCompratoil);
    // Clearing sets the purchase date to this value rather than leaving it null.
    EXPECT_EQ(v.Compratoil, QDate(2031, 3, 3));
    EXPECT_EQ(w.Autori().RecordCount(), 0);
}

// Values written with SavePreferences come back after the editor and preferences are rebuilt, but
// the mode starts off again.
TEST_F(RepeatTest, ValuesSurviveARestartButTheModeDoesNot)
{
    addItems(1);
    makeEditor();
    editor->SetRepeatedInsertion(true);
    TFRipeti &w = window();
    w.ePosizione->setText(QStringLiteral("Box 3"));
    w.cbTipo->setCurrentIndex(5);
    w.bOKClick();
    SavePreferences(false);

    // The editor is destroyed before the preferences are reset, and the repeat values are loaded
    // before the new editor is made.
    editor.reset();
    ResetPreferences();
    LoadRepeatDefaults();
    makeEditor();
    EXPECT_FALSE(editor->RepeatedInsertion());
    EXPECT_EQ(prefs().Ripeti.Posizione, QStringLiteral("Box 3"));
    EXPECT_EQ(prefs().Ripeti.Tipo, 5);
}

} // namespace
