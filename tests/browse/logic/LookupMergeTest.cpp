// The lookup merge on a real catalogue: author links, discount rows, the
// user's pending work and a row another desk holds.
#include "support/ArcFixture.h"

#include "browse/logic/DiscountCommands.h"
#include "browse/logic/LookupMerge.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbTransaction.h"

using LookupMerge::Kind;

namespace {

// SetUp seeds two publishers and three series with fixed IDs, and the helpers insert items and
// read rows back as text for comparison.
class LookupMergeTest : public ArcFixture
{
protected:
    // Publishers 1 "Adelphi", 2 "Adelfi"; series 1 "Gialli", 2 "Blu", 3 "Neri".
    void SetUp() override
    {
        // The base SetUp runs first, then the catalogue is opened so that exec can insert the seed
        // rows.
        ArcFixture::SetUp();
        open();
        for (const char *sql : {"INSERT INTO EDITORI (ID, NOME, MODIFICATO) VALUES (1, 'Adelphi', 0)",
                                "INSERT INTO EDITORI (ID, NOME, MODIFICATO) VALUES (2, 'Adelfi', 0)",
                                "INSERT INTO COLLANE (ID, NOME, MODIFICATO) VALUES (1, 'Gialli', 0)",
                                "INSERT INTO COLLANE (ID, NOME, MODIFICATO) VALUES (2, 'Blu', 0)",
                                "INSERT INTO COLLANE (ID, NOME, MODIFICATO) VALUES (3, 'Neri', 0)"})
            exec(QString::fromLatin1(sql));
    }
    // Inserts item ID with the title "T" followed by the ID, type and state 0, MODIFICATO 0, and
    // the given publisher and series IDs.
    void item(int id, int publisher, int series)
    {
        exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, EDITORE, COLLANA, MODIFICATO) "
                            "VALUES (%1, 'T%1', 0, 0, %2, %3, 0)")
                 .arg(id)
                 .arg(publisher)
                 .arg(series));
    }
    // Rows of SQL, the columns of each joined by "/".
    QStringList rows(const QString &sql)
    {
        // Each fetched row becomes one string: for example EDITORE 1, COLLANA 1, NUMLIBRI 3,
        // SCONTO 10 becomes "1/1/3/10".
        fb::Statement st(arc->TransFB, sql);
        st.open();
        QStringList out;
        while (st.fetch()) {
            QStringList cells;
            for (int c = 0; c < st.columnCount(); ++c)
                cells << st.value(c).toString();
            out << cells.join(QLatin1Char('/'));
        }
        return out;
    }
    // Sorted by publisher, then series, so the expected lists can be written in a fixed order.
    QStringList discounts()
    {
        return rows(QStringLiteral("SELECT EDITORE, COLLANA, NUMLIBRI, SCONTO FROM SCONTI ORDER BY 1, 2"));
    }
};

