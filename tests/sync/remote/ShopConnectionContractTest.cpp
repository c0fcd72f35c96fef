// The same contract on a direct connection and through the tunnel.
#include "support/shop/ShopSqlTestBase.h"
#include "sync/remote/ShopError.h"
#include "sync/remote/SqlLiteral.h"

// The base fixture supplies conn for the route under test. Each test gets a fresh uniquely named
// table with nullable text, decimal, float and binary columns. The round-trip counter is reset
// after creating it, so tests count only their own traffic.
class ShopConnectionContract : public ShopSqlTestBase
{
protected:
    void SetUp() override
    {
        ShopSqlTestBase::SetUp();
        // The base fixture skips when no server is available, and then there is no connection to
        // create the table on.
        if (IsSkipped())
            return;
        table = uniqueName("t");
        conn->execute(QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY, name VARCHAR(50) NULL, price DECIMAL(16,5), "
                                     "lem FLOAT, data VARBINARY(16)) ENGINE=InnoDB")
                          .arg(table));
        conn->resetRoundTrips();
    }

    // Row count of the test table, read from row 0, column 0 of a COUNT query.
    qint64 count()
    {
        return conn->query(QStringLiteral("SELECT COUNT(*) FROM ") + table).rows.at(0).at(0).toLongLong();
    }

    QString table;
};

// Column names keep the alias as written, but value lookup by name ignores case, so "nome" finds
// "Nome". Integers come back as qint64, NULL as an invalid QVariant, and VARBINARY as bytes. The
// two round trips are the insert and the select.
TEST_P(ShopConnectionContract, QueryGivesRowsColumnNamesAndTypedValues)
{
    conn->execute(QStringLiteral("INSERT INTO %1 VALUES (1, 'Àlfa', 12.5, 0.1, X'00FF80'), (2, NULL, 0, NULL, NULL)")
                      .arg(table));
    const ShopResult r = conn->query(QStringLiteral("SELECT id, name AS Nome, price, lem, data FROM %1 ORDER BY id").arg(table));
    EXPECT_EQ(r.columns, (QStringList{"id", "Nome", "price", "lem", "data"}));
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.value(0, "id"), QVariant(qint64(1)));
    EXPECT_EQ(r.value(0, "nome").toString(), QStringLiteral("Àlfa"));
    EXPECT_DOUBLE_EQ(r.value(0, "price").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(r.value(0, "lem").toDouble(), 0.1);
    EXPECT_EQ(r.value(0, "data").toByteArray(), QByteArray::fromHex("00FF80"));
    EXPECT_FALSE(r.value(1, "Nome").isValid());
    EXPECT_FALSE(r.value(1, "data").isValid());
    EXPECT_EQ(conn->roundTrips(), 2u);
}

// Each text must survive SqlLiteral::text unchanged: quotes, backslashes, an injection-shaped
// string, control characters, NUL and an emoji outside the BMP. All inserts go as one
// transactional batch.
TEST_P(ShopConnectionContract, TextLiteralsComeBackUnchanged)
{
    const QStringList texts = {QStringLiteral("O'Brien"), QStringLiteral("a\\'b"), QStringLiteral("x'); DROP TABLE t; --"),
                               QStringLiteral("tab\there\nnewline"), QString(QChar(0)) + QStringLiteral("nul"),
                               QStringLiteral("\\"), QStringLiteral("€ 😀 ü"), QStringLiteral("\"quoted\" `tick`")};
    QStringList inserts;
    for (int i = 0; i < texts.size(); ++i)
        inserts.append(QStringLiteral("INSERT INTO %1 (id, name) VALUES (%2, %3)").arg(table).arg(i).arg(SqlLiteral::text(texts[i])));
    conn->executeBatch(inserts, ShopConnection::Batch::Transaction);
    const ShopResult r = conn->query(QStringLiteral("SELECT name FROM %1 ORDER BY id").arg(table));
    ASSERT_EQ(r.rows.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(r.rows[i][0].toString(), texts[i]) << i;
}

// The error carries both the server's message and its code, 1146 here; the count of 0 afterwards
// shows the session still answers queries.
TEST_P(ShopConnectionContract, FailingStatementRaisesTheServerText)
{
    try {
        conn->query(QStringLiteral("SELECT * FROM missing_table_x"));
        FAIL() << "no error";
    } catch (const ShopError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("missing_table_x' doesn't exist"))) << e.what();
        EXPECT_EQ(e.code(), 1146);
    }
    EXPECT_EQ(count(), 0);
}

