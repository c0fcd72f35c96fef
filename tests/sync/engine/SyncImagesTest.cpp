// Cover images: slots and names, size limits, the server's listing, and the
// rows that register each file.
#include "support/shop/SyncFixture.h"

#include <QFileInfo>
#include <QImageWriter>

namespace {

// Returns an empty array when the file cannot be opened.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST_F(SyncTest, UploadsAndRegistersCoversWithinTheLimits)
{
    // The fixture turns OnlyFirst on; with it off, item 1 is expected to get the files -1 and -2
    // beside its front cover.
    prefs().OnlyFirst = false;
    for (int id = 1; id <= 5; ++id)
        addItem(id, QStringLiteral("Libro %1").arg(id));
    picture(QStringLiteral("a1.jpg"), 40, 30);
    picture(QStringLiteral("a1-int.jpg"), 20, 10); // named without extension below
    picture(QStringLiteral("a1-alt.jpg"), 16, 16);
    picture(QStringLiteral("a1-varie.jpg"), 16, 16);
    // big.jpg and huge.jpg are 'x' bytes, not images. The test expects 250000 bytes to be skipped
    // without a log line and 3000000 bytes to be logged as an error. garbage.jpg is a small file
    // that is not an image.
    blob(QStringLiteral("big.jpg"), 250000);
    blob(QStringLiteral("huge.jpg"), 3000000);
    blob(QStringLiteral("garbage.jpg"), 1000);
    picture(QStringLiteral("older.jpg"), 8, 8);
    picture(QStringLiteral("newer.jpg"), 12, 12);
    // The columns are (ID, LIBRO, PATH, TIPO). LIBRO is the item id and TIPO selects the slot, as
    // the trailing notes say.
    const char *rows[] = {
        "(1, 1, 'a1', 0)",           // front cover, relative, no extension
        "(2, 1, 'a1-int', 2)",       // interior -> slot 1
        "(3, 1, 'a1-alt.jpg', 1)",   // other cover -> slot 2
        "(4, 1, 'a1-varie.jpg', 3)", // kind 3 is never published
        "(5, 1, 'missing.jpg', 1)",  // no file: skipped
        "(6, 2, 'big.jpg', 0)",      "(7, 3, 'huge.jpg', 0)", "(8, 4, 'garbage.jpg', 0)", "(9, 5, 'older.jpg', 0)",
        "(10, 5, 'newer.jpg', 0)", // the later front cover wins
    };
    for (const char *r : rows)
        exec(QStringLiteral("INSERT INTO IMMAGINI (ID, LIBRO, PATH, TIPO) VALUES %1").arg(QLatin1String(r)));
    reload();

    engine->Operation = SyncOperations::UpdateAll;
    ASSERT_TRUE(engine->Run()) << report();
    // Expected names are L plus the five-digit item id, with -1 and -2 for the further slots.
    EXPECT_TRUE(QFileInfo::exists(ftpDisk + QStringLiteral("/L00001.jpg")));
    EXPECT_TRUE(QFileInfo::exists(ftpDisk + QStringLiteral("/L00001-1.jpg")));
    EXPECT_TRUE(QFileInfo::exists(ftpDisk + QStringLiteral("/L00001-2.jpg")));
    EXPECT_FALSE(QFileInfo::exists(ftpDisk + QStringLiteral("/L00001-3.jpg")));
    EXPECT_EQ(readAll(ftpDisk + QStringLiteral("/L00001-1.jpg")), readAll(covers + QStringLiteral("a1-int.jpg")));
    EXPECT_FALSE(QFileInfo::exists(ftpDisk + QStringLiteral("/L00002.jpg"))); // 250000 bytes, not reported
    EXPECT_FALSE(QFileInfo::exists(ftpDisk + QStringLiteral("/L00003.jpg")));
    EXPECT_TRUE(log.has(QStringLiteral("Errore: libro 3 = 3000000 bytes"))) << log.text();
    EXPECT_FALSE(log.lines.join(QLatin1Char('\n')).contains(QStringLiteral("libro 2 =")));
    EXPECT_EQ(readAll(ftpDisk + QStringLiteral("/L00005.jpg")), readAll(covers + QStringLiteral("newer.jpg")));

    const qint64 nid1 = nidOf(1);
    // One row per published image of item 1, joined to its file row and its usage row and ordered
    // by delta. Rows 0 to 2 are the front cover, the interior and the other cover; column 1 is the
    // width and column 2 the height.
    const ShopResult images =
        shop(QStringLiteral("SELECT i.delta, i.uc_product_image_width, i.uc_product_image_height, f.filename, f.uri, "
                            "f.filemime, f.uid, f.filesize, u.id, u.module, u.type, u.count "
                            "FROM %1 i JOIN %2 f ON f.fid = i.uc_product_image_fid JOIN %3 u ON u.fid = f.fid "
                            "WHERE i.entity_id = %4 ORDER BY i.delta")
                 .arg(t("field_data_uc_product_image"), t("file_managed"), t("file_usage"))
                 .arg(nid1));
    ASSERT_EQ(images.rows.size(), 3);
    EXPECT_EQ(images.rows[0][1].toInt(), 40);
    EXPECT_EQ(images.rows[0][2].toInt(), 30);
    EXPECT_EQ(images.rows[0][3].toString(), "L00001.jpg");
    EXPECT_EQ(images.rows[0][4].toString(), "public://libri/L00001.jpg");
    EXPECT_EQ(images.rows[0][5].toString(), "image/jpeg");
    EXPECT_EQ(images.rows[0][6].toInt(), 3);
    EXPECT_EQ(images.rows[0][7].toLongLong(), QFileInfo(covers + QStringLiteral("a1.jpg")).size());
    EXPECT_EQ(images.rows[0][8].toLongLong(), nid1);
    EXPECT_EQ(images.rows[0][9].toString(), "file");
    EXPECT_EQ(images.rows[0][10].toString(), "node");
    EXPECT_EQ(images.rows[0][11].toInt(), 1);
    EXPECT_EQ(images.rows[1][3].toString(), "L00001-1.jpg");
    EXPECT_EQ(images.rows[1][1].toInt(), 20);
    EXPECT_EQ(images.rows[2][3].toString(), "L00001-2.jpg");
    // Item 2's image was skipped, so item 2 has no image rows.
    EXPECT_EQ(count("field_data_uc_product_image", QStringLiteral("entity_id = %1").arg(nidOf(2))), 0);
    // An unreadable picture is registered with the fallback size.
    EXPECT_EQ(
        shopValue(QStringLiteral(
                      "SELECT uc_product_image_width * 1000 + uc_product_image_height FROM %1 WHERE entity_id = %2")
                      .arg(t("field_data_uc_product_image"))
                      .arg(nidOf(4)))
            .toInt(),
        190220);

    // The server holds a file of the same size: not sent again (the listing
    // names files bare), but its rows are written again; forcing sends it.
    const QString served = ftpDisk + QStringLiteral("/L00001.jpg");
    // The served copy is overwritten with 'z' bytes of the same length. A re-upload would then
    // show in the content, while the size check still finds a match.
    const QByteArray original = readAll(served);
    {
        QFile f(served);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(original.size(), 'z'));
    }
    // Zeroing the timestamps lets the check below see that the file rows were written again.
    admin->execute(QStringLiteral("UPDATE %1 SET timestamp = 0").arg(t("file_managed")));
    exec(QStringLiteral("UPDATE LIBRI SET MODIFICATO = 1 WHERE ID = 1"));
    reload();
    ASSERT_TRUE(engine->Run()) << report();
    EXPECT_EQ(readAll(served), QByteArray(original.size(), 'z'));
    EXPECT_GT(
        shopValue(QStringLiteral("SELECT MIN(timestamp) FROM %1 WHERE filename LIKE 'L00001%'").arg(t("file_managed")))
            .toLongLong(),
        0);
    // Five file rows: three for item 1 and one each for items 4 and 5.
    EXPECT_EQ(count("file_managed"), 5); // no duplicate file rows

