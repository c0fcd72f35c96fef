// Next node and file ids from the shop's table status, with and without prefix.
#include "support/shop/ShopFixture.h"
#include "support/shop/ShopSqlTestBase.h"
#include "sync/remote/ShopError.h"
#include "sync/remote/ShopIds.h"
#include "sync/remote/ShopTables.h"

class ShopIdsTest : public ShopSqlTestBase
{
};

// The suite runs once per route against the same server. The static flag builds the tables only on
// the first run, so the second run reads the same counters.
TEST_P(ShopIdsTest, ReadsTheNextIdsOfThePrefixedTables)
{
    // Both shops live in one database: the empty prefix must not pick up
    // "ids_node", and the other way round.
    static bool created = false;
    if (!created) {
        conn->executeScript(QStringLiteral("DROP TABLE IF EXISTS node, file_managed, ids_node, ids_file_managed"));
        ShopFixture::createTables(*conn, QStringLiteral("ids_"));
        // The plain tables are copies of the prefixed ones, and only their node counter is moved.
        // The plain file_managed keeps its starting counter, hence NextFid 1 below.
        conn->executeScript(QStringLiteral("CREATE TABLE node LIKE ids_node; CREATE TABLE file_managed LIKE ids_file_managed;"
                                           "ALTER TABLE node AUTO_INCREMENT = 500; ALTER TABLE ids_node AUTO_INCREMENT = 70;"
                                           "ALTER TABLE ids_file_managed AUTO_INCREMENT = 9"));
        created = true;
    }
    ShopIds plain = ShopIds::read(*conn, ShopTables());
    EXPECT_EQ(plain.NextNid, 500);
    EXPECT_EQ(plain.NextFid, 1);
    // takeNid returns the current next id and then advances it, so two calls give 500 and 501 and
    // leave 502.
    EXPECT_EQ(plain.takeNid(), 500);
    EXPECT_EQ(plain.takeNid(), 501);
    EXPECT_EQ(plain.NextNid, 502);

    const ShopIds prefixed = ShopIds::read(*conn, ShopTables(QStringLiteral("ids_")));
    EXPECT_EQ(prefixed.NextNid, 70);
    EXPECT_EQ(prefixed.NextFid, 9);

    // With a prefix that has no tables there is no node row in the status, and read reports that
    // as a ShopError.
    try {
        ShopIds::read(*conn, ShopTables(QStringLiteral("nothere_")));
        FAIL() << "no error";
    } catch (const ShopError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Errore MySQL: AutoIncrement node"));
    }
}

// fromStatus works on a status result already in hand. When node is present but file_managed is
// missing, the message still names node.
TEST(ShopIdsStatus, MissingFileRowIsTheSameError)
{
    ShopResult status;
    status.columns = QStringList{"Name", "Engine", "Auto_increment"};
    status.rows.append(QVariantList{"node", "InnoDB", qint64(12)});
    try {
        ShopIds::fromStatus(status, ShopTables());
        FAIL() << "no error";
    } catch (const ShopError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Errore MySQL: AutoIncrement node"));
    }
    status.rows.append(QVariantList{"file_managed", "InnoDB", qint64(3)});
    EXPECT_EQ(ShopIds::fromStatus(status, ShopTables()).NextFid, 3);

    // A status value older than the rows (MySQL 8's cached statistics) is passed over.
    ShopIds ids = ShopIds::fromStatus(status, ShopTables());
    // keepAbove(nid, fid) lifts each counter to one past the given highest existing id whenever
    // the counter is not already above it. For example, 40 lifts nid from 12 to 41, while fid 3 is
    // already above 2 and stays. The second call leaves nid at 42 because it is past 10, and lifts
    // fid from 4 to 11.
    ids.keepAbove(40, 2);
    EXPECT_EQ(ids.takeNid(), 41);
    EXPECT_EQ(ids.takeFid(), 3);
    ids.keepAbove(10, 10);
    EXPECT_EQ(ids.takeNid(), 42);
    EXPECT_EQ(ids.takeFid(), 11);
}

// Every test of the suite runs once over the direct connection and once through the tunnel, and
// routeName names each instance.
INSTANTIATE_TEST_SUITE_P(Routes, ShopIdsTest, ::testing::Values(Route::Direct, Route::Tunnel), routeName);
