// Shop tables held in memory and written back by key, or by all values.
#include "support/shop/ShopFixture.h"
#include "support/shop/ShopSqlTestBase.h"
#include "sync/remote/ShopContract.h"
#include "sync/remote/ShopError.h"
#include "sync/remote/ShopTableMirror.h"
#include "sync/remote/ShopTables.h"

// Each test gets its own prefix from uniqueName, so runs over both routes never see each other's
// rows.
class ShopTableMirrorTest : public ShopSqlTestBase
{
protected:
    void SetUp() override
    {
        ShopSqlTestBase::SetUp();
        // Once the base class has marked the test skipped, setup returns before touching the
        // connection.
        if (IsSkipped())
            return;
        prefix = uniqueName("m") + QLatin1Char('_');
        ShopFixture::createTables(*conn, prefix);
        tables = ShopTables(prefix);
    }

    // Reads a whole table straight from the server, bypassing the mirror. The ORDER BY keeps row
    // positions stable for the comparisons.
    ShopResult rows(const QString &base, const QString &order)
    {
        return conn->query(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(tables.quoted(base), order));
    }

    QString prefix;
    ShopTables tables;
};

// node has nid as its key, so the changed row is addressed on the server by nid alone.
TEST_P(ShopTableMirrorTest, ChangedRowIsWrittenBackByItsKey)
{
    conn->executeScript(QStringLiteral("INSERT INTO %1 (nid, vid, type, title) VALUES (5, 5, 'product', 'Uno'), (6, 6, "
                                       "'product', 'Due')")
                            .arg(tables.quoted("node")));
    ShopTableMirror node(tables.name("node"));
    node.open(*conn);
    EXPECT_EQ(node.definition().keyColumns, QStringList{"nid"});
    EXPECT_EQ(node.rowCount(), 2);
    // locate returns the index of the first matching row, or -1 when none matches. Values are
    // compared as numbers, so the string "6" finds nid 6, while text must match exactly, case
    // included.
    const int row = node.locate({{"nid", 6}});
    ASSERT_GE(row, 0);
    EXPECT_EQ(node.value(row, "title").toString(), QStringLiteral("Due"));
    EXPECT_EQ(node.locate({{"nid", "6"}}), row); // compared as numbers
    EXPECT_EQ(node.locate({{"title", "due"}}), -1); // text exactly

    // The title mixes a quote, a semicolon, a comment marker and a backslash. Reading it back
    // unchanged, with the other row still there, shows that the value reaches the server as data.
    const QString hostile = QStringLiteral("Due'; DELETE FROM node; -- \\ fine");
    conn->resetRoundTrips();
    conn->begin();
    // updateRow returns true only when some value really differs, so repeating the same title
    // returns false.
    EXPECT_TRUE(node.updateRow(row, {{"title", hostile}, {"changed", 1234}}));
    EXPECT_FALSE(node.updateRow(row, {{"title", hostile}}));
    conn->commit();
    node.acceptChanges();
    // Begin, the one real update and commit together take a single round trip.
    EXPECT_EQ(conn->roundTrips(), 1u);

    const ShopResult r = rows("node", "nid");
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.value(0, "title").toString(), QStringLiteral("Uno"));
    EXPECT_EQ(r.value(1, "title").toString(), hostile);
    EXPECT_EQ(r.value(1, "changed").toLongLong(), 1234);
    // After acceptChanges the mirror holds the new title, so locate finds the row by it.
    EXPECT_EQ(node.locate({{"title", hostile}}), row);
}

