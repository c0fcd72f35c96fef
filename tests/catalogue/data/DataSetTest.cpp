// Data-set behaviour shared by every kind, shown on in-memory tables:
// event order, silent aborts, lookup and calculated fields, controls.
#include "catalogue/data/DataSource.h"
#include "catalogue/data/MemTable.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Records the name of each data-set event handler as it fires, so a test can compare the exact
// order of events with an expected list.
class Recorder
{
public:
    void attach(DataSet &ds)
    {
        // The outer lambda binds one event name and returns a handler that appends it to log. Each
        // handler ignores its DataSet argument, and the names are string literals, so the pointers
        // stay valid.
        auto rec = [this](const char *name) { return [this, name](DataSet &) { log << name; }; };
        ds.BeforeInsert = rec("BeforeInsert");
        ds.OnNewRecord = rec("OnNewRecord");
        ds.AfterInsert = rec("AfterInsert");
        ds.BeforeEdit = rec("BeforeEdit");
        ds.AfterEdit = rec("AfterEdit");
        ds.BeforePost = rec("BeforePost");
        ds.AfterPost = rec("AfterPost");
        ds.BeforeCancel = rec("BeforeCancel");
        ds.AfterCancel = rec("AfterCancel");
        ds.BeforeDelete = rec("BeforeDelete");
        ds.AfterDelete = rec("AfterDelete");
        ds.BeforeScroll = rec("BeforeScroll");
        ds.AfterScroll = rec("AfterScroll");
    }
    // Returns the events logged since the last call and empties the log, so each expectation
    // covers only the calls made after the previous check.
    QStringList take()
    {
        QStringList l = log;
        log.clear();
        return l;
    }
    QStringList log;
};

// Builds an in-memory table with rows ID 1..n and NOME "Nome i", then leaves the cursor on the
// first row. For example, numbers(3) holds (1, "Nome 1"), (2, "Nome 2") and (3, "Nome 3"); with n
// = 0 the loop never runs.
std::unique_ptr<MemTable> numbers(int n)
{
    auto t = std::make_unique<MemTable>();
    t->AddField("ID", FieldType::Integer);
    t->AddField("NOME", FieldType::String, 30);
    t->CreateDataSet();
    for (int i = 1; i <= n; ++i) {
        t->Append();
        t->FieldByName("ID").SetAsInteger(i);
        t->FieldByName("NOME").SetAsString(QStringLiteral("Nome %1").arg(i));
        t->Post();
    }
    t->First();
    return t;
}

TEST(DataSet, EventOrderOfInsertPostAndCancel)
{
    auto t = numbers(2);
    Recorder r;
    r.attach(*t);
    // Replaces the Recorder's OnNewRecord handler, so it must log the name itself to keep the
    // recorded order complete; it also sets a default NOME.
    t->OnNewRecord = [&](DataSet &ds) {
        r.log << "OnNewRecord";
        ds.FieldByName("NOME").SetAsString("nuovo");
    };
    t->Append();
    EXPECT_EQ(t->State(), DataSetState::Insert);
    EXPECT_FALSE(t->Modified()); // defaults from OnNewRecord do not count
    EXPECT_EQ(t->FieldByName("NOME").AsString(), "nuovo");
    t->FieldByName("ID").SetAsInteger(3);
    t->Post();
    // Insert events bracket the scroll to the new row, with OnNewRecord between BeforeScroll and
    // AfterScroll, and Post adds its own pair afterwards.
    EXPECT_EQ(r.take(), (QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
                                     "BeforePost", "AfterPost"}));
    // Append puts the new row at the end, so it is the third of three.
    EXPECT_EQ(t->RecordCount(), 3);
    EXPECT_EQ(t->RecNo(), 3);

    // Insert followed by Cancel adds no row and leaves the cursor back on the row with ID 3.
    t->Insert();
    t->Cancel();
    EXPECT_EQ(r.take(), (QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
                                     "BeforeCancel", "AfterCancel"}));
    EXPECT_EQ(t->RecordCount(), 3);
    EXPECT_EQ(t->FieldByName("ID").AsInteger(), 3);

    // Moving away posts a modified row; an untouched one is cancelled.
    t->Edit();
    t->FieldByName("NOME").SetAsString("cambiato");
    t->First();
    // The pending change is posted before the scroll events of First.
    EXPECT_EQ(r.take(), (QStringList{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}));
    t->Last();
    EXPECT_EQ(t->FieldByName("NOME").AsString(), "cambiato");
    t->Edit();
    // Last logged a scroll pair first; then Edit with no change, so Prior cancels rather than
    // posts before it scrolls.
    t->Prior();
    EXPECT_EQ(r.take(), (QStringList{"BeforeScroll", "AfterScroll", "BeforeEdit", "AfterEdit", "BeforeCancel",
                                     "AfterCancel", "BeforeScroll", "AfterScroll"}));
}

