// The engine's fixed rules that need no server: operations and their flags,
// the kind filter, value comparison, names, and the statements' texts.
#include "sync/engine/DiscountPublisher.h"
#include "sync/engine/ImagePublisher.h"
#include "sync/engine/ItemPublisher.h"
#include "sync/engine/ShopCleanup.h"
#include "sync/engine/SyncEngine.h"
#include "sync/engine/SyncSession.h"
#include "sync/remote/FtpEntry.h"

#include "core/Config.h"

#include <gtest/gtest.h>

// Each operation number sets the five flags to a fixed pattern, and operation 12 leaves them as
// they were.
TEST(SyncRules, OperationsSetTheirFlags)
{
    // One operation number and the five flag values it must produce.
    struct Row
    {
        int op;
        bool covers, data, force, all, single;
    };
    const Row rows[] = {
        {1, 0, 0, 0, 0, 0}, {2, 0, 0, 1, 0, 0},  {3, 0, 1, 0, 0, 0},  {4, 0, 0, 1, 0, 1},
        {5, 0, 0, 1, 1, 1}, {6, 0, 0, 0, 1, 0},  {7, 0, 1, 0, 1, 0},  {8, 0, 0, 1, 1, 0},
        {9, 1, 0, 0, 1, 0}, {10, 1, 0, 1, 0, 0}, {11, 1, 1, 0, 0, 0},
    };
    for (const Row &r : rows) {
        SyncFlags f;
        // SingleBook starts true, so any row expecting false proves Apply clears it rather than
        // leaving it.
        f.SingleBook = true; // every operation sets all five
        SyncOperations::Apply(r.op, f);
        EXPECT_EQ(f.OnlyCovers, r.covers) << r.op;
        EXPECT_EQ(f.OnlyData, r.data) << r.op;
        EXPECT_EQ(f.ForceCovers, r.force) << r.op;
        EXPECT_EQ(f.ForceAll, r.all) << r.op;
        EXPECT_EQ(f.SingleBook, r.single) << r.op;
    }
    // The purge-everything entry keeps the flags of the one before.
    SyncFlags f;
    // Operation 5 sets SingleBook and ForceAll; applying 12 afterwards must keep both.
    SyncOperations::Apply(5, f);
    SyncOperations::Apply(12, f);
    EXPECT_TRUE(f.SingleBook && f.ForceAll);

    // Without the purge entry the list has eleven texts; with it, entry 12 comes last.
    EXPECT_EQ(SyncOperations::Texts(false).size(), 11);
    EXPECT_EQ(SyncOperations::Texts(true).last(), "12) Cancella tutti i libri dal sito");
    // Index 5 holds operation 6, because the list is zero-based.
    EXPECT_EQ(SyncOperations::Texts(false).at(5), "6) Forza l'aggiornamento di tutti i libri (dati e copertine)");
}

TEST(SyncRules, KindFilter)
{
    std::array<bool, 8> all{true, true, true, true, true, true, true, true};
    // All eight kinds checked gives an empty filter, so no kind is excluded.
    EXPECT_EQ(SyncEngine::KindFilterFor(all), "");
    std::array<bool, 8> seven = all;
    seven[3] = false;
    // With kind 3 unchecked, the seven remaining indexes are listed in ascending order.
    EXPECT_EQ(SyncEngine::KindFilterFor(seven), "Tipo IN (0, 1, 2, 4, 5, 6, 7)");
    std::array<bool, 8> one{};
    one[2] = true;
    // A single checked kind becomes an equality instead of a list.
    EXPECT_EQ(SyncEngine::KindFilterFor(one), "Tipo = 2");
}

