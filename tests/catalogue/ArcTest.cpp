// The data module: locating and opening the catalogue, following rows.
#include "catalogue/CatalogueLocation.h"
#include "support/ArcFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {

// Each location text is parsed against the program folder /prog.
TEST(CatalogueLocationTest, LocationTexts)
{
    const struct
    {
        // Input text, then the expected server, path and base name of the file.
        const char *text, *server, *path, *base;
    } cases[] = {
        {"", "", "/prog/libri.fdb", "libri"},
        {":..\\other.fdb", "", "/other.fdb", "other"},
        {":data/books.fdb", "", "/prog/data/books.fdb", "books"},
        {":/srv/cat.fdb", "", "/srv/cat.fdb", "cat"},
        {"dbhost:/var/db/negozio.fdb", "dbhost", "/var/db/negozio.fdb", "negozio"},
        {"C:\\data\\books.fdb", "C", "\\data\\books.fdb", "books"},
        {"libreria", "", "/prog/libri.fdb", "libri"},
    };
    // The cases show the rules: an empty or colon-less text gives /prog/libri.fdb; a leading ':'
    // makes the path relative to /prog, with backslashes and ".." resolved; text before another
    // colon is the server, so "C:\data\books.fdb" gives server "C".
    for (const auto &c : cases) {
        const CatalogueLocation loc = CatalogueLocation::parse(QString::fromLatin1(c.text), QStringLiteral("/prog"));
        EXPECT_EQ(loc.server, QString::fromLatin1(c.server)) << c.text;
        EXPECT_EQ(loc.path, QString::fromLatin1(c.path)) << c.text;
        EXPECT_EQ(loc.baseName, QString::fromLatin1(c.base)) << c.text;
    }
}

using ArcOpenTest = ArcFixture;

// Opening with no stored location uses libri.fdb. Every catalogue data set opens except
// TModificati and TStat.
TEST_F(ArcOpenTest, OpensTheDefaultFileAndEveryDataSet)
{
    TArc &a = open();
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('\n').toStdString();
    EXPECT_EQ(prefs().CurrentDatabase, QString());
    EXPECT_EQ(prefs().DatabaseBaseName, QStringLiteral("libri"));
    for (DataSet *ds : a.CatalogueDataSets()) {
        if (ds != &a.TModificati && ds != &a.TStat) {
            EXPECT_TRUE(ds->Active()) << ds->Name().toStdString();
        }
    }
    EXPECT_FALSE(a.TModificati.Active());
    // The statistics count the whole catalogue: they wait for their page,
    // and once opened they open with the catalogue again.
    EXPECT_FALSE(a.TStat.Active());
    // Once TStat has been opened, closing and reopening the catalogue opens it again.
    a.TStat.Open();
    a.CloseConnection();
    a.OpenCatalogue(false, false);
    EXPECT_TRUE(a.TStat.Active());
    EXPECT_EQ(a.AuthorRoleNames.value(0), QStringLiteral("Autore"));
}