    exec(QStringLiteral("UPDATE LIBRI SET MODIFICATO = 1 WHERE ID = 1"));
    reload();
    // Forcing covers replaces the 'z' copy even though the sizes match.
    engine->Operation = SyncOperations::UpdateForceCovers;
    ASSERT_TRUE(engine->Run()) << report();
    EXPECT_EQ(readAll(served), original);

    // Data-only operations leave the images alone.
    QFile::remove(served);
    exec(QStringLiteral("UPDATE LIBRI SET MODIFICATO = 1 WHERE ID = 1"));
    reload();
    // The served file is gone, and a data-only run must not create it again.
    engine->Operation = SyncOperations::UpdateDataOnly;
    ASSERT_TRUE(engine->Run()) << report();
    EXPECT_FALSE(QFileInfo::exists(served));
}

TEST_F(SyncTest, DebugModeUploadsLargeFilesAndLogsEachPut)
{
    addItem(1, QStringLiteral("Grande"));
    blob(QStringLiteral("big.jpg"), 250000);
    // An absolute path this time, so the expected log line shows the full local path.
    exec(QStringLiteral("INSERT INTO IMMAGINI (ID, LIBRO, PATH, TIPO) VALUES (1, 1, '%1', 0)")
             .arg(covers + QStringLiteral("big.jpg")));
    reload();
    // In debug mode the 250000-byte file is uploaded rather than skipped. Each put is logged with
    // its size, local path and remote path, and an ftp.log appears in the program folder.
    engine->Context.Debug = true;
    engine->Operation = SyncOperations::UpdateAll;
    ASSERT_TRUE(engine->Run()) << report();
    EXPECT_EQ(QFileInfo(ftpDisk + QStringLiteral("/L00001.jpg")).size(), 250000);
    EXPECT_TRUE(log.has(QStringLiteral("FTP.Put: 250000 %1big.jpg %2L00001.jpg").arg(covers, ftpFolder))) << log.text();
    EXPECT_TRUE(log.has(QStringLiteral("1 - inserito")));
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("ftp.log"))));
}

TEST_F(SyncTest, APhotoStoredTurnedIsRegisteredAsItIsShown)
{
    addItem(1, QStringLiteral("Ritratto"));
    // A camera held upright stores the picture lying down with an EXIF orientation.
    QImageWriter writer(covers + QStringLiteral("ritratto.jpg"), "jpeg");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(QImage(40, 30, QImage::Format_RGB32)));
    exec(QStringLiteral("INSERT INTO IMMAGINI (ID, LIBRO, PATH, TIPO) VALUES (1, 1, 'ritratto.jpg', 0)"));
    reload();
    engine->Operation = SyncOperations::UpdateAll;
    ASSERT_TRUE(engine->Run()) << report();
    // The stored pixels are 40 x 30 with a 90-degree rotation tag, so the picture as shown is 30
    // wide and 40 tall, and 30 * 1000 + 40 gives 30040.
    EXPECT_EQ(shopValue(QStringLiteral("SELECT uc_product_image_width * 1000 + uc_product_image_height FROM %1 "
                                       "WHERE entity_id = %2")
                            .arg(t("field_data_uc_product_image"))
                            .arg(nidOf(1)))
                  .toInt(),
              30040);
}
