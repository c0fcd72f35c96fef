// The synchronisation run against a real catalogue, MariaDB (direct and
// through the tunnel) and FTP server.
#include "support/shop/SyncFixture.h"

namespace {

// Two publishable items (a book with authors and lookups, a film without
// authors), a sold and a reserved one that stay out of the shop.
void fillCatalogue(SyncFixtureBase &f, const std::function<void(const QString &)> &exec,
                   const std::function<void(int, const QString &, int, int, const QString &, const QString &)> &add)
{
    (void)f;
    exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (1, 'Adelphi')"));
    exec(QStringLiteral("INSERT INTO COLLANE (ID, NOME) VALUES (1, 'Biblioteca')"));
    exec(QStringLiteral("INSERT INTO CATEGORIE (ID, NOME) VALUES (1, 'Narrativa')"));
    exec(QStringLiteral("INSERT INTO SCONTI (EDITORE, COLLANA, NUMLIBRI, SCONTO) VALUES (1, 1, 1, 10)"));
    exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME, MODIFICATO) VALUES (1, 'Rossi', 0)"));
    exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME, MODIFICATO) VALUES (2, 'Bianchi', 0)"));
    add(1, QStringLiteral("Primo"), 0, 0,
        QStringLiteral("PREZZO, LEM, EDITORE, COLLANA, CATEGORIA, ISBN, EDIZIONE, NOVITA, NUMCOLL, CONDIZIONI"),
        QStringLiteral("12.50, 3.5, 1, 1, 1, '9788845900000', '1990', 'SI', '12', 'Ottime'"));
    // Roles in the link table out of order: the shop gets them by role code.
    exec(QStringLiteral("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (2, 1, 2)"));
    exec(QStringLiteral("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (1, 1, 0)"));
    add(2, QStringLiteral("Un film"), 2, 0, QStringLiteral("PREZZO"), QStringLiteral("7"));
    add(3, QStringLiteral("Venduto"), 0, 2, QString(), QString());
    add(4, QStringLiteral("Prenotato"), 0, 1, QString(), QString());
}

} // namespace

