// Queries: rows fetched on demand, counts without fetching, cursors that
// outlive commits, macros and WHERE rebuilding on the browse statement,
// lock and update statements.
#include "catalogue/CatalogueSql.h"
#include "catalogue/data/Script.h"
#include "catalogue/data/SqlQuery.h"
#include "catalogue/data/StoredProc.h"
#include "support/CatalogueFixture.h"

#include "catalogue/fb/FbStatement.h"

namespace {

const char *const kBrowse = catalogue_sql::Browse;

class ManyRows : public CatalogueFixture
{
protected:
    // Names are padded to five digits, such as "Autore 00007", so text order equals ID order.
    static constexpr int kRows = 3000;
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        fb::Statement ins(*tr, "INSERT INTO AUTORI (ID, NOME) VALUES (?, ?)");
        for (int i = 1; i <= kRows; ++i) {
            ins.setParamAt(0, i);
            ins.setParamAt(1, QStringLiteral("Autore %1").arg(i, 5, 10, QLatin1Char('0')));
            ins.execute();
        }
        tr->commitRetaining();
    }
};

TEST_F(ManyRows, OpeningFetchesOnlyWhatIsAskedForAndCountsSeparately)
{
    SqlQuery q(tr.get(), "SELECT * FROM AUTORI ORDER BY ID");
    q.Open();
    // Open fetches at most one row, and RecordCount counts without fetching more.
    EXPECT_LE(q.FetchedCount(), 1);
    EXPECT_EQ(q.RecordCount(), kRows);
    EXPECT_LE(q.FetchedCount(), 1);
    // From row 1, MoveBy(49) reaches row 50 and fetches exactly that far; FetchTo reads ahead
    // without moving the cursor.
    q.MoveBy(49);
    EXPECT_EQ(q.RecNo(), 50);
    EXPECT_EQ(q.FetchedCount(), 50);
    EXPECT_TRUE(q.FetchTo(80));
    EXPECT_EQ(q.FetchedCount(), 80);
    EXPECT_EQ(q.RecNo(), 50);
    q.Last();
    EXPECT_TRUE(q.FetchedAll());
    EXPECT_EQ(q.RecNo(), kRows);
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), kRows);
    // Next at the last row stays at Eof, and Prior at the first row stays at row 1 with Bof.
    q.Next();
    EXPECT_TRUE(q.Eof());
    q.First();
    EXPECT_TRUE(q.Bof());
    q.Prior();
    EXPECT_TRUE(q.Bof());
    EXPECT_EQ(q.RecNo(), 1);
}

TEST_F(ManyRows, CursorsSurviveCommits)
{
    SqlQuery q(tr.get(), "SELECT * FROM AUTORI ORDER BY ID");
    q.Open();
    q.MoveBy(9);
    tr->commitRetaining(); // the cursor stays open and keeps fetching
    // Row 10 plus 100 is row 110, ID 110.
    q.MoveBy(100);
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 110);
    EXPECT_FALSE(q.FetchedAll());

    tr->commit(); // the cursor closes: what it still had was fetched first
    EXPECT_TRUE(q.FetchedAll());
    EXPECT_EQ(q.FetchedCount(), kRows);
    EXPECT_EQ(q.RecNo(), 110);
    q.Last();
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "Autore 03000");
    q.Refresh(); // a new cursor in the restarted transaction
    EXPECT_EQ(q.RecNo(), kRows);
    EXPECT_EQ(q.RecordCount(), kRows);
}

TEST_F(ManyRows, LocateAndLookup)
{
    SqlQuery q(tr.get(), "SELECT * FROM AUTORI ORDER BY ID");
    q.Open();
    // Only the case-insensitive search matches "autore 00120"; the failed search leaves the cursor
    // on 120.
    EXPECT_TRUE(q.Locate("NOME", "autore 00120", DataSet::CaseInsensitive));
    EXPECT_EQ(q.RecNo(), 120);
    EXPECT_FALSE(q.Locate("NOME", "autore 00120"));
    EXPECT_EQ(q.RecNo(), 120);
    // With PartialKey the first name starting with "Autore 0199" is "Autore 01990", row 1990.
    EXPECT_TRUE(q.Locate("NOME", "Autore 0199", DataSet::PartialKey));
    EXPECT_EQ(q.RecNo(), 1990);
    // Several fields separated by ';' take a list with one value each.
    EXPECT_TRUE(q.Locate("ID;NOME", QVariantList{2500, "Autore 02500"}));
    // Lookup returns NOME for ID 7 without moving the cursor, which stays on 2500.
    EXPECT_EQ(q.Lookup("ID", 7, "NOME").toString(), "Autore 00007");
    EXPECT_EQ(q.RecNo(), 2500);
    q.FetchAll(); // every row cached: the indexed path
    // The text "42" matches the integer ID.
    EXPECT_TRUE(q.Locate("ID", QStringLiteral("42")));
    EXPECT_EQ(q.RecNo(), 42);
    // A key with no row gives a null value.
    EXPECT_TRUE(q.Lookup("ID", 99999, "NOME").isNull());
}

