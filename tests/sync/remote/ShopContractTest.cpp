// Product codes, image names, time values and table names of the shop.
#include "sync/remote/ShopContract.h"
#include "sync/remote/ShopError.h"
#include "sync/remote/ShopTables.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>

// Each case runs both ways: ProductModel writes "L" and the id padded to at least five digits, so
// 7 gives "L00007" while 123456 keeps all six digits. ItemIdFromModel must give back the same id
// for each code, up to the largest 32-bit signed value.
TEST(ShopContract, ProductCodeAndItsInverse)
{
    const struct
    {
        qint64 id;
        const char *model;
    } cases[] = {{7, "L00007"}, {0, "L00000"}, {12345, "L12345"}, {123456, "L123456"}, {2147483647, "L2147483647"}};
    for (const auto &c : cases) {
        EXPECT_EQ(ShopContract::ProductModel(c.id), QLatin1String(c.model));
        EXPECT_EQ(ShopContract::ItemIdFromModel(QLatin1String(c.model)), c.id);
    }
    // Characters 2 to 11 only; what is not a number has no item.
    EXPECT_EQ(ShopContract::ItemIdFromModel(QStringLiteral("L123456789012")), 1234567890);
    // "LX7" has a non-digit after the letter and "L" has no digits at all, so both give an empty
    // optional rather than zero.
    EXPECT_FALSE(ShopContract::ItemIdFromModel(QStringLiteral("LX7")).has_value());
    EXPECT_FALSE(ShopContract::ItemIdFromModel(QStringLiteral("L")).has_value());
}

// The image name is the product code plus ".jpg" for index 0, with "-n" before the extension for
// later indexes. ImageUri puts the name under the shop's public image folder.
TEST(ShopContract, ImageNamesAndUri)
{
    EXPECT_EQ(ShopContract::ImageFileName(7, 0), QStringLiteral("L00007.jpg"));
    EXPECT_EQ(ShopContract::ImageFileName(7, 1), QStringLiteral("L00007-1.jpg"));
    EXPECT_EQ(ShopContract::ImageUri(ShopContract::ImageFileName(7, 0)), QStringLiteral("public://libri/L00007.jpg"));
}

// TimeValue counts seconds since the Unix epoch, so the zone changes only the wall clock and not
// the result. Milliseconds round to the nearest second: 499 ms stays on ...030, while 500 ms moves
// to ...031.
TEST(ShopContract, TimeValueIsTheEpochWhateverTheZone)
{
    // 2031-03-03 10:20:30 in Rome is 09:20:30 UTC.
    const QDateTime rome(QDate(2031, 3, 3), QTime(10, 20, 30), QTimeZone(QByteArrayLiteral("Europe/Rome")));
    EXPECT_EQ(ShopContract::TimeValue(rome), 1930296030);
    EXPECT_EQ(ShopContract::TimeValue(rome.addMSecs(499)), 1930296030);
    EXPECT_EQ(ShopContract::TimeValue(rome.addMSecs(500)), 1930296031);
    // TimeValueNow is compared with Qt's current epoch seconds, allowing two seconds between the
    // two calls.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    EXPECT_LE(std::abs(ShopContract::TimeValueNow() - now), 2);
}

// FieldRowValues(id, delta) fills the columns shared by every field row of a product node. The
// entity and revision ids both take the node id, the language is "und", delta is the second
// argument and deleted is zero.
TEST(ShopContract, FieldRowsShareTheCommonValues)
{
    const QVariantMap row = ShopContract::FieldRowValues(500, 2);
    EXPECT_EQ(row.value("entity_type").toString(), QStringLiteral("node"));
    EXPECT_EQ(row.value("bundle").toString(), QStringLiteral("product"));
    EXPECT_EQ(row.value("language").toString(), QStringLiteral("und"));
    EXPECT_EQ(row.value("entity_id").toLongLong(), 500);
    EXPECT_EQ(row.value("revision_id").toLongLong(), 500);
    EXPECT_EQ(row.value("delta").toLongLong(), 2);
    EXPECT_EQ(row.value("deleted").toInt(), 0);
}

// ShopTables puts the prefix before each base name, and quoted wraps the result in backticks.
// statusQuery matches every table that starts with the prefix, so the empty prefix matches all
// tables. A prefix with a quote, space, backtick, dot or semicolon makes the constructor throw
// ShopError.
TEST(ShopTables, PrefixGoesBeforeEveryName)
{
    EXPECT_EQ(ShopTables().name("node"), QStringLiteral("node"));
    EXPECT_EQ(ShopTables("shop_").name("uc_products"), QStringLiteral("shop_uc_products"));
    EXPECT_EQ(ShopTables("shop_").quoted("node"), QStringLiteral("`shop_node`"));
    EXPECT_EQ(ShopTables().statusQuery(), QStringLiteral("SHOW TABLE STATUS LIKE '%'"));
    EXPECT_EQ(ShopTables("d7_").statusQuery(), QStringLiteral("SHOW TABLE STATUS LIKE 'd7_%'"));
    // The base-name list holds exactly 22 tables, so adding or removing one must also change this
    // count.
    EXPECT_EQ(ShopTables::baseNames().size(), 22);
    for (const char *bad : {"shop'", "a b", "x`", "db.pre_", "p;"})
        EXPECT_THROW(ShopTables(QString::fromLatin1(bad)), ShopError) << bad;
}
