// Discounts, the missing-covers search, single items, failing items, the
// consistency check, the purge, and a shop server lost in the middle of a run.
#include "support/shop/SyncFixture.h"

#include <QFileInfo>

// Three items are first published with UpdateDataOnly so they have nodes, then every discount is
// forced to 99, so each expected value afterwards proves the DiscountsOnly run rewrote that row.
TEST_F(SyncTest, PublishesDiscountsInOneStatement)
{
    exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (1, 'E1')"));
    exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (2, 'E2')"));
    exec(QStringLiteral("INSERT INTO COLLANE (ID, NOME) VALUES (1, 'C1')"));
    // Discounts are keyed by the publisher and series pair; item 3 below gets neither, so no
    // SCONTI row matches it.
    exec(QStringLiteral("INSERT INTO SCONTI (EDITORE, COLLANA, NUMLIBRI, SCONTO) VALUES (1, 1, 1, 10)"));
    exec(QStringLiteral("INSERT INTO SCONTI (EDITORE, COLLANA, NUMLIBRI, SCONTO) VALUES (2, 1, 1, 12.5)"));
    addItem(1, QStringLiteral("A"), 0, 0, QStringLiteral("EDITORE, COLLANA"), QStringLiteral("1, 1"));
    addItem(2, QStringLiteral("B"), 0, 0, QStringLiteral("EDITORE, COLLANA"), QStringLiteral("2, 1"));
    addItem(3, QStringLiteral("C"), 0, 0);
    reload();
    engine->Operation = SyncOperations::UpdateDataOnly;
    ASSERT_TRUE(engine->Run()) << report();
    const qint64 a = nidOf(1), b = nidOf(2), c = nidOf(3);
    // Every stored discount becomes 99 so that a row the dispatch skipped would still show 99.
    admin->execute(QStringLiteral("UPDATE %1 SET field_sconto_value = 99").arg(t("field_data_field_sconto")));

    // Not in the shop: a sold item silently, a reserved one reported only with PrenotatiSito.
    addItem(4, QStringLiteral("Venduto"), 0, 2);
    // Item 4 (state 2) must stay out of the log, while item 5 (state 1) must be reported as not
    // found because PrenotatiSito is switched on just below.
    addItem(5, QStringLiteral("Prenotato"), 0, 1);
    prefs().PrenotatiSito = true;
    reload();
    engine->Context.Debug = true;
    engine->Operation = SyncOperations::DiscountsOnly;
    log.lines.clear();
    // Snapshot of the node table before the dispatch, compared after it to show that no product
    // row was written.
    const QStringList nodes = dump("node");
    ASSERT_TRUE(engine->Run()) << report();
    EXPECT_TRUE(log.has(QStringLiteral("Sconti aggiornati"))) << log.text();
    EXPECT_TRUE(log.has(QStringLiteral("5 - Product not found.")));
    EXPECT_FALSE(log.has(QStringLiteral("4 - Product not found.")));
    // Items missing from the shop are only logged, so no dialog box may appear.
    EXPECT_TRUE(boxes().isEmpty()) << report();
    // Reads the stored discount of one node from the shop's discount field table.
    auto discount = [&](qint64 nid) {
        return shopValue(QStringLiteral("SELECT field_sconto_value FROM %1 WHERE entity_id = %2")
                             .arg(t("field_data_field_sconto"))
                             .arg(nid))
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(discount(a), 10.0);
    EXPECT_DOUBLE_EQ(discount(b), 12.5);
    EXPECT_DOUBLE_EQ(discount(c), 0.0); // no discount for its pair overwrites the old value
    // Still three rows: the upsert replaces the existing values and adds nothing for items 4 and
    // 5, which have no node.
    EXPECT_EQ(count("field_data_field_sconto"), 3);
    EXPECT_EQ(dump("node"), nodes); // the dispatch writes no product
    // The dispatch also leaves its statement in sconti.sql, which must match Statement built with
    // the fixture's prefix "vk_" and the three pairs, with 0 for the item without a pair.
    QFile sql(dir.file(QStringLiteral("sconti.sql")));
    ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
    const QString expected = DiscountPublisher::Statement(QStringLiteral("vk_"), {{a, 10}, {b, 12.5}, {c, 0}});
    EXPECT_EQ(QString::fromUtf8(sql.readAll()), expected);
    // Worked example: item b's row carries its nid as both entity_id and revision_id, and 12.5
    // follows the comma unpadded.
    EXPECT_TRUE(expected.contains(QStringLiteral("('node', 'product', 0, %1, %1, 'und', 0,12.5)").arg(b)));

    // An abort during the loop sends nothing.
    engine->Context.Pump = nullptr;
    // The pump requests an abort on every call, so the run stops inside the discount loop before
    // anything is sent.
    struct AbortingPump : EventPump
    {
        SyncEngine *engine;
        void pump() override { engine->RequestAbort(); }
    };
    // Reset to 99 again so that an unchanged 99 afterwards shows the aborted run sent nothing.
    admin->execute(QStringLiteral("UPDATE %1 SET field_sconto_value = 99").arg(t("field_data_field_sconto")));
    dialogs.clear();
    engine->Context.ProgressBar2 = nullptr; // position 0 lets the pump run at the first row
    AbortingPump pump;
    pump.engine = engine.get();
    engine->Context.Pump = &pump;
    // The return value is not checked; only the reported box and the untouched discount matter.
    engine->Run();
    EXPECT_TRUE(boxes().contains(QStringLiteral("AggiornaSconti: Operation aborted"))) << report();
    // Still 99: the abort stopped the run before the statement reached the shop.
    EXPECT_DOUBLE_EQ(discount(a), 99.0);
}

// The MissingCovers run must publish only images, for products that have none, and must leave node
// rows and catalogue flags alone.
TEST_F(SyncTest, SearchesMissingCoversAndPublishesOnlyTheirImages)
{
    addItem(1, QStringLiteral("Con copertina"));
    // Item 2 names a cover file that is never created, so it stays without an image.
    addItem(2, QStringLiteral("Senza file"), 0, 0, QStringLiteral("COPERTINA"), QStringLiteral("'nessuno.jpg'"));
    addItem(3, QStringLiteral("Poi venduto"));
    reload();
    engine->Operation = SyncOperations::UpdateDataOnly;
    ASSERT_TRUE(engine->Run()) << report();
    ASSERT_EQ(count("uc_products"), 3);
    // A product the catalogue does not know: it has a work-list row, so it
    // counts without cover rather than as an orphan.
    admin->execute(
        QStringLiteral("INSERT INTO %1 (vid, nid, model) VALUES (900, 900, 'L00900')").arg(t("uc_products")));
    // The node row lets product 900 pass the INNER JOIN between node and uc_products in the
    // missing-covers query.
    admin->execute(
        QStringLiteral("INSERT INTO %1 (nid, vid, type, title) VALUES (900, 900, 'product', 'x')").arg(t("node")));

    picture(QStringLiteral("c1.jpg"), 10, 10);
    picture(QStringLiteral("c3.jpg"), 10, 10);
    exec(QStringLiteral("UPDATE LIBRI SET COPERTINA = 'c1' WHERE ID = 1"));
    // Item 3 gets a cover file but becomes sold (state 2), so its image must not be published.
    exec(QStringLiteral("UPDATE LIBRI SET COPERTINA = 'c3', STATO = 2 WHERE ID = 3"));
    exec(QStringLiteral("INSERT INTO IMMAGINI (ID, LIBRO, PATH, TIPO) VALUES (1, 1, 'c1', 0)"));
    // With every flag cleared, a flag that changes afterwards could only come from the cover run.
    exec(QStringLiteral("UPDATE LIBRI SET MODIFICATO = 0"));
    reload();
    // Every change time is zeroed so the check below can see which node the cover run touched.
    admin->execute(QStringLiteral("UPDATE %1 SET changed = 0").arg(t("node")));
    const QStringList node = dump("node");
    engine->Operation = SyncOperations::MissingCovers;
    log.lines.clear();
    ASSERT_TRUE(engine->Run()) << report();
    // The summary must count four products in all, one published image and no orphans.
    for (const char *line :
         {"Ricerca libri senza immagini", "Senza   : 3", "IMG     : 1", "Orfani  : 0", "Totale  : 4"})
        EXPECT_TRUE(log.has(QString::fromLatin1(line))) << line << "\n" << log.text();
    // The image is expected on the FTP disk under the product model of item 1.
    EXPECT_TRUE(QFileInfo::exists(ftpDisk + QStringLiteral("/L00001.jpg")));
    // One image row only: item 2 has no file and item 3 is sold.
    EXPECT_EQ(count("field_data_uc_product_image"), 1);
    // The new cover moves its node's change time and nothing else.
    EXPECT_GT(shopValue(QStringLiteral("SELECT changed FROM %1 WHERE nid = %2").arg(t("node")).arg(nidOf(1))).toLongLong(),
              0);
    // After zeroing the change times again, the node dump must equal the earlier snapshot.
    admin->execute(QStringLiteral("UPDATE %1 SET changed = 0").arg(t("node")));
    EXPECT_EQ(dump("node"), node);
    EXPECT_EQ(modified(1), 0); // images only: the flag keeps its value
}

// Items whose data cannot be converted fail alone, leaving no shop rows and keeping their flag;
// the test also covers the single-item modes and an abort during the comparison.
TEST_F(SyncTest, SingleItemsAndItemsThatFail)
{
    exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME, MODIFICATO) VALUES (1, 'Ignoto', 0)"));
    addItem(1, QStringLiteral("Buono"));
    addItem(2, QStringLiteral("Ruolo strano"));
    // Role 99 lies past the list of role abbreviations, which makes item 2 fail.
    exec(QStringLiteral("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (1, 2, 99)"));
    // State 8 has no name (StateName(8) throws), but the full run never tries to publish this
    // item.
    addItem(3, QStringLiteral("Stato strano"), 0, 8);
    reload();

    // A role beyond the list fails the item: nothing of it reaches the shop.
    engine->Operation = SyncOperations::UpdateDataOnly;
    ASSERT_TRUE(engine->Run()) << report();
    EXPECT_TRUE(log.has(QStringLiteral("2 - List index out of bounds (99)"))) << log.text();
    // Only item 1 has a node: item 2 failed and item 3 is left out of the full run.
    EXPECT_EQ(count("node"), 1);
    EXPECT_EQ(count("uc_products", QStringLiteral("model = 'L00002'")), 0);
    EXPECT_EQ(count("field_data_taxonomy_catalog"), 1);
    // The failed item keeps its flag, so a later run tries it again.
    EXPECT_EQ(modified(2), 1);

    // Single items need no state test; a state that cannot be named fails.
    log.lines.clear();
    engine->Operation = SyncOperations::SingleItem;
    // SingleText carries the item id as text; it is parsed when the run starts.
    engine->SingleText = QStringLiteral("3");
    ASSERT_TRUE(engine->Run()) << report();
    // Without the state test, item 3 reaches the state lookup and fails with this message.
    EXPECT_TRUE(log.has(QStringLiteral("3 - List index out of bounds (9)"))) << log.text();
    EXPECT_TRUE(log.has(QStringLiteral("Libro: 3")));
    EXPECT_EQ(count("uc_products", QStringLiteral("model = 'L00003'")), 0);

    log.lines.clear();
    // An id missing from the catalogue is not an error: the run succeeds and logs only its heading
    // and the not-found line.
    engine->SingleText = QStringLiteral("999");
    ASSERT_TRUE(engine->Run());
    EXPECT_EQ(log.lines,
              QStringList({QStringLiteral("4) Aggiorna un solo libro"), QStringLiteral("Il libro non esiste: 999")}));

    log.lines.clear();
    // Text that is not an integer makes Run return false and show a box, and the log still ends
    // with the closing "Fine: " line.
    engine->SingleText = QStringLiteral("abc");
    EXPECT_FALSE(engine->Run());
    EXPECT_TRUE(boxes().contains(QStringLiteral("Sync.Single: 'abc' non è un numero intero valido"))) << report();
    EXPECT_TRUE(log.lines.last().startsWith(QStringLiteral("Fine: ")));

    // Operation 5 deletes the product and inserts it again under a new node.
    const qint64 old = nidOf(1);
    engine->Operation = SyncOperations::SingleItemRecreate;
    engine->SingleText = QStringLiteral("1");
    ASSERT_TRUE(engine->Run()) << report();
    EXPECT_GT(nidOf(1), old);
    // Exactly one row in each table: the old product was deleted, not left beside the new one.
    EXPECT_EQ(count("node"), 1);
    EXPECT_EQ(count("uc_products"), 1);
    EXPECT_EQ(count("field_data_field_libri_flags"), 1);

    // A product whose revision was removed by hand fails mode 1 with its message.
    admin->execute(QStringLiteral("DELETE FROM %1").arg(t("node_revision")));
    log.lines.clear();
    engine->Operation = SyncOperations::SingleItem;
    // Run still returns true; the failure shows up only in the item's log lines and in its flag
    // staying 1.
    ASSERT_TRUE(engine->Run());
    EXPECT_TRUE(log.has(QStringLiteral("1 - node_revision not found (%1).").arg(nidOf(1)))) << log.text();
    EXPECT_TRUE(log.has(QStringLiteral("1 - Operation aborted")));
    EXPECT_EQ(modified(1), 1);

    // "Interrompi" during the comparison stops the run before any product.
    struct AbortingPump : EventPump
    {
        SyncEngine *engine = nullptr;
        void pump() override { engine->RequestAbort(); }
    } pump;
    pump.engine = engine.get();
    engine->Context.Pump = &pump;
    engine->Operation = SyncOperations::UpdateDataOnly;
    // Snapshot of every shop table, compared after the run to show that nothing was written.
    const QStringList shopBefore = dumpAll();
    dialogs.clear();
    log.lines.clear();
    EXPECT_FALSE(engine->Run());
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("Sync: Operation aborted")});
    EXPECT_TRUE(log.lines.last().startsWith(QStringLiteral("Fine: ")));
    EXPECT_FALSE(log.has(QStringLiteral("Aggiornamento dati")));
    EXPECT_EQ(dumpAll(), shopBefore);
}

