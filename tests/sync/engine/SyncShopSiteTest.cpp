// What a real shop site holds beside the product rows: the field cache, the
// field revision tables, revisions saved by an editor, the image-style copies
// of the covers, and its times in UTC.
#include "support/shop/SyncFixture.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace {

// The machine's zone for the length of a test.
class ZoneGuard
{
public:
    explicit ZoneGuard(const char *zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneGuard()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

void makeFolder(const QString &path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path, QFileDevice::Permissions(0x7777));
}

} // namespace

class SyncShopSiteTest : public SyncRouteTest
{
protected:
    qint64 nodeValue(const char *column, qint64 nid)
    {
        return shopValue(QStringLiteral("SELECT %1 FROM %2 WHERE nid = %3").arg(QLatin1String(column), t("node")).arg(nid))
            .toLongLong();
    }
    void cacheEntry(qint64 nid)
    {
        admin->execute(QStringLiteral("REPLACE INTO %1 (cid, data, serialized) VALUES ('field:node:%2', 'a:0:{}', 1)")
                           .arg(t("cache_field"))
                           .arg(nid));
    }
    qint64 cached(qint64 nid) { return count("cache_field", QStringLiteral("cid = 'field:node:%1'").arg(nid)); }
    // Copies the shop made of the cover under two image styles.
    QStringList derivatives(const QString &fileName)
    {
        QStringList out;
        for (const char *style : {"thumbnail", "uc_product"}) {
            const QString folder = ftpDisk + QStringLiteral("/styles/%1/public/libri").arg(QLatin1String(style));
            makeFolder(ftpDisk + QStringLiteral("/styles"));
            makeFolder(ftpDisk + QStringLiteral("/styles/") + QLatin1String(style));
            makeFolder(ftpDisk + QStringLiteral("/styles/%1/public").arg(QLatin1String(style)));
            makeFolder(folder);
            QFile f(folder + QLatin1Char('/') + fileName);
            f.open(QIODevice::WriteOnly);
            f.write("old");
            f.close();
            f.setPermissions(QFileDevice::Permissions(0x6666));
            out.append(f.fileName());
        }
        return out;
    }
    bool anyExists(const QStringList &files)
    {
        return std::any_of(files.cbegin(), files.cend(), [](const QString &f) { return QFileInfo::exists(f); });
    }
};