// taxonomy_index has no key columns, so the mirror addresses a row by all of its original values.
// With two identical rows, exactly one of them must be touched.
TEST_P(ShopTableMirrorTest, KeylessRowIsFoundByAllItsOriginalValues)
{
    // Two rows of one node and an exact duplicate: only the row changed moves.
    conn->executeScript(QStringLiteral("INSERT INTO %1 (nid, tid, sticky, created) VALUES (9, 1, 0, 100), (9, 3, NULL, "
                                       "100), (9, 3, NULL, 100)")
                            .arg(tables.quoted("taxonomy_index")));
    ShopTableMirror index(tables.name("taxonomy_index"));
    index.open(*conn);
    EXPECT_TRUE(index.definition().keyColumns.isEmpty());
    // locateAll returns every matching index; here that is the two duplicate rows.
    EXPECT_EQ(index.locateAll({{"nid", 9}, {"tid", 3}}).size(), 2);

    const int first = index.locate({{"nid", 9}, {"tid", 1}});
    ASSERT_GE(first, 0);
    // The read-back below shows that KindTerm(2) is term 3, so the changed row ends up with tid 3.
    EXPECT_TRUE(index.updateRow(first, {{"tid", ShopContract::KindTerm(2)}}));
    // Only one of the duplicates goes. Its original values include a NULL sticky, which still has
    // to match on the server.
    index.deleteRow(index.locate({{"nid", 9}, {"tid", 3}}));

    // In ascending order MySQL puts NULL before values, so the untouched duplicate comes first and
    // the changed row second.
    const ShopResult r = rows("taxonomy_index", "tid, sticky");
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.value(0, "tid").toLongLong(), 3);
    EXPECT_FALSE(r.value(0, "sticky").isValid());
    EXPECT_EQ(r.value(1, "tid").toLongLong(), 3);
    EXPECT_EQ(r.value(1, "sticky").toLongLong(), 0);
    EXPECT_EQ(index.rowCount(), 2);
}

// openAll loads both mirrors. When commit fails, revertChanges must bring each mirror back to the
// state before the transaction.
TEST_P(ShopTableMirrorTest, FailedTransactionLeavesServerAndMirrorAsTheyWere)
{
    ShopTableMirror field(tables.name("field_data_field_libri_isbn"));
    ShopTableMirror stock(tables.name("uc_product_stock"));
    ShopTableMirror::openAll(*conn, {&field, &stock});
    QVariantMap values = ShopContract::FieldRowValues(42);
    values.insert("field_libri_isbn_value", "978-88");
    stock.insertRow({{"sku", ShopContract::ProductModel(42)}, {"nid", 42}, {"active", 1}, {"stock", 1}});
    // acceptChanges makes the stock row part of the mirror's baseline, so revertChanges later
    // restores its stock of 1 instead of dropping the row.
    stock.acceptChanges();

    conn->begin();
    const int row = field.insertRow(values);
    // A column that is not given takes its declared default, which is NULL for the format column.
    EXPECT_EQ(field.value(row, "field_libri_isbn_format"), QVariant());
    stock.updateRow(stock.locate({{"nid", 42}}), {{"stock", 0}});
    // This sku already exists, so the server refuses the insert. The error only shows up at
    // commit, and the whole batch fails with it.
    stock.insertRow({{"sku", ShopContract::ProductModel(42)}, {"nid", 43}}); // duplicate key
    EXPECT_THROW(conn->commit(), ShopError);
    // revertChanges drops the inserted field row and restores the old stock value in memory,
    // matching the server after the failed commit.
    field.revertChanges();
    stock.revertChanges();

    EXPECT_EQ(field.rowCount(), 0);
    EXPECT_EQ(field.locate({{"entity_id", 42}}), -1);
    EXPECT_EQ(stock.rowCount(), 1);
    EXPECT_EQ(stock.value(stock.locate({{"nid", 42}}), "stock").toLongLong(), 1);
    EXPECT_EQ(rows("field_data_field_libri_isbn", "entity_id").rows.size(), 0);
    EXPECT_EQ(rows("uc_product_stock", "sku").value(0, "stock").toLongLong(), 1);
}

// Columns left out of insertRow take the defaults the table declares, not just NULL.
TEST_P(ShopTableMirrorTest, InsertedRowTakesTheDeclaredDefaults)
{
    ShopTableMirror products(tables.name("uc_products"));
    products.open(*conn);
    const int row = products.insertRow({{"vid", 7}, {"nid", 7}, {"model", "L00007"}, {"sell_price", 12.5}});
    // weight_units and pkg_qty were not given, so they come from the column defaults.
    EXPECT_EQ(products.value(row, "weight_units").toString(), QStringLiteral("lb"));
    EXPECT_EQ(products.value(row, "pkg_qty").toLongLong(), 1);
    // A price stored as 12.50000 equals 12.5.
    EXPECT_FALSE(products.updateRow(row, {{"sell_price", "12.50"}}));
    // An unknown column name makes insertRow throw ShopError instead of being ignored.
    EXPECT_THROW(products.insertRow({{"no_such_column", 1}}), ShopError);
}

INSTANTIATE_TEST_SUITE_P(Routes, ShopTableMirrorTest, ::testing::Values(Route::Direct, Route::Tunnel), routeName);