// The consistency check removes rows left behind by a deleted node and usages of missing files;
// the full purge empties every product table, and the next run republishes everything.
TEST_F(SyncTest, ConsistencyCheckAndPurgeEmptyTheShop)
{
    addItem(1, QStringLiteral("Uno"));
    addItem(2, QStringLiteral("Due"));
    reload();
    engine->Operation = SyncOperations::UpdateDataOnly;
    ASSERT_TRUE(engine->Run()) << report();
    // Rows of a node removed by hand, and a usage of a vanished file.
    admin->execute(QStringLiteral("DELETE FROM %1 WHERE nid = %2").arg(t("node")).arg(nidOf(2)));
    // A file_usage row for fid 777, which has no file_managed row, so the check removes it.
    admin->execute(QStringLiteral("INSERT INTO %1 (fid, module, type, id, count) VALUES (777, 'file', 'node', 1, 1)")
                       .arg(t("file_usage")));

    // Answering No to the confirmation must skip the whole check, so nothing is logged.
    dialogs.queueButton(UserDialogs::No);
    log.lines.clear();
    engine->Cleanup.ConsistencyCheck();
    EXPECT_TRUE(log.lines.isEmpty());

    dialogs.queueButton(UserDialogs::Yes);
    engine->Cleanup.ConsistencyCheck();
    EXPECT_TRUE(log.has(QStringLiteral("MySQL connesso."))) << log.text();
    EXPECT_TRUE(log.has(QStringLiteral("FTP connesso.")));
    EXPECT_TRUE(log.has(QStringLiteral("Pulizia terminata!")));
    // Item 2's orphaned rows are gone and item 1's remain, one in each table.
    EXPECT_EQ(count("uc_products"), 1);
    EXPECT_EQ(count("node_revision"), 1);
    EXPECT_EQ(count("field_data_field_libri_isbn"), 1);
    EXPECT_EQ(count("field_data_field_libri_flags"), 2); // the state table is not checked
    EXPECT_EQ(count("file_usage"), 0);

    // The purge also asks for confirmation first; this Yes lets it proceed.
    dialogs.queueButton(UserDialogs::Yes);
    log.lines.clear();
    engine->Cleanup.FullPurge();
    EXPECT_TRUE(log.has(QStringLiteral("Pulizia terminata!"))) << report();
    // After the purge, OnlyData is expected to be set on the engine's flags.
    EXPECT_TRUE(engine->Flags().OnlyData);
    for (const char *table : {"node", "node_revision", "uc_products", "field_data_field_libri_flags",
                              "field_data_taxonomy_catalog", "taxonomy_index", "node_comment_statistics"})
        EXPECT_EQ(count(table), 0) << table;
    // The next run finds the shop empty and publishes everything again.
    exec(QStringLiteral("UPDATE LIBRI SET MODIFICATO = 0"));
    reload();
    log.lines.clear();
    ASSERT_TRUE(engine->Run()) << report();
    EXPECT_TRUE(log.has(QStringLiteral("Nuovi:    2"))) << log.text();
}

