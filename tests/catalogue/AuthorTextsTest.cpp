// The browse list's author filter and sort answered from the author texts
// the data module holds: the same rows in the same order as the engine's
// procedure gives, before and after the authors change.
#include "support/ArcFixture.h"

#include "catalogue/CatalogueSql.h"
#include "catalogue/data/SqlText.h"

#include <QMap>
#include <QTest>

namespace {

class AuthorTextsTest : public ArcFixture
{
protected:
    // Items 1..9 with several roles, long names, names outside ASCII and items without authors.
    TArc &openWithAuthors()
    {
        TArc &a = open(false);
        addItems(9);
        exec("UPDATE LIBRI SET STATO = 2 WHERE ID = 9");
        exec("INSERT INTO TIPOAUT (ID, DESCR, SHORT) VALUES (11, 'Senza', NULL)");
        const char *const names[][2] = {
            {"1", "'Rossi Mario'"},
            {"2", "'Bianchi Anna'"},
            {"3", "'  Verdi Giuseppe  '"},
            {"4", "'Ölund Åsa'"},
            {"5", "'straße Weiß'"},
            {"7", "'Zeta 😀 Emoji'"},
            {"8", "'ab'"},
            {"9", "'Ab'"},
            {"10", "'Tab' || ASCII_CHAR(9)"},
            {"17", "'Rossi Mario '"},
            {"18", "'Neri O''Hara'"},
        };
        for (const auto &n : names)
            exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME) VALUES (%1, %2)")
                     .arg(QString::fromUtf8(n[0]), QString::fromUtf8(n[1])));
        // Six names of the widest size: the text of item 4 passes 500 characters.
        for (int k = 11; k <= 16; ++k)
            exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME) VALUES (%1, '%2')")
                     .arg(k)
                     .arg(QStringLiteral("Lungo%1").arg(k).leftJustified(99, QLatin1Char('x')) + QLatin1Char('Z')));
        const int links[][3] = {
            // item, author, role
            {1, 1, 0},  {1, 2, 0},  {1, 3, 2},   {3, 4, 3},  {3, 5, 1},  {4, 11, 0}, {4, 12, 0},
            {4, 13, 0}, {4, 14, 2}, {4, 15, 2},  {4, 16, 2}, {5, 9, 0},  {5, 8, 0},  {5, 7, 9},
            {6, 10, 0}, {6, 2, 10}, {6, 18, 11}, {7, 1, 0},  {8, 17, 0}, {9, 2, 0},
        };
        for (const auto &l : links)
            exec(QStringLiteral("INSERT INTO AUTORILIBRI (LIBRO, AUTORE, TIPO) VALUES (%1, %2, %3)")
                     .arg(l[0])
                     .arg(l[1])
                     .arg(l[2]));
        return a;
    }

    // The item numbers the browse list shows for FILTER and ORDER (the statement's own when empty),
    // its author texts held (LOCAL) or the engine's procedure.
    std::vector<int> listed(TArc &a, const QString &filter, const QString &order, bool local)
    {
        a.Varnok.Close();
        a.Varnok.SetLocalColumn(local ? &a.BrowseAuthorTexts : nullptr);
        a.Varnok.SetFilter(filter);
        a.Varnok.SetOrderBy(order.isEmpty() ? sqltext::orderBy(QString::fromUtf8(catalogue_sql::Browse)) : order);
        a.Varnok.Open();
        const std::vector<int> ids = shown(a);
        a.Varnok.SetLocalColumn(&a.BrowseAuthorTexts);
        return ids;
    }
    static std::vector<int> shown(TArc &a)
    {
        std::vector<int> ids;
        for (a.Varnok.First(); !a.Varnok.Eof(); a.Varnok.Next())
            ids.push_back(a.Varnok.FieldByName(QStringLiteral("ID")).AsInteger());
        return ids;
    }

    // The list from the texts held equals the procedure's; whether texts were read for it.
    bool expectSameAsProcedure(TArc &a, const QString &filter, const QString &order = QString())
    {
        SCOPED_TRACE((filter + QStringLiteral(" / ") + order).toStdString());
        const std::vector<int> engine = listed(a, filter, order, false);
        const int loads = a.BrowseAuthorTexts.Loads();
        a.BrowseAuthorTexts.Clear();
        EXPECT_EQ(listed(a, filter, order, true), engine);
        const bool used = a.BrowseAuthorTexts.Loads() > loads;
        return used;
    }

    QMap<int, QString> procedureTexts()
    {
        QMap<int, QString> out;
        fb::Statement st(arc->TransFB, QStringLiteral("SELECT L.ID, C.CAUTORI FROM LIBRI L "
                                                      "LEFT OUTER JOIN COMBINA_AUTORI(L.ID, 0, L.TIPO) C ON (1=1)"));
        st.open();
        while (st.fetch())
            out.insert(st.value(0).toInt(), st.value(1).toString());
        return out;
    }
};