TEST_P(SyncShopSiteTest, TheShopShowsEveryChange)
{
    ZoneGuard rome("Europe/Rome");
    // The covers in files/libri/, the style copies in files/styles/.
    prefs().FTPFilePath = ftpFolder + QStringLiteral("libri/");
    makeFolder(ftpDisk + QStringLiteral("/libri"));
    exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (1, 'Adelphi')"));
    exec(QStringLiteral("INSERT INTO COLLANE (ID, NOME) VALUES (1, 'Biblioteca')"));
    addItem(1, QStringLiteral("Primo"), 0, 0, QStringLiteral("PREZZO, EDITORE, COLLANA"), QStringLiteral("10, 1, 1"));
    // With an author: only such items take the marks of their lookups.
    exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME, MODIFICATO) VALUES (1, 'Rossi', 0)"));
    exec(QStringLiteral("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (1, 1, 0)"));
    picture(QStringLiteral("p1.jpg"), 40, 30);
    exec(QStringLiteral("INSERT INTO IMMAGINI (ID, LIBRO, PATH, TIPO) VALUES (1, 1, 'p1.jpg', 0)"));
    reload();
    engine->Operation = SyncOperations::UpdateAll;
    ASSERT_TRUE(engine->Run()) << report();
    const qint64 nid = nidOf(1);
    ASSERT_GT(nid, 0) << report();

    // Times are true epoch seconds; the revision is promoted as the node is;
    // the field revision tables hold the fields of the node's revision.
    EXPECT_LE(std::abs(nodeValue("changed", nid) - QDateTime::currentSecsSinceEpoch()), 5);
    EXPECT_LE(std::abs(nodeValue("created", nid) - QDateTime::currentSecsSinceEpoch()), 5);
    EXPECT_EQ(shopValue(QStringLiteral("SELECT promote FROM %1 WHERE vid = %2").arg(t("node_revision")).arg(nid)).toInt(),
              nodeValue("promote", nid));
    for (const char *field : {"field_revision_field_libri_editore", "field_revision_field_libri_flags",
                              "field_revision_taxonomy_catalog", "field_revision_uc_product_image"})
        EXPECT_EQ(count(field, QStringLiteral("entity_id = %1 AND revision_id = %1").arg(nid)), 1) << field;

    // A renamed publisher drops the node's cached fields and moves its change time.
    cacheEntry(nid);
    admin->execute(QStringLiteral("UPDATE %1 SET changed = 0").arg(t("node")));
    admin->execute(QStringLiteral("UPDATE %1 SET timestamp = 0").arg(t("node_revision")));
    exec(QStringLiteral("UPDATE EDITORI SET NOME = 'Einaudi', MODIFICATO = 1 WHERE ID = 1"));
    reload();
    ASSERT_TRUE(engine->Run()) << report();
    EXPECT_EQ(cached(nid), 0);
    EXPECT_GT(nodeValue("changed", nid), 0);
    EXPECT_GT(shopValue(QStringLiteral("SELECT timestamp FROM %1 WHERE vid = %2").arg(t("node_revision")).arg(nid))
                  .toLongLong(),
              0);
    EXPECT_EQ(shopValue(QStringLiteral("SELECT field_libri_editore_value FROM %1 WHERE entity_id = %2 AND "
                                       "revision_id = %2")
                            .arg(t("field_revision_field_libri_editore"))
                            .arg(nid))
                  .toString(),
              "Einaudi");

    // Nothing changed: the cache and the time stay.
    cacheEntry(nid);
    admin->execute(QStringLiteral("UPDATE %1 SET changed = 7").arg(t("node")));
    exec(QStringLiteral("UPDATE LIBRI SET MODIFICATO = 1 WHERE ID = 1"));
    reload();
    ASSERT_TRUE(engine->Run()) << report();
    EXPECT_EQ(cached(nid), 1);
    EXPECT_EQ(nodeValue("changed", nid), 7);

    // A cover replaced on the server takes the style copies with it.
    const QStringList copies = derivatives(QStringLiteral("L00001.jpg"));
    picture(QStringLiteral("p1.jpg"), 80, 60);
    exec(QStringLiteral("UPDATE IMMAGINI SET MODIFICATO = 1 WHERE ID = 1"));
    reload();
    ASSERT_TRUE(engine->Run()) << report();
    EXPECT_FALSE(anyExists(copies)) << report();
    EXPECT_EQ(cached(nid), 0);

    // A discount run drops the cache of the products it writes.
    cacheEntry(nid);
    exec(QStringLiteral("INSERT INTO SCONTI (EDITORE, COLLANA, NUMLIBRI, SCONTO) VALUES (1, 1, 1, 15)"));
    reload();
    engine->Operation = SyncOperations::DiscountsOnly;
    engine->Run();
    EXPECT_TRUE(boxes().isEmpty()) << report();
    EXPECT_EQ(cached(nid), 0);
    EXPECT_DOUBLE_EQ(shopValue(QStringLiteral("SELECT field_sconto_value FROM %1 WHERE entity_id = %2 AND "
                                              "revision_id = %2")
                                   .arg(t("field_revision_field_sconto"))
                                   .arg(nid))
                         .toDouble(),
                     15.0);

    // An editor saves the product with a new revision: the node moves to vid
    // 900 with a product row of its own, which is the one the shop shows.
    admin->execute(QStringLiteral("INSERT INTO %1 (nid, vid, title, log, promote) SELECT nid, 900, title, 'editor', "
                                  "promote FROM %1 WHERE vid = %2")
                       .arg(t("node_revision"))
                       .arg(nid));
    admin->execute(QStringLiteral("INSERT INTO %1 (vid, nid, model, sell_price) SELECT 900, nid, model, sell_price "
                                  "FROM %1 WHERE vid = %2")
                       .arg(t("uc_products"))
                       .arg(nid));
    admin->execute(QStringLiteral("UPDATE %1 SET vid = 900 WHERE nid = %2").arg(t("node")).arg(nid));
    exec(QStringLiteral("UPDATE LIBRI SET PREZZO = 20, MODIFICATO = 1 WHERE ID = 1"));
    reload();
    engine->Operation = SyncOperations::UpdateAll;
    ASSERT_TRUE(engine->Run()) << report();
    EXPECT_DOUBLE_EQ(
        shopValue(QStringLiteral("SELECT sell_price FROM %1 WHERE vid = 900").arg(t("uc_products"))).toDouble(), 20.0);
    EXPECT_GT(shopValue(QStringLiteral("SELECT timestamp FROM %1 WHERE vid = 900").arg(t("node_revision"))).toLongLong(),
              0);
    EXPECT_DOUBLE_EQ(
        shopValue(QStringLiteral("SELECT sell_price FROM %1 WHERE vid = %2").arg(t("uc_products")).arg(nid)).toDouble(),
        10.0);
    EXPECT_FALSE(log.all().contains(QStringLiteral("not found"))) << report();

    // Sold: every revision's rows go, with the cache and the style copies.
    cacheEntry(nid);
    const QStringList soldCopies = derivatives(QStringLiteral("L00001.jpg"));
    exec(QStringLiteral("UPDATE LIBRI SET STATO = 2 WHERE ID = 1"));
    reload();
    ASSERT_TRUE(engine->Run()) << report();
    EXPECT_TRUE(log.has(QStringLiteral("Cancella: 1"))) << report();
    const QString ofNode = QStringLiteral("nid = %1").arg(nid);
    const QString ofEntity = QStringLiteral("entity_id = %1").arg(nid);
    EXPECT_EQ(count("uc_products", ofNode), 0);
    EXPECT_EQ(count("node_revision", ofNode), 0);
    for (const QString &base : ShopTables::fieldBaseNames()) {
        EXPECT_EQ(count(base.toLatin1().constData(), ofEntity), 0) << base.toStdString();
        EXPECT_EQ(count(ShopTables::revisionBase(base).toLatin1().constData(), ofEntity), 0) << base.toStdString();
    }
    EXPECT_EQ(cached(nid), 0);
    EXPECT_FALSE(anyExists(soldCopies));
    log.lines.clear();
    ASSERT_TRUE(engine->Run()) << report();
    EXPECT_FALSE(log.all().contains(QStringLiteral("not found"))) << report();
}

INSTANTIATE_TEST_SUITE_P(Routes, SyncShopSiteTest, ::testing::Values(Route::Direct, Route::Tunnel), routeName);
