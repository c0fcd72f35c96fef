// Whole-table data sets against a real catalogue: writes by key, generated
// keys, refresh after write, tables without a key, filters.
#include "catalogue/data/SqlTable.h"
#include "support/CatalogueFixture.h"

#include "catalogue/fb/FbError.h"
#include "catalogue/fb/FbStatement.h"

#include <algorithm>

namespace {

using SqlTableTest = CatalogueFixture;

// The trigger copies NOME in upper case into LINK on every write, so a LINK value in the cache
// shows whether the row was read back after Post or kept as the data set wrote it.
TEST_F(SqlTableTest, InsertEditDeleteRoundTripWithGeneratorAndRefreshAfterWrite)
{
    // A trigger changes what was written: only a re-read shows it.
    exec("CREATE TRIGGER T_AUTORI_LINK FOR AUTORI BEFORE INSERT OR UPDATE AS BEGIN NEW.LINK = UPPER(NEW.NOME); END");
    // The trigger is committed before the table is opened, so the inserts and updates made later
    // through this transaction fire it.
    tr->commit();
    // With the generator at 40, each appended row takes the next step: the first Post must give ID
    // 41 and the later one 42.
    exec("SET GENERATOR AUTORI_ID_GEN TO 40");

    SqlTable autori(tr.get(), "AUTORI");
    // Ordering by NOME is what moves the row appended last away from its place, which the RecNo
    // check after Refresh depends on.
    autori.SetOrderFields("NOME");
    autori.SetKeyGenerator("AUTORI_ID_GEN");
    autori.SetRefreshAfterWrite(true);
    autori.Open();
    // KeyFields is not set by the test; ID is what Open finds as the table's key.
    EXPECT_EQ(autori.KeyFields(), "ID");
    EXPECT_TRUE(autori.IsEmpty());

    autori.Append();
    autori.FieldByName("NOME").SetAsString("Rossi");
    // Post takes the ID from the generator, writes the row and, with refresh-after-write on, reads
    // it back, so LINK already holds the trigger's value.
    autori.Post();
    EXPECT_EQ(autori.FieldByName("ID").AsInteger(), 41);
    EXPECT_EQ(autori.FieldByName("LINK").AsString(), "ROSSI");
    EXPECT_EQ(autori.RecordCount(), 1);
    EXPECT_EQ(scalar("SELECT NOME FROM AUTORI WHERE ID = 41").toString(), "Rossi");

    autori.Edit();
    // During Edit, OldValue still gives the value as read before any change.
    EXPECT_EQ(autori.FieldByName("NOME").OldValue().toString(), "Rossi");
    autori.FieldByName("NOME").SetAsString("Bianchi");
    autori.Post();
    EXPECT_EQ(autori.FieldByName("LINK").AsString(), "BIANCHI");
    EXPECT_EQ(scalar("SELECT NOME FROM AUTORI WHERE ID = 41").toString(), "Bianchi");

    // Without the re-read the cache keeps the values as written.
    autori.SetRefreshAfterWrite(false);
    // With refresh-after-write off, the row is written but not read back, so the cache keeps LINK
    // null although the database holds the trigger's value.
    autori.Append();
    autori.FieldByName("NOME").SetAsString("Verdi");
    autori.Post();
    EXPECT_EQ(autori.FieldByName("ID").AsInteger(), 42);
    EXPECT_TRUE(autori.FieldByName("LINK").IsNull());
    autori.Refresh(); // keeps the row by key although the order moved it
    EXPECT_EQ(autori.FieldByName("ID").AsInteger(), 42);
    // Sorted by NOME the two rows are Bianchi then Verdi, so the row found again by its key 42
    // sits at RecNo 2.
    EXPECT_EQ(autori.RecNo(), 2);
    EXPECT_EQ(autori.FieldByName("LINK").AsString(), "VERDI");

    // Delete removes the current row from the database and the cache, and the remaining Bianchi
    // row becomes current.
    autori.Delete();
    EXPECT_EQ(autori.RecordCount(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM AUTORI").toInt(), 1);
    EXPECT_EQ(autori.FieldByName("NOME").AsString(), "Bianchi");
}

// Neither failure leaves Insert state: a missing required column raises DataError with the data
// set's own message, an over-long value raises fb::Error, and the row stays open for another try.
TEST_F(SqlTableTest, RequiredColumnsAndEngineErrorsLeaveTheRowInEditState)
{
    SqlTable autori(tr.get(), "AUTORI");
    autori.SetKeyGenerator("AUTORI_ID_GEN");
    autori.Open();
    autori.Append();
    try {
        autori.Post();
        ADD_FAILURE();
    } catch (const DataError &e) {
        EXPECT_EQ(e.text(), "Il campo 'NOME' è obbligatorio.");
    }
    EXPECT_EQ(autori.State(), DataSetState::Insert);
    // A text long enough for the engine to refuse it: the error comes from the write itself, not
    // from the required-column check.
    autori.FieldByName("NOME").SetAsString(QString(101, 'x'));
    EXPECT_THROW(autori.Post(), fb::Error); // string right truncation, the engine's own text
    EXPECT_EQ(autori.State(), DataSetState::Insert);
    // Cancel drops the appended row, so the table is empty again.
    autori.Cancel();
    EXPECT_TRUE(autori.IsEmpty());
}

// AUTORILIBRI has no key, so a write must pick its row by column values; two identical rows check
// that Post and Delete each touch only one of them.
TEST_F(SqlTableTest, KeylessTableWritesOneOfTwoIdenticalRows)
{
    exec("INSERT INTO AUTORI (ID, NOME) VALUES (1, 'A')");
    exec("INSERT INTO LIBRI (ID, TITOLO, TIPO) VALUES (1, 'L1', 0)");
    exec("INSERT INTO LIBRI (ID, TITOLO, TIPO) VALUES (2, 'L2', 0)");
    for (int i = 0; i < 2; ++i)
        exec("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (1, 1, 0)");
    exec("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (1, 2, 3)");

    SqlTable links(tr.get(), "AUTORILIBRI");
    // The filter is set before Open and limits the rows read to LIBRO 1.
    links.SetFilter("Libro = 1");
    links.Open();
    EXPECT_EQ(links.KeyFields(), "");
    EXPECT_EQ(links.RecordCount(), 2);

    // Editing the first of the two identical rows must change one of them: the counts below give
    // one row with TIPO 2 and one still with TIPO 0.
    links.Edit();
    links.FieldByName("TIPO").SetAsInteger(2);
    links.Post();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM AUTORILIBRI WHERE LIBRO = 1 AND TIPO = 2").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM AUTORILIBRI WHERE LIBRO = 1 AND TIPO = 0").toInt(), 1);

    // The second row still holds TIPO 0; deleting it leaves only the row updated above.
    links.Next();
    EXPECT_EQ(links.FieldByName("TIPO").AsInteger(), 0);
    links.Delete();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM AUTORILIBRI WHERE LIBRO = 1").toInt(), 1);
    EXPECT_EQ(scalar("SELECT TIPO FROM AUTORILIBRI WHERE LIBRO = 1").toInt(), 2);

    // Changing the filter re-opens on the other item's rows.
    links.SetFilter("Libro = 2");
    // Setting a filter on an open table reopens it on the new rows; it stays active.
    EXPECT_TRUE(links.Active());
    EXPECT_EQ(links.RecordCount(), 1);
    EXPECT_EQ(links.FieldByName("TIPO").AsInteger(), 3);

    // A row gone from the database: the write finds nothing and says so.
    exec("DELETE FROM AUTORILIBRI WHERE LIBRO = 2");
    // The row was deleted behind the data set's back, so the write matches nothing and Post raises
    // DataError.
    links.Edit();
    links.FieldByName("TIPO").SetAsInteger(4);
    EXPECT_THROW(links.Post(), DataError);
    // Cancel takes the data set out of the Edit state left by the failed Post.
    links.Cancel();
}

// With strict update off, an update that matches no row is accepted: Post returns and the state
// goes back to Browse.
TEST_F(SqlTableTest, LenientUpdateAcceptsAMissingRow)
{
    exec("INSERT INTO LIBRI (ID, TITOLO, TIPO) VALUES (1, 'L1', 0)");
    SqlTable libri(tr.get(), "LIBRI");
    libri.SetStrictUpdate(false);
    libri.Open();
    // The row is deleted after Open, so the cache still holds it when Edit starts.
    exec("DELETE FROM LIBRI");
    libri.Edit();
    libri.FieldByName("TITOLO").SetAsString("x");
    EXPECT_NO_THROW(libri.Post());
    EXPECT_EQ(libri.State(), DataSetState::Browse);
}

// OnDeleteError gets the engine's exception; setting DataAction::Abort turns the failure into
// EAbort, and the row stays in the cache.
TEST_F(SqlTableTest, DeleteErrorHandlerSeesTheEngineTextAndCanAbortQuietly)
{
    exec("INSERT INTO EDITORI (ID, NOME) VALUES (1, 'Ed')");
    // The LIBRI row refers to EDITORI 1 through EDITORE, so deleting that row breaks the foreign
    // key.
    exec("INSERT INTO LIBRI (ID, TITOLO, TIPO, EDITORE) VALUES (1, 'L1', 0, 1)");
    SqlTable editori(tr.get(), "EDITORI");
    editori.Open();
    QString seen;
    editori.OnDeleteError = [&](DataSet &, const std::exception &e, DataAction &action) {
        seen = ErrorText(e);
        action = DataAction::Abort;
    };
    // EAbort rather than fb::Error, because the handler chose Abort.
    EXPECT_THROW(editori.Delete(), EAbort);
    EXPECT_TRUE(seen.contains("violation of FOREIGN KEY constraint")) << seen.toStdString();
    // After the refused delete the cache still holds one row with its NOME unchanged.
    EXPECT_EQ(editori.RecordCount(), 1);
    EXPECT_EQ(editori.FieldByName("NOME").AsString(), "Ed");
}

// TESTO is a BLOB: AsString reads its contents, DisplayText gives a fixed placeholder, and
// SetAsString writes new contents through Post.
TEST_F(SqlTableTest, BlobsAreReadOnlyWhenAsked)
{
    exec("INSERT INTO LIBRI (ID, TITOLO, TIPO, TESTO) VALUES (1, 'L1', 0, 'testo lungo')");
    SqlTable libri(tr.get(), "LIBRI");
    libri.SetRefreshAfterWrite(true);
    libri.Open();
    Field &testo = libri.FieldByName("TESTO");
    EXPECT_EQ(testo.DataType(), FieldType::Blob); // a binary BLOB holding RTF text
    EXPECT_EQ(testo.AsString(), "testo lungo");
    EXPECT_EQ(testo.DisplayText(), "(BLOB)");
    libri.Edit();
    testo.SetAsString("nuovo");
    libri.Post();
    // The CAST reads the BLOB back as text for the check.
    EXPECT_EQ(scalar("SELECT CAST(TESTO AS VARCHAR(100)) FROM LIBRI").toString(), "nuovo");
    // The Field reference taken before Edit still reads the current value after Post.
    EXPECT_EQ(testo.AsString(), "nuovo");
}

// Locate by key must read the wanted row without walking the cursor up to it, yet a later full
// walk must still give each of the rows exactly once.
TEST_F(SqlTableTest, LocateByKeyReadsThatRowAndTheWalkStillSeesEveryRowOnce)
{
    // Prepared once and run 300 times with parameters by position; STATO gets id % 2, so the 150
    // odd IDs hold 1 and the even ones 0.
    fb::Statement item(*tr, "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO) VALUES (?, ?, 0, ?, 0)");
    for (int id = 1; id <= 300; ++id) {
        item.setParamAt(0, id);
        item.setParamAt(1, QStringLiteral("T%1").arg(id));
        item.setParamAt(2, id % 2);
        item.execute();
    }
    // commitRetaining makes the rows permanent and keeps tr usable for the table opened next.
    tr->commitRetaining();

    SqlTable libri(tr.get(), "LIBRI");
    libri.Open();
    ASSERT_TRUE(libri.Locate("ID", 250));
    EXPECT_EQ(libri.FieldByName("TITOLO").AsString(), "T250");
    // At most two rows fetched, so the cursor did not read the 249 rows before ID 250.
    EXPECT_LE(libri.FetchedCount(), 2); // the rows before it were not read
    EXPECT_TRUE(libri.Locate("ID", 250));
    EXPECT_LE(libri.FetchedCount(), 2);
    // A failed Locate leaves the current row where it was, on ID 250.
    EXPECT_FALSE(libri.Locate("ID", 301));
    EXPECT_EQ(libri.FieldByName("ID").AsInteger(), 250);

    // Stored since the table was opened: found all the same.
    exec("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO) VALUES (301, 'T301', 0, 1, 0)");
    // Row 301 was written after Open, so finding it shows Locate asks the database and not only
    // the rows already read.
    ASSERT_TRUE(libri.Locate("ID", 301));

    // The walk must merge rows read by key with rows from the cursor: sorted, the IDs must be
    // exactly 1 to 301 with no duplicate.
    QList<int> seen;
    for (libri.First(); !libri.Eof(); libri.Next())
        seen << libri.FieldByName("ID").AsInteger();
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen.size(), 301);
    for (int i = 0; i < seen.size(); ++i)
        ASSERT_EQ(seen[i], i + 1);
    EXPECT_EQ(libri.RecordCount(), 301);

    // The filter holds for rows read by key as well.
    libri.SetFilter("STATO = 1");
    // With STATO = 1 only odd IDs pass: 250 is even and not found, 251 is odd and found.
    EXPECT_FALSE(libri.Locate("ID", 250));
    ASSERT_TRUE(libri.Locate("ID", 251));
    libri.Edit();
    libri.FieldByName("TITOLO").SetAsString("Nuovo");
    libri.Post();
    EXPECT_EQ(scalar("SELECT TITOLO FROM LIBRI WHERE ID = 251").toString(), "Nuovo");
    int walked = 0;
    for (libri.First(); !libri.Eof(); libri.Next())
        ++walked;
    // 151 rows: the 150 odd IDs from 1 to 300 plus ID 301, inserted with STATO 1.
    EXPECT_EQ(walked, 151);
}

} // namespace
