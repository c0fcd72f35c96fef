// The editing rules, on a real catalogue.
#include "catalogue/data/DataError.h"
#include "support/ArcFixture.h"

namespace {

using RulesTest = ArcFixture;

// The first item posted through TLibri gets ID 1. The expected row shows LINGUA taking the
// DefaultLingua of 3 set above, STATO, ANTOLOGIA, LETTO and TIPO starting at 0, MODIFICATO at 1
// and DATAMOD filled in. A row inserted with ID 41 then makes the next Append propose 42, so the
// new number is one above the highest stored ID, not one above the items posted so far.
TEST_F(RulesTest, NewItemsGetTheNextNumberAndTheDefaults)
{
    TArc &a = open();
    // Set before Append, because the expected LINGUA of 3 can only come from this preference.
    prefs().DefaultLingua = 3;
    a.TLibri.Append();
    a.TLibri.FieldByName("TITOLO").SetAsString("Primo");
    a.TLibri.Post();
    EXPECT_EQ(a.TLibri.FieldByName("ID").AsInteger(), 1);
    // The values are in the column order of the SELECT below, and the index goes with each failure
    // so a mismatch names its column.
    const QList<QVariant> expected{1, 3, 0, 0, 0, 0, 1, QDate(2031, 3, 3)};
    fb::Statement st(a.TransFB, "SELECT ID, LINGUA, STATO, ANTOLOGIA, LETTO, TIPO, MODIFICATO, DATAMOD FROM LIBRI");
    st.open();
    ASSERT_TRUE(st.fetch());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(st.value(i), expected[i]) << i;

    // Written behind TLibri's back, so the proposed 42 must come from the table itself; Cancel
    // then drops the unsaved row.
    exec("INSERT INTO LIBRI (ID, TITOLO, TIPO) VALUES (41, 'x', 0)");
    a.TLibri.Append();
    EXPECT_EQ(a.TLibri.FieldByName("ID").AsInteger(), 42);
    a.TLibri.Cancel();
}

// An ordinary edit sets MODIFICATO to 1 and stamps DATAMOD. With SuppressModifiedMark on, the
// second edit leaves MODIFICATO at 0 and OnItemPosted is never called, as the counter staying at 0
// shows.
TEST_F(RulesTest, ChangeMarksWithAndWithoutSuppression)
{
    TArc &a = open();
    addItems(2);
    a.ReopenBrowse();
    a.Varnok.Locate("ID", 1);
    a.TLibri.Edit();
    a.TLibri.FieldByName("TITOLO").SetAsString("Nuovo");
    a.TLibri.Post();
    EXPECT_EQ(scalar("SELECT MODIFICATO FROM LIBRI WHERE ID = 1").toInt(), 1);
    EXPECT_EQ(scalar("SELECT DATAMOD FROM LIBRI WHERE ID = 1").toDate(), QDate(2031, 3, 3));

    a.SuppressModifiedMark = true;
    int posted = 0;
    // The counter records whether the post callback runs; with suppression on it must stay at 0.
    a.OnItemPosted = [&](DataSet &) { ++posted; };
    a.Varnok.Locate("ID", 2);
    a.TLibri.Edit();
    a.TLibri.FieldByName("TITOLO").SetAsString("Sync");
    a.TLibri.Post();
    EXPECT_EQ(scalar("SELECT MODIFICATO FROM LIBRI WHERE ID = 2").toInt(), 0);
    EXPECT_EQ(scalar("SELECT DATAMOD FROM LIBRI WHERE ID = 2").toDate(), QDate(2031, 3, 3));
    EXPECT_EQ(posted, 0);
}

// With AutoEdit on, posting an author link puts the linked item into Edit with MODIFICATO 1. The
// link row gets LIBRO 1 from the item without the test setting it.
TEST_F(RulesTest, AddingAnAuthorMarksTheItemInTheEditor)
{
    TArc &a = open();
    addItems(1);
    exec("INSERT INTO AUTORI (ID, NOME) VALUES (7, 'Calvino Italo')");
    a.ReopenBrowse();
    prefs().AutoEdit = true;
    a.ApplyLinkEditability();
    a.Varnok.First();
    // Edit followed by Cancel leaves the first item in the editor with no pending change before
    // the link is added.
    a.TLibri.Edit();
    a.TLibri.Cancel(); // CurrentItemId is the item in the editor
    a.TAutoriLibri.Append();
    a.TAutoriLibri.FieldByName("AUTORE").SetAsInteger(7);
    a.TAutoriLibri.FieldByName("TIPO").SetAsInteger(0);
    a.TAutoriLibri.Post();
    // The item is expected to be left in Edit, not posted, so MODIFICATO 1 is read from the edit
    // buffer.
    EXPECT_EQ(a.TLibri.State(), DataSetState::Edit);
    EXPECT_EQ(a.TLibri.FieldByName("MODIFICATO").AsInteger(), 1);
    EXPECT_EQ(scalar("SELECT LIBRO FROM AUTORILIBRI").toInt(), 1);
}

// With the list filtered on STATO = 0, saving an item as "Venduto" drops it from the list.
// RelocateBrowseAfterSave must then stand on the following row, or on the row before when the
// saved item was the last one.
TEST_F(RulesTest, SavedItemLeavingTheFilterPutsTheListOnItsNeighbour)
{
    TArc &a = open();
    addItems(5);
    a.OnItemPosted = [&](DataSet &) { a.RelocateBrowseAfterSave(); };
    a.StatusCondition = "STATO = 0";
    a.ReopenBrowse();

    const struct
    {
        int item, expected;
    } cases[] = {{3, 4}, {5, 4}}; // the next row, or the one before the last
    for (const auto &c : cases) {
        // Trace: rows 1 to 5; saving 3 leaves 1, 2, 4, 5 and stands on 4; saving 5, now last,
        // leaves 1, 2, 4 and stands on 4.
        a.Varnok.Locate("ID", c.item);
        a.TLibri.Edit();
        a.TLibri.FieldByName("STATO").SetAsString("Venduto");
        a.TLibri.Post();
        EXPECT_EQ(a.Varnok.FieldByName("ID").AsInteger(), c.expected) << c.item;
    }
    // Two of the five items left the filter, so 3 rows remain.
    EXPECT_EQ(a.Varnok.RecordCount(), 3);
}

// After each save the list held in memory must match a fresh run of the same SQL. ids() reads the
// rows Varnok already holds, and freshIds() runs its query again, so any difference means the
// in-place update put a row in the wrong place.
TEST_F(RulesTest, BrowseListAfterInsertEditAndDeleteMatchesTheListReadAgain)
{
    TArc &a = open();
    addItems(6);
    a.OnItemPosted = [&](DataSet &) { a.RelocateBrowseAfterSave(); };
    a.StatusCondition = "STATO = 0";
    a.ReopenBrowse();
    // WithRecord reads row r, counted from 1, without moving the current row, so the checks after
    // it still see the located item.
    auto ids = [&] {
        QList<int> out;
        for (int r = 1; r <= a.Varnok.RecordCount(); ++r)
            a.Varnok.WithRecord(r, [&] { out << a.Varnok.FieldByName("ID").AsInteger(); });
        return out;
    };
    auto freshIds = [&] {
        KeyFirstQuery fresh(&a.TransFB, a.Varnok.SQL());
        fresh.SetKeyColumn("LIBRI.ID", "ID");
        // "Modo" is a parameter of the browse SQL and must be bound before Open.
        fresh.ParamByName("Modo").SetAsInteger(0);
        fresh.Open();
        QList<int> out;
        for (; !fresh.Eof(); fresh.Next())
            out << fresh.FieldByName("ID").AsInteger();
        return out;
    };
    const struct
    {
        const char *what;
        int item;
        const char *field;
        QVariant value;
        QList<int> order;
    } edits[] = {
        {"sort value changed", 2, "EDITORE", 5, {1, 3, 4, 2, 5, 6}}, // equal publishers: by number
        {"sort value unchanged", 4, "TITOLO", "Nuovo", {1, 3, 4, 2, 5, 6}},
        {"publisher cleared goes first", 6, "EDITORE", QVariant(), {6, 1, 3, 4, 2, 5}},
    };
    for (const auto &e : edits) {
        SCOPED_TRACE(e.what);
        ASSERT_TRUE(a.Varnok.Locate("ID", e.item));
        a.TLibri.Edit();
        if (e.value.isNull())
            a.TLibri.FieldByName(e.field).Clear();
        else
            a.TLibri.FieldByName(e.field).SetAsVariant(e.value);
        a.TLibri.Post();
        EXPECT_EQ(ids(), e.order);
        EXPECT_EQ(ids(), freshIds());
        // The edited item stays current even when its row moved to another position.
        EXPECT_EQ(a.Varnok.FieldByName("ID").AsInteger(), e.item);
    }
    EXPECT_EQ(a.Varnok.FieldByName("TITOLO").AsString(), "T6");

    // A new item comes in at its place and the list stands on it.
    a.TLibri.Append();
    a.TLibri.FieldByName("TITOLO").SetAsString("Sette");
    a.TLibri.FieldByName("EDITORE").SetAsInteger(3);
    a.TLibri.Post();
    // Publisher 3 puts the new item 7 between items 3 and 4 in this order.
    EXPECT_EQ(ids(), (QList<int>{6, 1, 3, 7, 4, 2, 5}));
    EXPECT_EQ(a.Varnok.FieldByName("ID").AsInteger(), 7);
    // One row more than the six already held.
    EXPECT_EQ(a.Varnok.RecordCount(), 7);

    // Deleting the current item 7 brings back the earlier order, again equal to a fresh read.
    a.TLibri.Delete();
    EXPECT_EQ(ids(), (QList<int>{6, 1, 3, 4, 2, 5}));
    EXPECT_EQ(ids(), freshIds());
}

// A placeholder posted with SuspendAfterPost counts as a pending new item. Edit followed by Cancel
// on it deletes the stored row, so the count goes from 3 back to 2 and NewItemPending clears.
TEST_F(RulesTest, CancelledFreshInsertLeavesNoRow)
{
    TArc &a = open();
    addItems(2);
    a.ReopenBrowse();
    // The editor stores a placeholder at once, then the user cancels.
    a.SuspendAfterPost = true;
    a.TLibri.Append();
    a.TLibri.FieldByName("TITOLO").SetAsString("_");
    a.TLibri.Post();
    // Switched off right after the one post it is meant for.
    a.SuspendAfterPost = false;
    EXPECT_TRUE(a.NewItemPending);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LIBRI").toInt(), 3);
    a.TLibri.Edit();
    a.TLibri.Cancel();
    EXPECT_FALSE(a.NewItemPending);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LIBRI").toInt(), 2);
}

// Deleting the last row moves the list to the row before it (3 to 2). Deleting the first row then
// moves it to the next row, which is ID 2 again.
TEST_F(RulesTest, DeletingTheLastBrowseRowLeavesTheListOnTheRowBefore)
{
    TArc &a = open();
    addItems(3);
    a.ReopenBrowse();
    a.Varnok.Last();
    ASSERT_EQ(a.TLibri.FieldByName("ID").AsInteger(), 3);
    a.TLibri.Delete();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LIBRI").toInt(), 2);
    EXPECT_EQ(a.Varnok.RecordCount(), 2);
    EXPECT_EQ(a.Varnok.FieldByName("ID").AsInteger(), 2);

    // Rows 1 and 2 are left; deleting 1 leaves only 2.
    a.Varnok.First();
    a.TLibri.Delete();
    EXPECT_EQ(a.Varnok.FieldByName("ID").AsInteger(), 2);
}

// Publisher 1 is used by the item that addItems created, so deleting it throws EAbort after a
// single warning dialog, and the row stays in EDITORI.
TEST_F(RulesTest, ValueInUseCannotBeDeleted)
{
    TArc &a = open();
    addItems(1);
    a.TEditori.Refresh();
    ASSERT_TRUE(a.TEditori.Locate("ID", 1));
    EXPECT_THROW(a.TEditori.Delete(), EAbort);
    EXPECT_EQ(dialogs.messages(), QStringList({"Attenzione:|Non puoi cancellare un valore in uso!"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM EDITORI").toInt(), 1);
}

// A lookup row gets MODIFICATO 1 even with SuppressModifiedMark on. TCollaneAux, a second data set
// on the same table, finds the new row without the test refreshing it.
TEST_F(RulesTest, LookupRowsAreMarkedAndTheirTwinsReread)
{
    TArc &a = open();
    a.SuppressModifiedMark = true; // lookup rows are marked all the same
    a.TCollane.Append();
    a.TCollane.FieldByName("NOME").SetAsString("Oscar");
    a.TCollane.Post();
    EXPECT_EQ(scalar("SELECT MODIFICATO FROM COLLANE").toInt(), 1);
    EXPECT_TRUE(a.TCollaneAux.Locate("NOME", "Oscar"));
}

// Words are trimmed before they are stored. Blank words are refused, and duplicates are found
// whatever their case or surrounding spaces. Each refusal is a DataError carrying the text shown.
TEST_F(RulesTest, KeywordListHoldsEachWordOnce)
{
    TArc &a = open();
    a.TParole.Append();
    a.TParole.FieldByName("PAROLA").SetAsString("  Giallo ");
    a.TParole.Post();
    EXPECT_EQ(scalar("SELECT PAROLA FROM PAROLE").toString(), "Giallo");
    const struct
    {
        const char *typed;
        const char *refusal;
    } cases[] = {
        {"   ", "Una parola chiave vuota non si può aggiungere."},
        {"GIALLO", "La parola chiave \"Giallo\" c'è già."},
        {" giallo", "La parola chiave \"Giallo\" c'è già."},
    };
    for (const auto &c : cases) {
        a.TParole.Append();
        a.TParole.FieldByName("PAROLA").SetAsString(QString::fromUtf8(c.typed));
        try {
            a.TParole.Post();
            ADD_FAILURE() << c.typed << " was stored";
        } catch (const DataError &e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.refusal));
        }
        // Cancel after each refusal, so the next Append does not start from a row that is still
        // pending.
        a.TParole.Cancel();
    }
    // Renaming a word to its own other spelling is no duplicate.
    ASSERT_TRUE(a.TParole.Locate("PAROLA", "Giallo"));
    // The duplicate check must not match the edited row against itself, or this change of case
    // would be refused.
    a.TParole.Edit();
    a.TParole.FieldByName("PAROLA").SetAsString("giallo");
    a.TParole.Post();
    // LIST joins every stored word; a lone "giallo" shows the edit changed the row and added no
    // second one.
    EXPECT_EQ(scalar("SELECT LIST(PAROLA) FROM PAROLE").toString(), "giallo");
}

// The cases show how a typed date is completed. "15/  /    " gives 15 March 2031 and "15/07/    "
// gives 15 July 2031, so missing parts are filled in. An all-blank mask clears the field, and an
// impossible date such as 31 February keeps the previous value.
TEST_F(RulesTest, TypedDates)
{
    TArc &a = open();
    addItems(1);
    a.ReopenBrowse();
    a.TLibri.Edit();
    Field &f = a.TLibri.FieldByName("COMPRADATA");
    const struct
    {
        const char *typed;
        QDate expected; // null: cleared
        bool kept;      // the previous date stays
    } cases[] = {
        {"15/  /    ", QDate(2031, 3, 15), false},
        {"15/07/    ", QDate(2031, 7, 15), false},
        {"01/12/1999", QDate(1999, 12, 1), false},
        {"  /  /    ", QDate(), false},
        {"31/02/2031", QDate(), true},
    };
    for (const auto &c : cases) {
        // Reset to a known date each time, so a kept value can be told apart from a changed one.
        f.SetAsDate(QDate(2000, 1, 1));
        f.SetText(QString::fromLatin1(c.typed));
        if (c.kept)
            EXPECT_EQ(f.AsDate(), QDate(2000, 1, 1)) << c.typed;
        else if (c.expected.isNull())
            EXPECT_TRUE(f.IsNull()) << c.typed;
        else
            EXPECT_EQ(f.AsDate(), c.expected) << c.typed;
    }
    // The display text is dd/MM/yyyy, with a two-digit day and month.
    f.SetAsDate(QDate(2031, 3, 15));
    EXPECT_EQ(f.Text(), QStringLiteral("15/03/2031"));
    a.TLibri.Cancel();
}

// Null, 0 and the out-of-range 7 all export as empty text; only codes with a name, such as 1 and
// 6, give text.
TEST(StateExportTextTest, Codes)
{
    EXPECT_EQ(TArc::StateExportText(QVariant()), QString());
    EXPECT_EQ(TArc::StateExportText(0), QString());
    EXPECT_EQ(TArc::StateExportText(1), QStringLiteral("Prenotato"));
    EXPECT_EQ(TArc::StateExportText(6), QStringLiteral("Prestato"));
    EXPECT_EQ(TArc::StateExportText(7), QString());
}

} // namespace