TEST_P(SyncRouteTest, PublishesUpdatesAndWithdrawsProducts)
{
    fillCatalogue(
        *this, [this](const QString &s) { exec(s); },
        [this](int id, const QString &title, int kind, int state, const QString &e, const QString &v) {
            addItem(id, title, kind, state, e, v);
        });
    reload();

    // An empty shop receives every publishable item.
    engine->Operation = SyncOperations::UpdateDataOnly;
    ASSERT_TRUE(engine->Run()) << report();
    for (const char *line :
         {"OK      : 0", "Modifica: 0", "Nuovi:    2", "Cancella: 0", "Totale:  2", "Sincronizzazione terminata."})
        EXPECT_TRUE(log.has(QString::fromLatin1(line))) << line << "\n" << log.text();
    EXPECT_EQ(count("node"), 2);
    EXPECT_EQ(count("node_revision"), 2);
    EXPECT_EQ(count("uc_product_stock"), 2);
    const qint64 book = nidOf(1);
    const qint64 film = nidOf(2);
    ASSERT_GT(book, 0);
    ASSERT_GT(film, 0);
    EXPECT_EQ(shopValue(QStringLiteral("SELECT title FROM %1 WHERE nid = %2").arg(t("node")).arg(book)).toString(),
              "Primo");
    EXPECT_EQ(shopValue(QStringLiteral("SELECT vid FROM %1 WHERE nid = %2").arg(t("node")).arg(book)).toLongLong(),
              book);
    EXPECT_DOUBLE_EQ(
        shopValue(QStringLiteral("SELECT sell_price FROM %1 WHERE nid = %2").arg(t("uc_products")).arg(book))
            .toDouble(),
        12.5);
    // Kind term = kind + 1 in both term tables (a film is term 3).
    EXPECT_EQ(shopValue(QStringLiteral("SELECT taxonomy_catalog_tid FROM %1 WHERE entity_id = %2")
                            .arg(t("field_data_taxonomy_catalog"))
                            .arg(film))
                  .toInt(),
              3);
    EXPECT_EQ(shopValue(QStringLiteral("SELECT tid FROM %1 WHERE nid = %2").arg(t("taxonomy_index")).arg(film)).toInt(),
              3);
    // Authors in role order; role 0 has an empty abbreviation and shows the name alone.
    const ShopResult authors =
        shop(QStringLiteral("SELECT delta, field_libri_autore_value FROM %1 WHERE entity_id = %2 ORDER BY delta")
                 .arg(t("field_data_field_libri_autore"))
                 .arg(book));
    ASSERT_EQ(authors.rows.size(), 2);
    EXPECT_EQ(authors.rows[0][1].toString(), "Rossi");
    EXPECT_EQ(authors.rows[1][1].toString(), "Bianchi (trad.)");
    EXPECT_EQ(count("field_data_field_libri_autore", QStringLiteral("entity_id = %1").arg(film)), 0);
    struct Expected
    {
        const char *table;
        const char *column;
        QVariant value;
    };
    const Expected fields[] = {
        {"field_data_field_libri_categoria", "field_libri_categoria_value", QStringLiteral("Narrativa")},
        {"field_data_field_libri_condizioni", "field_libri_condizioni_value", QStringLiteral("Ottime")},
        {"field_data_field_libri_data", "field_libri_data_value", QStringLiteral("1990")},
        {"field_data_field_libri_editore", "field_libri_editore_value", QStringLiteral("Adelphi")},
        {"field_data_field_libri_lem", "field_libri_lem_value", 3.5},
        {"field_data_field_libri_novita", "field_libri_novita_value", QStringLiteral("SI")},
        {"field_data_field_libri_isbn", "field_libri_isbn_value", QStringLiteral("9788845900000")},
        {"field_data_field_libri_collana", "field_libri_collana_value", QStringLiteral("Biblioteca")},
        {"field_data_field_libri_numcoll", "field_libri_numcoll_value", QStringLiteral("12")},
        {"field_data_field_libri_flags", "field_libri_flags_value", QStringLiteral("Archivio")},
        {"field_data_field_sconto", "field_sconto_value", 0.0}, // a new product starts without discount
    };
    for (const Expected &e : fields) {
        const QVariant got = shopValue(
            QStringLiteral(
                "SELECT %1 FROM %2 WHERE entity_id = %3 AND delta = 0 AND language = 'und' AND bundle = 'product'")
                .arg(QLatin1String(e.column), t(e.table))
                .arg(book));
        if (e.value.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(got.toDouble(), e.value.toDouble()) << e.table;
        else
            EXPECT_EQ(got.toString(), e.value.toString()) << e.table;
    }
    EXPECT_EQ(modified(1), 0);
    EXPECT_EQ(modified(2), 0);
    EXPECT_EQ(modified(3), 1); // sold: never published
    EXPECT_EQ(modified(4), 1);

    // A second run with nothing changed writes nothing.
    QStringList before = dumpAll();
    log.lines.clear();
    ASSERT_TRUE(engine->Run()) << report();
    EXPECT_TRUE(log.has(QStringLiteral("OK      : 2"))) << log.text();
    EXPECT_TRUE(log.has(QStringLiteral("Nuovi:    0")));
    EXPECT_EQ(dumpAll(), before);
    const quint64 idleTrips = engine->Context.Session.Sql().roundTrips();

    // Marked but unchanged: 12.50 against the stored 12.5 is left alone, the
    // authors are written again and the pair's discount replaces the 0.
    exec(QStringLiteral("UPDATE LIBRI SET MODIFICATO = 1 WHERE ID = 1"));
    reload();
    admin->execute(QStringLiteral("UPDATE %1 SET changed = 0").arg(t("node")));
    const QStringList node = dump("node");
    const QStringList products = dump("uc_products");
    log.lines.clear();
    ASSERT_TRUE(engine->Run()) << report();
    EXPECT_TRUE(log.has(QStringLiteral("Modifica: 1"))) << log.text();
    // The whole product, author deletion included, went in one round trip.
    EXPECT_EQ(engine->Context.Session.Sql().roundTrips(), idleTrips + 1);
    // The new discount moves the node's change time, and nothing else of it.
    EXPECT_GT(shopValue(QStringLiteral("SELECT changed FROM %1 WHERE nid = %2").arg(t("node")).arg(book)).toLongLong(),
              0);
    EXPECT_EQ(shopValue(QStringLiteral("SELECT changed FROM %1 WHERE nid = %2").arg(t("node")).arg(film)).toLongLong(),
              0);
    admin->execute(QStringLiteral("UPDATE %1 SET changed = 0").arg(t("node")));
    EXPECT_EQ(dump("node"), node);
    EXPECT_EQ(dump("uc_products"), products);
    EXPECT_EQ(count("field_data_field_libri_autore", QStringLiteral("entity_id = %1").arg(book)), 2);
    EXPECT_DOUBLE_EQ(shopValue(QStringLiteral("SELECT field_sconto_value FROM %1 WHERE entity_id = %2")
                                   .arg(t("field_data_field_sconto"))
                                   .arg(book))
                         .toDouble(),
                     10.0);
    EXPECT_EQ(modified(1), 0);

    // A new title moves node and revision, with their times.
    admin->execute(QStringLiteral("UPDATE %1 SET changed = 0").arg(t("node")));
    admin->execute(QStringLiteral("UPDATE %1 SET timestamp = 0").arg(t("node_revision")));
    exec(QStringLiteral("UPDATE LIBRI SET TITOLO = 'Secondo', MODIFICATO = 1 WHERE ID = 1"));
    reload();
    ASSERT_TRUE(engine->Run()) << report();
    EXPECT_EQ(shopValue(QStringLiteral("SELECT title FROM %1 WHERE nid = %2").arg(t("node")).arg(book)).toString(),
              "Secondo");
    EXPECT_EQ(
        shopValue(QStringLiteral("SELECT title FROM %1 WHERE nid = %2").arg(t("node_revision")).arg(book)).toString(),
        "Secondo");
    EXPECT_GT(shopValue(QStringLiteral("SELECT changed FROM %1 WHERE nid = %2").arg(t("node")).arg(book)).toLongLong(),
              0);
    EXPECT_GT(shopValue(QStringLiteral("SELECT timestamp FROM %1 WHERE nid = %2").arg(t("node_revision")).arg(book))
                  .toLongLong(),
              0);
    EXPECT_EQ(shopValue(QStringLiteral("SELECT changed FROM %1 WHERE nid = %2").arg(t("node")).arg(film)).toLongLong(),
              0);

    // Withdrawal of a sold item and of a deleted one, whatever kinds are checked.
    exec(QStringLiteral("UPDATE LIBRI SET STATO = 2 WHERE ID = 2"));
    exec(QStringLiteral("DELETE FROM LIBRI WHERE ID = 1"));
    reload();
    engine->Kinds = {true, false, false, false, false, false, false, false};
    log.lines.clear();
    ASSERT_TRUE(engine->Run()) << report();
    EXPECT_TRUE(log.has(QStringLiteral("Cancella: 2"))) << log.text();
    EXPECT_TRUE(log.has(QStringLiteral("Totale:  0")));
    // Each withdrawn product went in one round trip.
    EXPECT_EQ(engine->Context.Session.Sql().roundTrips(), idleTrips + 2);
    for (const char *table : {"node", "node_revision", "node_comment_statistics", "uc_products", "uc_product_stock",
                              "taxonomy_index", "field_data_taxonomy_catalog", "field_data_field_libri_autore",
                              "field_data_field_libri_flags", "field_data_field_sconto"})
        EXPECT_EQ(count(table), 0) << table;
}

INSTANTIATE_TEST_SUITE_P(Routes, SyncRouteTest, ::testing::Values(Route::Direct, Route::Tunnel), routeName);

// The shop refuses the item's rows and the catalogue cannot mark the item
// again (as when the program dies after clearing the mark): the mark must
// not have been cleared before the shop took the rows.
TEST_F(SyncTest, ShopCommitFailureLeavesTheItemFlagged)
{
    addItem(1, QStringLiteral("Primo"), 0, 0, QStringLiteral("PREZZO"), QStringLiteral("5"));
    exec(QStringLiteral("CREATE EXCEPTION E_NO_REMARK 'no remark'"));
    exec(QStringLiteral("CREATE TRIGGER LIBRI_NO_REMARK FOR LIBRI BEFORE UPDATE AS BEGIN "
                        "IF (OLD.MODIFICATO = 0 AND NEW.MODIFICATO = 1) THEN EXCEPTION E_NO_REMARK; END"));
    admin->execute(QStringLiteral("CREATE TRIGGER refuse_stock BEFORE INSERT ON %1 FOR EACH ROW "
                                  "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'stock refused'")
                       .arg(t("uc_product_stock")));
    reload();
    engine->Operation = SyncOperations::UpdateDataOnly;
    engine->Run();
    EXPECT_TRUE(log.all().contains(QStringLiteral("stock refused"))) << report();
    EXPECT_EQ(count("node"), 0);
    EXPECT_EQ(modified(1), 1);

    // Once the shop takes the rows the mark goes.
    admin->execute(QStringLiteral("DROP TRIGGER refuse_stock"));
    reload();
    ASSERT_TRUE(engine->Run()) << report();
    EXPECT_EQ(count("node"), 1);
    EXPECT_EQ(modified(1), 0);
}

// A revision id the shop used for another node is not handed out as a new
// node's id (its single revision takes the same id).
TEST_F(SyncTest, NewNodesSkipUsedRevisionIds)
{
    admin->execute(QStringLiteral("INSERT INTO %1 (nid, vid, title, log) VALUES (77, 1, 'Altro', ''), (77, 2, 'Altro', '')")
                       .arg(t("node_revision")));
    addItem(1, QStringLiteral("Primo"), 0, 0, QStringLiteral("PREZZO"), QStringLiteral("5"));
    reload();
    engine->Operation = SyncOperations::UpdateDataOnly;
    ASSERT_TRUE(engine->Run()) << report();
    const qint64 nid = nidOf(1);
    EXPECT_EQ(nid, 3) << report();
    EXPECT_EQ(shopValue(QStringLiteral("SELECT vid FROM %1 WHERE nid = %2").arg(t("node")).arg(nid)).toLongLong(), nid);
    EXPECT_EQ(modified(1), 0);
}