// Inside a transaction, execute only queues a statement. It returns -1 because no affected count
// exists yet, and sends nothing. Commit then sends all five statements in one round trip and
// closes the transaction.
TEST_P(ShopConnectionContract, TransactionGoesOutInOneRoundTrip)
{
    conn->begin();
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(conn->execute(QStringLiteral("INSERT INTO %1 (id, name) VALUES (%2, 'n')").arg(table).arg(i)), -1);
    EXPECT_EQ(conn->roundTrips(), 0u);
    conn->commit();
    EXPECT_EQ(conn->roundTrips(), 1u);
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(count(), 5);
}

// The duplicate key is the third queued statement, reported as index 2 (zero-based). The whole
// batch must be undone, including the insert of row 2 and the update of row 1, so only the row
// written before begin survives.
TEST_P(ShopConnectionContract, FailingStatementRollsTheWholeBatchBack)
{
    conn->execute(QStringLiteral("INSERT INTO %1 (id, name) VALUES (1, 'kept')").arg(table));
    conn->begin();
    conn->execute(QStringLiteral("INSERT INTO %1 (id, name) VALUES (2, 'new')").arg(table));
    conn->execute(QStringLiteral("UPDATE %1 SET name = 'changed' WHERE id = 1").arg(table));
    conn->execute(QStringLiteral("INSERT INTO %1 (id, name) VALUES (1, 'duplicate')").arg(table));
    conn->execute(QStringLiteral("INSERT INTO %1 (id, name) VALUES (3, 'never')").arg(table));
    try {
        conn->commit();
        FAIL() << "no error";
    } catch (const ShopError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("Duplicate entry '1'"))) << e.what();
        EXPECT_EQ(e.statementIndex(), 2);
    }
    EXPECT_FALSE(conn->inTransaction());
    const ShopResult r = conn->query(QStringLiteral("SELECT id, name FROM %1").arg(table));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.value(0, "name").toString(), QStringLiteral("kept"));
    // The session is usable again and no transaction was left open on it.
    conn->execute(QStringLiteral("INSERT INTO %1 (id, name) VALUES (4, 'after')").arg(table));
    // Two rows: the one kept from before the batch and the one inserted after it.
    EXPECT_EQ(count(), 2);
}

// A rollback before commit discards the queue without contacting the server, so there are zero
// round trips.
TEST_P(ShopConnectionContract, RollbackDropsQueuedStatements)
{
    conn->begin();
    conn->execute(QStringLiteral("INSERT INTO %1 (id) VALUES (1)").arg(table));
    conn->rollback();
    EXPECT_EQ(conn->roundTrips(), 0u);
    EXPECT_EQ(count(), 0);
}

// The script holds three statements separated by semicolons and a newline, and gives one result
// each. The second statement's two VALUES tuples give an affected count of 2, and all three
// statements travel in one round trip.
TEST_P(ShopConnectionContract, ScriptRunsEveryStatementInOneRoundTrip)
{
    const QList<ShopResult> results = conn->executeScript(
        QStringLiteral("INSERT INTO %1 (id) VALUES (1); INSERT INTO %1 (id) VALUES (2), (3);\nSELECT COUNT(*) AS n FROM %1")
            .arg(table));
    EXPECT_EQ(conn->roundTrips(), 1u);
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[1].affectedRows, 2);
    EXPECT_EQ(results[2].value(0, "n").toLongLong(), 3);
}

// The second statement, index 1, hits the duplicate key; the script must stop there and report
// that index.
TEST_P(ShopConnectionContract, FailingScriptStopsAndReportsTheStatement)
{
    try {
        conn->executeScript(QStringLiteral("INSERT INTO %1 (id) VALUES (1); INSERT INTO %1 (id) VALUES (1); "
                                           "INSERT INTO %1 (id) VALUES (2)")
                                .arg(table));
        FAIL() << "no error";
    } catch (const ShopError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("Duplicate entry"))) << e.what();
        EXPECT_EQ(e.statementIndex(), 1);
    }
    // Auto-commit: the first statement stays, the third never ran.
    EXPECT_EQ(count(), 1);
}

// Every contract test runs once on a direct connection and once through the tunnel.
INSTANTIATE_TEST_SUITE_P(Routes, ShopConnectionContract, ::testing::Values(Route::Direct, Route::Tunnel), routeName);