class QueryTest : public CatalogueFixture
{
};

TEST_F(QueryTest, BrowseStatementWithMacroWhereAndOrder)
{
    exec("INSERT INTO EDITORI (ID, NOME) VALUES (1, 'Adelphi')");
    exec("INSERT INTO COLLANE (ID, NOME) VALUES (1, 'Biblioteca')");
    exec("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, EDITORE, COLLANA) VALUES (1, 'Uno', 0, 0, 1, 1)");
    exec("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO) VALUES (2, 'Due', 0, 1)");
    exec("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO) VALUES (3, 'Tre', 0, 0)");
    exec("INSERT INTO PAROLE (ID, PAROLA) VALUES (3, 'giallo')");
    exec("INSERT INTO PAROLELIBRI (LIBRO, PAROLA) VALUES (3, 3)");

    SqlQuery varnok(tr.get(), QString::fromUtf8(kBrowse));
    varnok.SetReadOnly(true);
    // A single space in PAROLE means no keyword filter; DeleteWhere clears the conditions before
    // AddWhere.
    varnok.ParamByName("Modo").SetAsInteger(0);
    varnok.MacroByName("PAROLE") = " ";
    varnok.DeleteWhere();
    varnok.AddWhere("STATO = 0");
    varnok.Open();
    // Two of the three items have STATO 0.
    EXPECT_EQ(varnok.RecordCount(), 2);
    // OriginExpression gives the source expression behind a select-list name, and OriginTable
    // resolves the alias CLN to COLLANE even with a lower-case field name.
    EXPECT_EQ(varnok.FieldByName("CCOLLANA").OriginExpression(), "CLN.NOME");
    EXPECT_EQ(varnok.FieldByName("CEDITORE").OriginExpression(), "EDITORI.NOME");
    EXPECT_EQ(varnok.FieldByName("TITOLO").OriginExpression(), "LIBRI.TITOLO");
    EXPECT_EQ(varnok.FieldByName("ccollana").OriginTable(), "COLLANE");
    // A read-only query refuses Edit.
    EXPECT_THROW(varnok.Edit(), DataError);

    // The keyword filter: a derived table in the FROM part, its condition in WHERE.
    varnok.MacroByName("PAROLE") = " ,(SELECT LIBRI.ID AS FILTERED, COUNT(ID) AS QUANTI FROM LIBRI INNER JOIN "
                                   "PAROLELIBRI ON (LIBRI.ID = PAROLELIBRI.LIBRO) WHERE PAROLELIBRI.PAROLA = 3 GROUP BY ID) ";
    // Changing the macro leaves the query closed.
    EXPECT_FALSE(varnok.Active());
    varnok.DeleteWhere();
    varnok.AddWhere("STATO = 0");
    // Only item 3 has keyword 3, so one row, "Tre", remains.
    varnok.AddWhere("(LIBRI.ID = FILTERED) AND (QUANTI = 1)");
    varnok.Open();
    EXPECT_EQ(varnok.RecordCount(), 1);
    EXPECT_EQ(varnok.FieldByName("TITOLO").AsString(), "Tre");

    // Column filters of the grid and a sort by select-list position.
    varnok.MacroByName("PAROLE") = " ";
    varnok.DeleteWhere();
    // The filter keeps items whose collection name contains BIBLIO; only item 1 has a collection.
    varnok.SetFilter("UPPER(CLN.NOME) LIKE '%BIBLIO%'");
    varnok.SetOrderBy("4 DESC");
    EXPECT_TRUE(varnok.OrderBy() == "4 DESC");
    varnok.Open();
    EXPECT_EQ(varnok.RecordCount(), 1);
    EXPECT_EQ(varnok.FieldByName("CEDITORE").AsString(), "Adelphi");
    varnok.SetFilter(QString());
    // The test expects all three rows straight after the filter is cleared, without another Open.
    EXPECT_EQ(varnok.RecordCount(), 3);
    EXPECT_EQ(varnok.FieldByName("TITOLO").AsString(), "Uno"); // COLLANA descending, nulls last
}