TEST(DataSet, AbortInBeforeDeleteStopsTheDeleteQuietly)
{
    auto t = numbers(3);
    t->Next();
    Recorder r;
    r.attach(*t);
    // The handler logs and then aborts; the test expects Delete to pass EAbort on to the caller.
    t->BeforeDelete = [&](DataSet &) {
        r.log << "BeforeDelete";
        Abort();
    };
    EXPECT_THROW(t->Delete(), EAbort);
    // After the abort no AfterDelete or scroll events fire, and the row and the cursor are
    // unchanged.
    EXPECT_EQ(r.take(), QStringList{"BeforeDelete"});
    EXPECT_EQ(t->RecordCount(), 3);
    EXPECT_EQ(t->FieldByName("ID").AsInteger(), 2);

    // Without the handler, Delete goes through and the cursor lands on the following row, ID 3.
    t->BeforeDelete = nullptr;
    t->Delete();
    EXPECT_EQ(r.take(), (QStringList{"BeforeScroll", "AfterDelete", "AfterScroll"}));
    EXPECT_EQ(t->RecordCount(), 2);
    EXPECT_EQ(t->FieldByName("ID").AsInteger(), 3);
    t->Delete(); // the last row: the cursor steps back
    EXPECT_EQ(t->FieldByName("ID").AsInteger(), 1);
}

TEST(DataSet, WritesOutsideEditStateAreRefused)
{
    auto t = numbers(1);
    try {
        // A field write in Browse state throws DataError with this exact text.
        t->FieldByName("NOME").SetAsString("x");
        ADD_FAILURE();
    } catch (const DataError &e) {
        EXPECT_EQ(e.text(), "Dataset not in edit or insert mode");
    }
    // A read-only set refuses Edit with DataError and stays in Browse.
    t->SetReadOnly(true);
    EXPECT_THROW(t->Edit(), DataError);
    EXPECT_EQ(t->State(), DataSetState::Browse);
}

TEST(DataSet, LookupAndCalculatedFields)
{
    auto editori = numbers(50);
    MemTable libri;
    libri.AddField("TITOLO", FieldType::String, 50);
    libri.AddField("EDITORE", FieldType::Integer);
    libri.AddField("PREZZO", FieldType::Float);
    // The lookup matches the key field EDITORE against ID in editori and shows that row's NOME.
    Field &cEditore = libri.AddLookupField("cEditore", FieldType::String, 100, "EDITORE", *editori, "ID", "NOME");
    Field &cPrezzo = libri.AddCalcField("cPrezzo", FieldType::String, 20);
    int calcs = 0;
    // Counts the calls so the end of the test can check that the handler ran.
    libri.OnCalcFields = [&](DataSet &ds) {
        ++calcs;
        // A null price gives "-"; otherwise the field gets "EUR " plus the price's display text,
        // which uses a decimal comma (see 159).
        ds.FieldByName("cPrezzo").SetAsString(ds.FieldByName("PREZZO").IsNull() ? "-" : "EUR " + ds.FieldByName("PREZZO").DisplayText());
    };
    libri.CreateDataSet();
    libri.Append();
    libri.FieldByName("TITOLO").SetAsString("A");
    libri.FieldByName("EDITORE").SetAsInteger(7);
    EXPECT_EQ(cEditore.AsString(), "Nome 7");
    cEditore.SetAsString("Nome 12"); // by display text: the key follows
    EXPECT_EQ(libri.FieldByName("EDITORE").AsInteger(), 12);
    // Display text that matches no row throws and leaves the key at 12.
    EXPECT_THROW(cEditore.SetAsString("Nessuno"), DataError);
    EXPECT_EQ(libri.FieldByName("EDITORE").AsInteger(), 12);
    libri.FieldByName("PREZZO").SetAsFloat(9.5);
    EXPECT_EQ(cPrezzo.AsString(), "EUR 9,5"); // recalculated as the row changes
    libri.Post();
    libri.Append();
    libri.FieldByName("TITOLO").SetAsString("B");
    libri.Post();
    // Row B has neither EDITORE nor PREZZO, so the lookup is null and the calculated field is "-".
    EXPECT_TRUE(cEditore.IsNull());
    EXPECT_EQ(cPrezzo.AsString(), "-");

    // Reading another row without moving (what a grid does).
    libri.WithRecord(1, [&] {
        EXPECT_EQ(cEditore.AsString(), "Nome 12");
        EXPECT_EQ(cPrezzo.AsString(), "EUR 9,5");
    });
    EXPECT_EQ(libri.RecNo(), 2);

    // The looked-up value follows changes of the lookup data set.
    libri.First();
    // editori was built by numbers(50), so ID 12 exists.
    ASSERT_TRUE(editori->Locate("ID", 12));
    editori->Edit();
    editori->FieldByName("NOME").SetAsString("Einaudi");
    editori->Post();
    EXPECT_EQ(cEditore.AsString(), "Einaudi");
    libri.Edit();
    cEditore.SetAsString(""); // an empty key clears it
    EXPECT_TRUE(libri.FieldByName("EDITORE").IsNull());
    // Cancel drops the cleared key from this edit.
    libri.Cancel();
    EXPECT_GT(calcs, 0);
}