// The shop's server goes away after a few products: the rest stay flagged,
// and the next run completes the shop without duplicates.
TEST_F(SyncTest, LostShopServerLeavesUnpublishedItemsFlagged)
{
    // Twelve items, so that some remain unpublished when the connection is cut after the fourth
    // insert.
    for (int id = 1; id <= 12; ++id)
        addItem(id, QStringLiteral("Libro %1").arg(id));
    reload();
    // A separate root connection performs the lock and the kills, so it survives the loss of the
    // engine's sessions.
    MariaDbTestServer *maria = shoptest::mariaDb();
    DirectShopConnection root(maria->rootSettings());
    root.open();
    int published = 0;
    // Each " - inserito" log line counts one published product; at the fourth, the engine's user
    // is locked out and all of its open sessions are killed.
    log.onLine = [&](const QString &line) {
        if (line.endsWith(QStringLiteral(" - inserito")) && ++published == 4) {
            // Refuse new logins and drop the engine's session.
            root.execute(QStringLiteral("ALTER USER %1@'localhost' ACCOUNT LOCK").arg(SqlLiteral::text(database.user)));
            const ShopResult ids =
                root.query(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE USER = %1")
                               .arg(SqlLiteral::text(database.user)));
            for (const QVariantList &r : ids.rows)
                root.execute(QStringLiteral("KILL CONNECTION %1").arg(r.value(0).toLongLong()));
        }
    };
    engine->Context.Debug = true;
    engine->Operation = SyncOperations::UpdateDataOnly;
    // The result is ignored, since the run is expected to fail partway through.
    engine->Run();
    // The callback is removed before unlocking, so later log lines trigger no more kills.
    log.onLine = nullptr;
    root.execute(QStringLiteral("ALTER USER %1@'localhost' ACCOUNT UNLOCK").arg(SqlLiteral::text(database.user)));
    // The admin connection uses the same user, so its session was killed too and must be opened
    // again.
    admin = std::make_unique<DirectShopConnection>(database);
    admin->open();

    const qint64 inShop = count("uc_products");
    // Some products got through and some did not; the exact count depends on where the kill
    // landed.
    EXPECT_GE(inShop, 3);
    EXPECT_LT(inShop, 12);
    int flagged = 0;
    for (int id = 1; id <= 12; ++id) {
        const bool there =
            count("uc_products", QStringLiteral("model = '%1'").arg(ShopContract::ProductModel(id))) == 1;
        // An item keeps its flag exactly when its product is missing from the shop.
        EXPECT_EQ(modified(id), there ? 0 : 1) << id;
        flagged += there ? 0 : 1;
    }
    EXPECT_EQ(flagged, 12 - inShop);

    reload();
    log.lines.clear();
    ASSERT_TRUE(engine->Run()) << report();
    // The second run inserts only the missing products.
    EXPECT_TRUE(log.has(QStringLiteral("Nuovi:    %1").arg(12 - inShop))) << log.text();
    EXPECT_EQ(count("uc_products"), 12);
    // Twelve rows in every product table: nothing published before was inserted twice.
    for (const char *table : {"node", "node_revision", "node_comment_statistics", "uc_product_stock", "taxonomy_index",
                              "field_data_taxonomy_catalog", "field_data_field_libri_isbn",
                              "field_data_field_libri_flags", "field_data_field_sconto"})
        EXPECT_EQ(count(table), 12) << table;
    for (int id = 1; id <= 12; ++id)
        EXPECT_EQ(modified(id), 0) << id;
}