TEST_F(QueryTest, LockAndUpdateStatementsWriteTheDiscount)
{
    exec("INSERT INTO EDITORI (ID, NOME) VALUES (1, 'Adelphi')");
    exec("INSERT INTO COLLANE (ID, NOME) VALUES (2, 'Biblioteca')");
    exec("INSERT INTO SCONTI (EDITORE, COLLANA, NUMLIBRI, SCONTO) VALUES (1, 2, 5, 0)");
    SqlQuery q(tr.get(), "SELECT \n  SCONTI.EDITORE, EDITORI.NOME AS cEDITORE,\n  SCONTI.COLLANA, COLLANE.NOME AS cCOLLANA,\n"
                         "  SCONTI.NUMLIBRI, SCONTI.SCONTO\nFROM\n  SCONTI\n"
                         "  INNER JOIN COLLANE ON (SCONTI.COLLANA = COLLANE.ID)\n"
                         "  INNER JOIN EDITORI ON (SCONTI.EDITORE = EDITORI.ID)\nORDER BY cEDITORE, cCOLLANA");
    // The lock statement selects the row FOR UPDATE WITH LOCK by its old key values; the update
    // statement writes only SCONTO.
    q.SetLockSQL("SELECT NULL FROM SCONTI\nWHERE\nEDITORE = :Old_EDITORE AND COLLANA = :Old_COLLANA\nFOR UPDATE WITH LOCK");
    q.SetUpdateSQL("UPDATE SCONTI\nSET\n  SCONTO = :SCONTO\nWHERE\n  EDITORE = :Old_EDITORE AND COLLANA = :Old_COLLANA");
    q.Open();
    // A field marked read-only refuses writes even while the query is in Edit.
    q.FieldByName("NUMLIBRI").SetReadOnly(true);
    q.Edit();
    EXPECT_THROW(q.FieldByName("NUMLIBRI").SetAsInteger(9), DataError);
    q.FieldByName("SCONTO").SetAsFloat(12.5);
    q.Post();
    EXPECT_DOUBLE_EQ(scalar("SELECT SCONTO FROM SCONTI").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(q.FieldByName("SCONTO").AsFloat(), 12.5);
    EXPECT_THROW(q.Delete(), DataError); // no delete statement: refused
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SCONTI").toInt(), 1);
}

TEST_F(QueryTest, ParametersAndUnknownNames)
{
    exec("INSERT INTO AUTORI (ID, NOME) VALUES (1, 'A')");
    exec("INSERT INTO LIBRI (ID, TITOLO, TIPO) VALUES (1, 'L1', 0)");
    exec("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (1, 1, 0)");
    SqlQuery q(tr.get(), "SELECT * FROM AUTORILIBRI\nINNER JOIN AUTORI ON (AUTORILIBRI.AUTORE = AUTORI.ID)\n"
                         "WHERE LIBRO = :Libro\nORDER BY Tipo");
    q.ParamByName("Libro").SetAsInteger(0);
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.RecordCount(), 0);
    q.Close();
    // Parameter names match regardless of case: Libro and LIBRO are the same parameter.
    q.ParamByName("LIBRO").SetAsInteger(1);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "A");
    try {
        // An unknown parameter or field throws DataError naming it.
        q.ParamByName("Modo");
        ADD_FAILURE();
    } catch (const DataError &e) {
        EXPECT_EQ(e.text(), "Parameter 'Modo' not found");
    }
    try {
        q.FieldByName("NESSUNO");
        ADD_FAILURE();
    } catch (const DataError &e) {
        EXPECT_EQ(e.text(), "Field 'NESSUNO' not found");
    }
}

TEST_F(QueryTest, StoredProcedureAndScriptWithCommit)
{
    exec("INSERT INTO AUTORI (ID, NOME) VALUES (1, 'A')");
    exec("INSERT INTO LIBRI (ID, TITOLO, TIPO) VALUES (1, 'L1', 0)");
    exec("INSERT INTO LIBRI (ID, TITOLO, TIPO) VALUES (2, 'L2', 0)");
    exec("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (1, 1, 4)");
    // The test expects book 1's author row, with TIPO 4, on book 2 after the call.
    StoredProc sp(tr.get(), "DUPLICA_LIBRI");
    sp.ParamByName("ORIG").SetAsInteger(1);
    sp.ParamByName("NUOVO").SetAsInteger(2);
    sp.ExecProc();
    EXPECT_EQ(scalar("SELECT TIPO FROM AUTORILIBRI WHERE LIBRO = 2").toInt(), 4);

    SqlQuery open(tr.get(), "SELECT * FROM LIBRI ORDER BY ID");
    open.Open();
    Script script(tr.get(), "UPDATE LIBRI SET STATO = 0;\nCOMMIT;\nUPDATE LIBRI SET STATO = 2\nWHERE ID = 0;\nCOMMIT;");
    script.SetLine(3, "WHERE ID = 2;");
    script.Execute();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LIBRI WHERE STATO = 2").toInt(), 1);
    // The script's COMMIT closed the cursor; its rows stayed.
    EXPECT_TRUE(open.FetchedAll());
    // Both fetched rows are still there, so Last is row 2.
    open.Last();
    EXPECT_EQ(open.RecNo(), 2);
}

} // namespace