TEST(DataSet, ControlsHearStateAndDataUnlessDisabled)
{
    auto t = numbers(5);
    // The spies record every signal the DataSource sends for table t.
    DataSource ds(t.get());
    QSignalSpy state(&ds, &DataSource::stateChanged);
    QSignalSpy data(&ds, &DataSource::dataChanged);
    QSignalSpy update(&ds, &DataSource::updateData);
    t->Next();
    EXPECT_EQ(data.count(), 1);
    // A scroll sends dataChanged with a null field pointer, while a field write (208) carries that
    // field.
    EXPECT_EQ(data.takeFirst().at(0).value<Field *>(), nullptr);

    // With AutoEdit off, DataSource::Edit returns false and the table stays in Browse; with it on,
    // Edit succeeds and sends one stateChanged.
    ds.SetAutoEdit(false);
    EXPECT_FALSE(ds.Edit());
    EXPECT_EQ(t->State(), DataSetState::Browse);
    ds.SetAutoEdit(true);
    EXPECT_TRUE(ds.Edit());
    EXPECT_EQ(state.count(), 1);
    data.clear();
    t->FieldByName("NOME").SetAsString("x");
    ASSERT_EQ(data.count(), 1);
    EXPECT_EQ(data.takeFirst().at(0).value<Field *>(), &t->FieldByName("NOME"));
    t->Post();
    // Post sends updateData once.
    EXPECT_EQ(update.count(), 1);

    state.clear();
    data.clear();
    // Disabling twice nests: the first EnableControls sends nothing, and the second sends a single
    // dataChanged. Edit and Cancel end back in Browse, so no stateChanged is sent.
    t->DisableControls();
    t->DisableControls();
    for (int i = 0; i < 3; ++i)
        t->Next();
    t->Edit();
    t->Cancel();
    t->EnableControls();
    EXPECT_EQ(data.count(), 0);
    t->EnableControls();
    EXPECT_EQ(data.count(), 1);
    EXPECT_EQ(state.count(), 0); // back in the state it was in
}

TEST(DataSet, MemTableIndexSortAndCopy)
{
    auto t = numbers(500);
    t->FieldByName("NOME"); // 500 rows: Locate goes through the hash index
    // CaseInsensitive lets "NOME 321" match "Nome 321".
    EXPECT_TRUE(t->Locate("NOME", "NOME 321", DataSet::CaseInsensitive));
    EXPECT_EQ(t->FieldByName("ID").AsInteger(), 321);
    EXPECT_TRUE(t->Locate("ID", 499));
    EXPECT_EQ(t->RecNo(), 499);
    t->Edit();
    // The row at position 499 now holds ID 1000, so a search for 499 fails and a search for 1000
    // succeeds.
    t->FieldByName("ID").SetAsInteger(1000);
    t->Post();
    EXPECT_FALSE(t->Locate("ID", 499)); // the index follows the change
    EXPECT_TRUE(t->Locate("ID", 1000));
    // An edit of another column keeps the ID index right and moves the NOME one.
    ASSERT_TRUE(t->Locate("ID", 7));
    t->Edit();
    t->FieldByName("NOME").SetAsString("Settimo");
    t->Post();
    // Row positions stay in insertion order, so ID 250 is still row 250.
    EXPECT_TRUE(t->Locate("ID", 250));
    EXPECT_EQ(t->RecNo(), 250);
    EXPECT_FALSE(t->Locate("NOME", "Nome 7"));
    EXPECT_TRUE(t->Locate("NOME", "Settimo"));
    EXPECT_EQ(t->FieldByName("ID").AsInteger(), 7);
    // Moving by row number jumps and stops at either end.
    EXPECT_EQ(t->MoveBy(600), 493);
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->RecNo(), 500);
    EXPECT_EQ(t->MoveBy(-1000), -499);
    EXPECT_TRUE(t->Bof());
    t->SetRecNo(42);
    EXPECT_FALSE(t->Bof());
    EXPECT_FALSE(t->Eof());
    EXPECT_EQ(t->FieldByName("ID").AsInteger(), 42);

    MemTable copy;
    // The index is set before the copy, so the copy is ordered by NOME as text: "Nome 1", "Nome
    // 10", and so on.
    copy.SetIndexFieldNames("NOME");
    copy.CopyFrom(*t);
    EXPECT_EQ(copy.RecordCount(), 500);
    EXPECT_EQ(copy.FieldByName("NOME").AsString(), "Nome 1");
    copy.Next();
    EXPECT_EQ(copy.FieldByName("NOME").AsString(), "Nome 10"); // ordered by name
    // With true, the first row after sorting has the largest ID, 1000.
    copy.SortBy("ID", true);
    copy.First();
    EXPECT_EQ(copy.FieldByName("ID").AsInteger(), 1000);
    copy.EmptyTable();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.RecordCount(), 0);
}

} // namespace