// Merging author 2 into author 1 moves author 2's links to author 1; a moved link is dropped when
// author 1 already holds the same item and role.
TEST_F(LookupMergeTest, AuthorMergeDropsLinksThatWouldBeDoubled)
{
    exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME, MODIFICATO) VALUES (1, 'Calvino, Italo', 0)"));
    exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME, MODIFICATO) VALUES (2, 'Calvino, I.', 0)"));
    item(1, 1, 1);
    item(2, 1, 1);
    // Item 1 has both in role 0; item 2 only the second, in role 1.
    for (const char *link : {"1, 1, 0", "2, 1, 0", "2, 2, 1"})
        exec(
            QStringLiteral("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (%1)").arg(QString::fromLatin1(link)));
    // Item 1 keeps only (1,1,0), because (2,1,0) would become a second copy of it; item 2's link
    // becomes author 1 in role 1; author 2 is deleted.
    ASSERT_TRUE(LookupMerge::Merge(*arc, Kind::Autori, 1, 2, true));
    EXPECT_EQ(rows(QStringLiteral("SELECT LIBRO, AUTORE, TIPO FROM AUTORILIBRI ORDER BY 1, 3")),
              (QStringList{QStringLiteral("1/1/0"), QStringLiteral("2/1/1")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM AUTORI")), QStringList{QStringLiteral("1")});
    // The combined author text names the author once.
    const QString text = scalar(QStringLiteral("SELECT CAUTORI FROM COMBINA_AUTORI(1, 0, 0)")).toString();
    // COMBINA_AUTORI builds item 1's combined author text, which must name Calvino only once after
    // the merge.
    EXPECT_EQ(text.count(QStringLiteral("Calvino")), 1) << text.toStdString();
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QLatin1Char('\n')).toStdString();
}

// When value 2 is merged into 1, each discount row of 2 moves to 1. If 1 already has a row for
// that pair, only 1's row is kept, with the item count recomputed.
TEST_F(LookupMergeTest, PublisherAndSeriesMergesCarryTheirDiscountRows)
{
    // Merged value 2 (publisher or series); the kept value 1 has its own row on the shared pair only.
    const struct
    {
        // Whether the publisher or the series is merged in this case.
        Kind kind;
        const char *items;  // publisher,series per item
        const char *before; // EDITORE, COLLANA, NUMLIBRI, SCONTO
        // Expected rows of discounts() after the merge, in its sort order.
        QStringList after;
    } cases[] = {
        {Kind::Editori,
         "1,1 1,1 2,1 2,2",
         "1,1,2,10 2,1,1,20 2,2,1,5",
         {QStringLiteral("1/1/3/10"), QStringLiteral("1/2/1/5")}},
        {Kind::Collane,
         "1,1 1,1 1,2 2,2 1,3",
         "1,1,2,10 1,2,1,20 2,2,1,5 1,3,1,0",
         {QStringLiteral("1/1/3/10"), QStringLiteral("1/3/1/0"), QStringLiteral("2/1/1/5")}},
    };
    // In the publisher case, items (1,1)×2, (2,1) and (2,2) become (1,1)×3 and (1,2): row (1,1)
    // keeps discount 10 with count 3, row (2,1,20) goes, and (2,2,5) becomes (1,2,1,5).
    for (const auto &c : cases) {
        SCOPED_TRACE(LookupMerge::PageCaption(c.kind).toStdString());
        // Items and discounts are cleared on every pass, so each case starts from its own rows
        // only.
        exec(QStringLiteral("DELETE FROM LIBRI"));
        exec(QStringLiteral("DELETE FROM SCONTI"));
        int id = 0;
        // Item IDs run from 1 in the order the pairs are listed.
        for (const QString &pair : QString::fromLatin1(c.items).split(QLatin1Char(' ')))
            item(++id, pair.section(QLatin1Char(','), 0, 0).toInt(), pair.section(QLatin1Char(','), 1, 1).toInt());
        for (const QString &row : QString::fromLatin1(c.before).split(QLatin1Char(' ')))
            exec(QStringLiteral("INSERT INTO SCONTI (EDITORE, COLLANA, NUMLIBRI, SCONTO) VALUES (%1)").arg(row));
        ASSERT_TRUE(LookupMerge::Merge(*arc, c.kind, 1, 2, true));
        EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(discounts(), c.after);
        // A recount finds the same pairs and counts, and keeps the discounts.
        DiscountCommands::Recount(*arc);
        EXPECT_EQ(discounts(), c.after);
        // The table name is the page caption in upper case, and the merged value 2 must be gone
        // from it.
        EXPECT_EQ(
            scalar(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = 2").arg(LookupMerge::PageCaption(c.kind).toUpper()))
                .toInt(),
            0);
        // Value 2 comes back for the next case.
        exec(QStringLiteral("INSERT INTO %1 (ID, NOME, MODIFICATO) VALUES (2, 'Due', 0)")
                 .arg(LookupMerge::PageCaption(c.kind).toUpper()));
    }
}

// A discount is posted but not committed, and another connection holds publisher 1. The merge must
// fail, change nothing and report the reason in Italian.
TEST_F(LookupMergeTest, AFailedMergeKeepsTheUsersEarlierWorkAndSaysWhyInItalian)
{
    item(1, 1, 1);
    item(2, 2, 1);
    exec(QStringLiteral("INSERT INTO SCONTI (EDITORE, COLLANA, NUMLIBRI, SCONTO) VALUES (1, 1, 2, 0)"));
    // A discount typed and saved, not yet committed.
    arc->QSconti.Close();
    arc->QSconti.Open();
    // The row is found by its publisher and series pair (1,1); its discount goes from 0 to 15.
    ASSERT_TRUE(arc->QSconti.Locate(QStringLiteral("EDITORE;COLLANA"), QVariantList{1, 1}));
    arc->QSconti.Edit();
    arc->QSconti.FieldByName(QStringLiteral("SCONTO")).SetAsFloat(15);
    arc->QSconti.Post();
    // Another desk holds the kept publisher.
    fb::Connection other;
    // A second connection to the same file acts as another desk.
    other.attach(QString(), dir.file(QStringLiteral("libri.fdb")), {QStringLiteral("SYSDBA"), QString()});
    fb::Transaction lock(other);
    lock.start();
    // Updating publisher 1 to the name it already has changes nothing, but it leaves the row
    // locked until this transaction ends.
    fb::Statement(lock, QStringLiteral("UPDATE EDITORI SET NOME = 'Adelphi' WHERE ID = 1")).execute();

    // The merge returns false because it cannot change the locked row.
    EXPECT_FALSE(LookupMerge::Merge(*arc, Kind::Editori, 1, 2, true));
    lock.rollback();
    ASSERT_EQ(dialogs.messages().size(), 1);
    // The caption "Merge" is followed by the Italian explanation that nothing was changed.
    EXPECT_EQ(dialogs.messages()[0], QStringLiteral("Merge|Unione non fatta, nessun dato è stato cambiato: "
                                                    "Il libro è in modifica su un altro computer. Riprova fra poco."));
    arc->TransFB.rollbackRetaining(); // whatever was left uncommitted goes
    // Both items keep their publishers, and publisher 2 still exists.
    EXPECT_EQ(rows(QStringLiteral("SELECT EDITORE FROM LIBRI ORDER BY ID")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM EDITORI ORDER BY ID")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // The discount reads 15 even after the rollback, so the posted edit was committed by the time
    // of the failed merge and not lost with it.
    EXPECT_EQ(discounts(), QStringList{QStringLiteral("1/1/2/15")});
}

// With the publishers table filtered to ID = 2, the kept value 1 is hidden from the page, yet the
// merge must still find it.
TEST_F(LookupMergeTest, TheKeptValueIsFoundWhenThePagesTableIsFiltered)
{
    item(1, 2, 1);
    arc->TEditori.SetFilter(QStringLiteral("ID = 2"));
    ASSERT_TRUE(LookupMerge::Merge(*arc, Kind::Editori, 1, 2, true));
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT EDITORE FROM LIBRI WHERE ID = 1")).toInt(), 1);
    // The kept publisher is marked as changed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MODIFICATO FROM EDITORI WHERE ID = 1")).toInt(), 1);
}

} // namespace