TEST(SyncRules, ComparisonNamesAndAuthors)
{
    // Numbers compare by value, so 12.5 equals 12.50 and a qint64 3 equals an int 3.
    EXPECT_FALSE(ItemPublisher::Differs(12.5, 12.50));
    EXPECT_FALSE(ItemPublisher::Differs(QVariant(qint64(3)), 3));
    // Strings compare exactly: a difference in case or a trailing space counts as a change.
    EXPECT_TRUE(ItemPublisher::Differs(QStringLiteral("abc"), QStringLiteral("Abc")));
    EXPECT_TRUE(ItemPublisher::Differs(QStringLiteral("abc "), QStringLiteral("abc")));
    // A null value matches both an empty string and zero.
    EXPECT_FALSE(ItemPublisher::Differs(QVariant(), QString()));
    EXPECT_FALSE(ItemPublisher::Differs(QVariant(), 0.0));

    EXPECT_EQ(ItemPublisher::StateName(0), "Archivio");
    EXPECT_EQ(ItemPublisher::StateName(7), "Da vendere + Prenotato");
    // Only states 0 to 7 have names; 8 throws.
    EXPECT_THROW(ItemPublisher::StateName(8), std::exception);

    // A role without an abbreviation (empty or blank) adds no brackets.
    const QStringList roles = {QString(), QStringLiteral("cur."), QStringLiteral("  ")};
    EXPECT_EQ(ItemPublisher::AuthorText(QStringLiteral("Eco"), 0, roles), "Eco");
    EXPECT_EQ(ItemPublisher::AuthorText(QStringLiteral("Eco"), 2, roles), "Eco");
    EXPECT_EQ(ItemPublisher::AuthorText(QStringLiteral("Eco"), 1, roles), "Eco (cur.)");
    // Role 3 is past the end of the three-entry list, so it throws.
    EXPECT_THROW(ItemPublisher::AuthorText(QStringLiteral("Eco"), 3, roles), std::exception);
    // The prefix is applied both to the table and to the column qualifier in the WHERE clause.
    EXPECT_EQ(ItemPublisher::AuthorDeleteStatement(QStringLiteral("p_"), 42),
              "DELETE FROM p_field_data_field_libri_autore WHERE p_field_data_field_libri_autore.entity_id = 42");
}

TEST(SyncRules, DiscountStatement)
{
    // Discounts are written in shortest form, without trailing zeros or an exponent; 0.1 + 0.2
    // comes out as 0.3 and 1e20 in full.
    EXPECT_EQ(DiscountPublisher::FormatDiscount(10), "10");
    EXPECT_EQ(DiscountPublisher::FormatDiscount(12.5), "12.5");
    EXPECT_EQ(DiscountPublisher::FormatDiscount(0.1 + 0.2), "0.3");
    EXPECT_EQ(DiscountPublisher::FormatDiscount(1e20), "100000000000000000000");
    // With an empty prefix: one multi-row upsert into the data table, a copy into the revision
    // table that takes vid from node, a cache delete for the same nids, then COMMIT.
    EXPECT_EQ(DiscountPublisher::Statement(QString(), {{12, 10}, {15, 12.5}}),
              "INSERT INTO field_data_field_sconto (entity_type, bundle, deleted, entity_id, revision_id, language, "
              "delta, field_sconto_value) VALUES\n"
              "('node', 'product', 0, 12, 12, 'und', 0,10)\n"
              ", ('node', 'product', 0, 15, 15, 'und', 0,12.5)\n"
              "ON DUPLICATE KEY UPDATE field_sconto_value = VALUES(field_sconto_value);\n"
              "INSERT INTO field_revision_field_sconto (entity_type, bundle, deleted, entity_id, revision_id, "
              "language, delta, field_sconto_value)\n"
              "SELECT d.entity_type, d.bundle, d.deleted, d.entity_id, n.vid, d.language, d.delta, "
              "d.field_sconto_value FROM field_data_field_sconto d JOIN node n ON n.nid = d.entity_id\n"
              "WHERE d.entity_type = 'node' AND d.entity_id IN (12, 15)\n"
              "ON DUPLICATE KEY UPDATE field_sconto_value = VALUES(field_sconto_value);\n"
              "DELETE FROM cache_field WHERE cid IN ('field:node:12', 'field:node:15');\n"
              "COMMIT;");
}