TEST_F(AuthorTextsTest, TextsHeldEqualTheProceduresForEveryItem)
{
    TArc &a = openWithAuthors();
    const QMap<int, QString> expected = procedureTexts();
    ASSERT_EQ(expected.size(), 9);
    const std::vector<qint64> items{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Read item by item, and all at once.
    for (const int allBeyond : {1000, 0}) {
        SCOPED_TRACE(allBeyond);
        a.BrowseAuthorTexts.Clear();
        a.BrowseAuthorTexts.SetReadAllBeyond(allBeyond);
        a.BrowseAuthorTexts.prepare(a.TransFB);
        a.BrowseAuthorTexts.require(a.TransFB, items);
        EXPECT_EQ(a.BrowseAuthorTexts.Complete(), allBeyond == 0);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_EQ(a.BrowseAuthorTexts.value(it.key()), it.value()) << "item " << it.key();
    }
    // The fixture reaches what it means to: roles, trimming, the cut, no authors.
    EXPECT_EQ(expected[1], QStringLiteral("Bianchi Anna; Rossi Mario; Verdi Giuseppe (trad.)"));
    EXPECT_EQ(expected[2], QString());
    EXPECT_EQ(expected[4].size(), 500);
}

TEST_F(AuthorTextsTest, FilterRowsAndOrderEqualTheProcedures)
{
    TArc &a = openWithAuthors();
    a.ReopenBrowse();
    const QString x = QStringLiteral("COMBINA_AUTORI.CAUTORI");
    const QString u = QStringLiteral("UPPER(COMBINA_AUTORI.CAUTORI)");
    const struct
    {
        QString filter;
        QString order;
        bool readsTexts; // answered from the texts, read for the items found
    } cases[] = {
        // What the filter row writes for a typed text.
        {u + " LIKE '%ROSSI%'", "", true},
        {u + " LIKE '%TRAD.%'", "", true},          // a role's abbreviation
        {u + " LIKE '%ANNA; ROSSI%'", "", true},    // across two authors
        {u + " LIKE '%GIUSEPPE (TRAD%'", "", true}, // a name and its role
        {u + " LIKE '%ÖLUND%'", "", true},
        {u + " LIKE '%STRAßE%'", "", true},   // UPPER keeps ß
        {u + " LIKE '%STRASSE%'", "", false}, // no author has it: no item to read a text for
        {u + " LIKE '%O''HARA%'", "", true},
        {u + " LIKE '%ROSSI%MARIO%'", "", true},
        {u + " LIKE 'B_ANCHI%'", "", true},
        {u + " LIKE '%XZ (TRAD.)%'", "", true}, // inside and past the 500-character cut
        {u + " NOT LIKE '%ROSSI%'", "", true},
        {x + " = ''", "", true},
        {x + " <> ''", "", true},
        {x + " IS NULL", "", true},
        {x + " IS NOT NULL", "", true},
        {u + " > 'M'", "", true},
        {u + " <= 'AB'", "", true},
        {u + " <= 'TAB'", "", true}, // "TAB" and a tab: the shorter text counts as padded with blanks
        {u + " LIKE '%ROSSI%' AND UPPER(LIBRI.TITOLO) LIKE '%T%'", "", true},
        {"STATO = 0 AND " + u + " LIKE '%BIANCHI%'", "", true},
        // Sorts: the title click writes the position.
        {"", x, true},
        {"", x + " DESC", true},
        {"", QString::number(a.Varnok.FieldByName("CAUTORI").Index() + 1) + " DESC", true},
        {"", "CAUTORI", true},
        {"", x + ", LIBRI.TITOLO DESC", true},
        {u + " LIKE '%A%'", x + " DESC", true},
        // Forms the engine answers, the same as before.
        {"(" + u + " LIKE '%ROSSI%' OR LIBRI.ID = 2)", "", false},
        {"", "LIBRI.STATO DESC, " + x, false},
        {x + " STARTING WITH 'R'", "", false},
    };
    // Texts read item by item, and all at once.
    for (const int allBeyond : {1000, 0}) {
        SCOPED_TRACE(allBeyond);
        a.BrowseAuthorTexts.SetReadAllBeyond(allBeyond);
        for (const auto &c : cases)
            EXPECT_EQ(expectSameAsProcedure(a, c.filter, c.order), c.readsTexts) << c.filter.toStdString();
    }
}

TEST_F(AuthorTextsTest, TextsFollowChangesMadeThroughTheDataModule)
{
    TArc &a = openWithAuthors();
    const QString rossi = QStringLiteral("UPPER(COMBINA_AUTORI.CAUTORI) LIKE '%ROSSI%'");
    const QString bianchi = QStringLiteral("UPPER(COMBINA_AUTORI.CAUTORI) LIKE '%BIANCHI%'");
    a.ReopenBrowse();
    EXPECT_EQ(listed(a, rossi, QString(), true), (std::vector<int>{1, 7, 8}));
    const int loads = a.BrowseAuthorTexts.Loads();
    // Nothing changed: the texts are not read again.
    EXPECT_EQ(listed(a, rossi, QString(), true), (std::vector<int>{1, 7, 8}));
    EXPECT_EQ(a.BrowseAuthorTexts.Loads(), loads);

    // An author renamed on the authors page.
    ASSERT_TRUE(a.TAutori.Locate(QStringLiteral("ID"), 1));
    a.TAutori.Edit();
    a.TAutori.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Neri Mario"));
    a.TAutori.Post();
    EXPECT_EQ(listed(a, rossi, QString(), true), (std::vector<int>{8}));
    EXPECT_GT(a.BrowseAuthorTexts.Loads(), loads);
    expectSameAsProcedure(a, QString(), QStringLiteral("COMBINA_AUTORI.CAUTORI"));

    // A link added, one removed, an item deleted.
    exec("INSERT INTO AUTORILIBRI (LIBRO, AUTORE, TIPO) VALUES (2, 2, 0)");
    exec("DELETE FROM AUTORILIBRI WHERE LIBRO = 1 AND AUTORE = 2");
    EXPECT_EQ(listed(a, bianchi, QString(), true), (std::vector<int>{2, 6, 9}));
    exec("DELETE FROM LIBRI WHERE ID = 9");
    EXPECT_EQ(listed(a, bianchi, QString(), true), (std::vector<int>{2, 6}));
    expectSameAsProcedure(a, bianchi, QStringLiteral("COMBINA_AUTORI.CAUTORI DESC"));
}

TEST_F(AuthorTextsTest, AChangeByAnotherProgramIsReadAtTheNextRefresh)
{
    TArc &a = openWithAuthors();
    const QString rossi = QStringLiteral("UPPER(COMBINA_AUTORI.CAUTORI) LIKE '%ROSSI%'");
    a.ReopenBrowse();
    a.Varnok.SetFilter(rossi);
    ASSERT_EQ(a.Varnok.RecordCount(), 3);

    fb::Connection other;
    other.attach(QString(), dir.file(QStringLiteral("libri.fdb")), {QStringLiteral("SYSDBA"), QString()});
    {
        fb::Transaction tr(other);
        fb::Statement(tr, QStringLiteral("UPDATE AUTORI SET NOME = 'Rossini Gioachino' WHERE ID = 2")).execute();
        fb::Statement(tr, QStringLiteral("DELETE FROM AUTORILIBRI WHERE LIBRO = 8")).execute();
        tr.commit();
    }
    other.detach();
    a.Varnok.Refresh();
    EXPECT_EQ(shown(a), (std::vector<int>{1, 6, 7, 9}));
}

TEST_F(AuthorTextsTest, TextsReadAheadServeTheFirstFilterUnlessTheTablesChangedMeanwhile)
{
    TArc &a = openWithAuthors();
    const QString rossi = QStringLiteral("UPPER(COMBINA_AUTORI.CAUTORI) LIKE '%ROSSI%'");
    a.BrowseAuthorTexts.SetReadAllBeyond(2); // nine items make a large list here
    // Opening the list starts the read ahead once the list has settled.
    a.ReopenBrowse();
    QTRY_VERIFY_WITH_TIMEOUT(a.BrowseAuthorTexts.WarmedUp(), 30000);
    int loads = a.BrowseAuthorTexts.Loads();
    EXPECT_EQ(listed(a, rossi, QString(), true), (std::vector<int>{1, 7, 8}));
    EXPECT_EQ(a.BrowseAuthorTexts.Loads(), loads) << "the filter read the texts itself";
    EXPECT_EQ(listed(a, QString(), QStringLiteral("COMBINA_AUTORI.CAUTORI"), true),
              listed(a, QString(), QStringLiteral("COMBINA_AUTORI.CAUTORI"), false));

    // Another desk removes a link after the texts were read ahead: they are not used.
    a.BrowseAuthorTexts.Reset();
    a.ReadAuthorTextsAhead();
    QTRY_VERIFY_WITH_TIMEOUT(a.BrowseAuthorTexts.WarmedUp(), 30000);
    fb::Connection other;
    other.attach(QString(), dir.file(QStringLiteral("libri.fdb")), {QStringLiteral("SYSDBA"), QString()});
    {
        fb::Transaction tr(other);
        fb::Statement(tr, QStringLiteral("DELETE FROM AUTORILIBRI WHERE LIBRO = 8")).execute();
        tr.commit();
    }
    other.detach();
    loads = a.BrowseAuthorTexts.Loads();
    EXPECT_EQ(listed(a, rossi, QString(), true), (std::vector<int>{1, 7}));
    EXPECT_GT(a.BrowseAuthorTexts.Loads(), loads);
}

TEST_F(AuthorTextsTest, AnItemSavedInAListSortedByAuthorsGoesWhereTheProcedurePutsIt)
{
    TArc &a = openWithAuthors();
    a.ReopenBrowse();
    const QString byAuthors = QStringLiteral("COMBINA_AUTORI.CAUTORI DESC");
    const std::vector<int> before = listed(a, QString(), byAuthors, true);
    ASSERT_EQ(before.back(), 2); // no authors: the empty text last
    exec("INSERT INTO AUTORILIBRI (LIBRO, AUTORE, TIPO) VALUES (2, 18, 0)");
    a.Varnok.RefreshKey(2);
    const std::vector<int> after = shown(a);
    EXPECT_NE(after.back(), 2);
    EXPECT_EQ(after, listed(a, QString(), byAuthors, false));
    EXPECT_EQ(listed(a, QString(), byAuthors, true), after);
}

} // namespace