// Changed lookup values and images mark their items; an item without authors
// is never marked that way.
TEST_F(SyncTest, ChangedLookupValuesMarkTheirItems)
{
    // Publisher 1 starts unflagged; renaming it later must mark the items that use it.
    exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME, MODIFICATO) VALUES (1, 'Vecchio', 0)"));
    exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME, MODIFICATO) VALUES (1, 'Autore', 0)"));
    addItem(1, QStringLiteral("Con autore"), 0, 0, QStringLiteral("EDITORE"), QStringLiteral("1"));
    exec(QStringLiteral("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (1, 1, 0)"));
    addItem(2, QStringLiteral("Senza autori"), 0, 0, QStringLiteral("EDITORE"), QStringLiteral("1"));
    reload();
    engine->Operation = SyncOperations::UpdateDataOnly;
    ASSERT_TRUE(engine->Run()) << report();

    // Renaming the publisher and flagging it is the only change before the second run.
    exec(QStringLiteral("UPDATE EDITORI SET NOME = 'Nuovo', MODIFICATO = 1"));
    reload();
    log.lines.clear();
    ASSERT_TRUE(engine->Run()) << report();
    // Only one item is counted as modified, although both use this publisher.
    EXPECT_TRUE(log.has(QStringLiteral("Modifica: 1"))) << log.text();
    // The publisher's flag is cleared once the run has handled it.
    EXPECT_EQ(catalogueValue(QStringLiteral("SELECT MODIFICATO FROM EDITORI WHERE ID = 1")).toInt(), 0);
    auto publisher = [&](int id) {
        return shopValue(QStringLiteral("SELECT field_libri_editore_value FROM %1 WHERE entity_id = %2")
                             .arg(t("field_data_field_libri_editore"))
                             .arg(nidOf(id)))
            .toString();
    };
    // Item 1 shows the new name, while item 2, which has no authors and was not marked, keeps the
    // old one.
    EXPECT_EQ(publisher(1), "Nuovo");
    EXPECT_EQ(publisher(2), "Vecchio");
}