// The browse row carries names joined in from other tables: language 1 shows "Italiano", state 1
// shows "Prenotato", and price 1234.5 shows as "1.234,50".
TEST_F(ArcOpenTest, BrowseRowsCarryItemColumnsNamesAndAuthors)
{
    TArc &a = open();
    exec("INSERT INTO AUTORI (ID, NOME) VALUES (1, 'Eco Umberto')");
    exec("INSERT INTO EDITORI (ID, NOME) VALUES (1, 'Bompiani')");
    exec("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, EDITORE, LINGUA, PREZZO) VALUES (1, 'Il nome della rosa', 0, 1, 1, 1, 1234.5)");
    exec("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (1, 1, 0)");
    a.ReopenBrowse();
    ASSERT_EQ(a.Varnok.RecordCount(), 1);
    for (const char *name : {"ID", "TITOLO", "TESTO", "DATAMOD", "CEDITORE", "CCOLLANA", "CCATEGORIA", "CLINGUA",
                             "CLINGUA_ORIG", "CSUPPORTO", "CFORMATO", "CAUDIO", "CAUTORI", "cSTATO", "ALTRI"})
        EXPECT_NE(a.Varnok.FindField(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(a.Varnok.FieldByName("CAUTORI").AsString(), QStringLiteral("Eco Umberto"));
    EXPECT_EQ(a.Varnok.FieldByName("CEDITORE").AsString(), QStringLiteral("Bompiani"));
    EXPECT_EQ(a.Varnok.FieldByName("CLINGUA").AsString(), QStringLiteral("Italiano"));
    EXPECT_EQ(a.Varnok.FieldByName("STATO").DisplayText(), QStringLiteral("Prenotato"));
    EXPECT_EQ(a.Varnok.FieldByName("PREZZO").DisplayText(), QStringLiteral("1.234,50"));
    EXPECT_EQ(a.Varnok.FieldByName("cSTATO").AsString(), QString()); // only during an export
    // cSTATO is filled only when the browse is reopened with an export in progress.
    a.ExportInProgress = true;
    a.ReopenBrowse();
    EXPECT_EQ(a.Varnok.FieldByName("cSTATO").AsString(), QStringLiteral("Prenotato"));
}

// Of four items, 3 and 4 have STATE 2, and keyword 1 is linked only to item 4. Either condition
// narrows the rows on its own, and both together leave item 4.
TEST_F(ArcOpenTest, ReopenBrowseBuildsItsWhereClause)
{
    TArc &a = open();
    addItems(4);
    exec("UPDATE LIBRI SET STATO = 2 WHERE ID > 2");
    exec("INSERT INTO PAROLE (ID, PAROLA) VALUES (1, 'rosa')");
    exec("INSERT INTO PAROLELIBRI (LIBRO, PAROLA) VALUES (4, 1)");
    const struct
    {
        QString status, keyword;
        int rows;
    } cases[] = {
        {"", "", 4},
        {"STATO = 2", "", 2},
        {"STATO = 2", "LIBRI.ID IN (SELECT LIBRO FROM PAROLELIBRI WHERE PAROLA = 1)", 1},
        {"", "LIBRI.ID IN (SELECT LIBRO FROM PAROLELIBRI WHERE PAROLA = 1)", 1},
    };
    for (const auto &c : cases) {
        // Both conditions are set before ReopenBrowse, which builds its where clause from them.
        a.StatusCondition = c.status;
        a.KeywordCondition = c.keyword;
        a.ReopenBrowse();
        EXPECT_EQ(a.Varnok.RecordCount(), c.rows) << c.status.toStdString() << " / " << c.keyword.toStdString();
    }
}

// After closing and reopening, the statements work again: the browse sees both items, and an edit
// through TLibri on the last row is written to the database.
TEST_F(ArcOpenTest, ClosingAndOpeningAgainPreparesAfresh)
{
    TArc &a = open();
    addItems(2);
    a.CloseConnection();
    EXPECT_FALSE(a.Connected());
    a.OpenCatalogue(true, false);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('\n').toStdString();
    EXPECT_EQ(a.Varnok.RecordCount(), 2);
    a.Varnok.Last();
    a.TLibri.Edit();
    a.TLibri.FieldByName("TITOLO").SetAsString("Dopo");
    a.TLibri.Post();
    EXPECT_EQ(scalar("SELECT TITOLO FROM LIBRI WHERE ID = 2").toString(), QStringLiteral("Dopo"));
}

// TParole points at a missing table, so the opening stops at it with one "OpenDB" message naming
// the table. Data sets opened before it stay open; the ones after it stay closed.
TEST_F(ArcOpenTest, FailingDataSetStopsTheOpeningWithOpenDB)
{
    arc = std::make_unique<TArc>();
    arc->Create();
    arc->TParole.SetTableName(QStringLiteral("NON_ESISTE"));
    arc->OpenCatalogue(true, false);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("OpenDB"));
    EXPECT_TRUE(dialogs.shown()[0].text.contains(QStringLiteral("NON_ESISTE")));
    EXPECT_TRUE(arc->TLingueSubt.Active()); // opened before it
    EXPECT_FALSE(arc->TParoleLibri.Active()); // the rest stays closed
    EXPECT_FALSE(arc->TLibri.Active());
    EXPECT_FALSE(arc->Varnok.Active());
}

// With role 0 and roles above 4 deleted, the list still has five entries, indexed by role ID, and
// entry 0 is empty.
TEST_F(ArcOpenTest, RolesWithoutRowZeroLeaveEntryZeroEmpty)
{
    open();
    exec("DELETE FROM TIPOAUT WHERE ID = 0 OR ID > 4");
    arc->LoadAuthorRoles();
    ASSERT_EQ(arc->AuthorRoleNames.size(), 5);
    EXPECT_EQ(arc->AuthorRoleNames[0], QString());
    EXPECT_EQ(arc->AuthorRoleShortNames[0], QString());
    EXPECT_EQ(arc->AuthorRoleNames[2], QStringLiteral("Traduttore"));
    EXPECT_EQ(arc->AuthorRoleShortNames[2], QStringLiteral("trad."));
}

// Moving the browse to item 3 moves TLibri to it and filters the author links and images with
// "Libro = 3".
TEST_F(ArcOpenTest, EditTableAndLinksFollowTheBrowseRow)
{
    TArc &a = open();
    addItems(6);
    exec("INSERT INTO AUTORI (ID, NOME) VALUES (1, 'A')");
    exec("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (1, 3, 0)");
    a.ReopenBrowse();
    int refreshes = 0;
    // Counts each images refresh so the test can check they are coalesced.
    a.OnImagesRefresh = [&] { ++refreshes; };
    a.Varnok.Locate("ID", 3);
    EXPECT_EQ(a.TLibri.FieldByName("ID").AsInteger(), 3);
    EXPECT_EQ(a.TAutoriLibri.Filter(), QStringLiteral("Libro = 3"));
    EXPECT_EQ(a.TImmagini.Filter(), QStringLiteral("Libro = 3"));
    EXPECT_EQ(a.TAutoriLibri.RecordCount(), 1);

    // Quick moves refresh the images once, 100 ms after the last.
    QElapsedTimer t;
    t.start();
    // Five Next calls from item 3 stop at the last item, 6, which TLibri follows.
    for (int i = 0; i < 5; ++i)
        a.Varnok.Next();
    EXPECT_LT(t.elapsed(), 100);
    // Events are processed for 400 ms so that the delayed refresh can run; it runs only once for
    // the five moves.
    while (t.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(a.TLibri.FieldByName("ID").AsInteger(), 6);
}

} // namespace