TEST(SyncRules, CleanupStatements)
{
    const QString check = ShopCleanup::CheckScript(QStringLiteral("x_"));
    // The check script is made of 19 statements, separated by blank lines.
    EXPECT_EQ(check.split(QStringLiteral("\n\n")).size(), 19);
    EXPECT_FALSE(check.contains(QStringLiteral("@@@")));
    EXPECT_TRUE(
        check.startsWith(QStringLiteral("DELETE x_node_comment_statistics\nFROM x_node_comment_statistics\n"
                                        "  LEFT OUTER JOIN x_node ON (x_node_comment_statistics.nid = x_node.nid)\n"
                                        "WHERE x_node.nid IS NULL;")));
    EXPECT_TRUE(check.contains(QStringLiteral("(x_field_data_field_sconto.entity_id = x_node.nid)")));
    // The flags table is left out of the check, which is why its orphaned row survives the check
    // in the maintenance test.
    EXPECT_FALSE(check.contains(QStringLiteral("libri_flags")));
    EXPECT_TRUE(check.endsWith(QStringLiteral("WHERE x_file_managed.fid IS NULL;")));

    // The purge comes as eleven separate scripts, the first clearing comment statistics only for
    // product nodes.
    const QStringList purge = ShopCleanup::PurgeScripts(QStringLiteral("x_"));
    ASSERT_EQ(purge.size(), 11);
    EXPECT_EQ(purge[0], "DELETE x_node_comment_statistics FROM x_node_comment_statistics, x_node WHERE x_node.`type` = "
                        "'product' AND x_node_comment_statistics.`nid` = x_node.`nid`;");
    // The third script deletes twelve field tables, one per line, starting with libri_data.
    EXPECT_EQ(purge[2].split(QLatin1Char('\n')).size(), 12);
    EXPECT_EQ(purge[2].split(QLatin1Char('\n')).first(), "DELETE FROM `x_field_data_field_libri_data`;");
    // The last script clears the image table and ends the transaction.
    EXPECT_EQ(purge[10], "DELETE FROM `x_field_data_uc_product_image`;\nCOMMIT;");

    // The missing-covers query uses CRLF line ends, and with no prefix its table names appear
    // bare.
    EXPECT_EQ(
        ShopCleanup::MissingCoversQuery(QString()),
        "SELECT node.nid,node.title,uc_products.model,field_data_uc_product_image.entity_id\r\n"
        "FROM node INNER JOIN uc_products ON (node.nid = uc_products.nid)\r\n"
        "LEFT OUTER JOIN field_data_uc_product_image ON (uc_products.nid = field_data_uc_product_image.entity_id)\r\n"
        "WHERE field_data_uc_product_image.entity_id IS NULL");
}

TEST(SyncRules, ListingMatchesBareNames)
{
    const QList<FtpEntry> listing = {{QStringLiteral("L00007.jpg"), QStringLiteral("libri/L00007.jpg"), 1234, false},
                                     {QStringLiteral("L00008.jpg"), QStringLiteral("libri/L00008.jpg"), 0, false}};
    // The lookup matches the bare file name; a listed size of 0 is returned as 0, and a name
    // absent from the listing gives -1.
    EXPECT_EQ(ImagePublisher::ListedSize(listing, QStringLiteral("L00007.jpg")), 1234);
    EXPECT_EQ(ImagePublisher::ListedSize(listing, QStringLiteral("L00008.jpg")), 0);
    EXPECT_EQ(ImagePublisher::ListedSize(listing, QStringLiteral("L00007-1.jpg")), -1);

}

TEST(SyncRules, ConnectionSettingsFromThePreferences)
{
    Preferences p;
    p.MySQLProtocol = QStringLiteral("MPHTTP");
    p.MySQLHTTPUrl = QStringLiteral("https://shop.example/tunnel.php");
    EXPECT_TRUE(SyncSession::MySqlSettings(p, true).useTunnel); // the run ignores case
    // The run connects with a 300-second timeout.
    EXPECT_EQ(SyncSession::MySqlSettings(p, true).connectTimeoutSec, 300);
    EXPECT_FALSE(SyncSession::MySqlSettings(p, false).useTunnel); // the connection test does not
    p.FTPServer = QStringLiteral("ftp.example:2121");
    // A host:port value is split into its two parts.
    EXPECT_EQ(SyncSession::FtpSettingsFrom(p).host, "ftp.example");
    EXPECT_EQ(SyncSession::FtpSettingsFrom(p).port, 2121);
    p.FTPServer = QStringLiteral("ftp.example");
    // Without a port, 21 is used.
    EXPECT_EQ(SyncSession::FtpSettingsFrom(p).port, 21);
}
