/*
 * Builds the SQL script that creates a shop's MariaDB tables. It contains fixed tables for nodes,
 * revisions, products, stock, taxonomy terms with eight seeded rows, and files, plus the field
 * cache table and one current/revision table pair per field. Every table name starts with '@'.
 * script() swaps that marker for the given prefix only at the end, so the same text serves any
 * prefix. createTables() sends the whole script through one executeScript call.
 */
#include "ShopFixture.h"

#include "sync/remote/ShopConnection.h"

#include <QStringList>

namespace {

// The seeded terms get tids 1 to 8 in vocabulary 1, with weights 0 to 7 giving their order.
const char *const kTables = R"SQL(
CREATE TABLE @node (
  nid INT UNSIGNED NOT NULL AUTO_INCREMENT, vid INT UNSIGNED NULL DEFAULT NULL,
  type VARCHAR(32) NOT NULL DEFAULT '', language VARCHAR(12) NOT NULL DEFAULT '',
  title VARCHAR(255) NOT NULL DEFAULT '', uid INT NOT NULL DEFAULT 0, status INT NOT NULL DEFAULT 1,
  created INT NOT NULL DEFAULT 0, changed INT NOT NULL DEFAULT 0, comment INT NOT NULL DEFAULT 0,
  promote INT NOT NULL DEFAULT 0, sticky INT NOT NULL DEFAULT 0, tnid INT UNSIGNED NOT NULL DEFAULT 0,
  translate INT NOT NULL DEFAULT 0,
  PRIMARY KEY (nid), UNIQUE KEY vid (vid), KEY node_changed (changed), KEY node_created (created),
  KEY node_frontpage (promote, status, sticky, created), KEY node_status_type (status, type, nid),
  KEY node_title_type (title, type(4)), KEY node_type (type(4)), KEY uid (uid), KEY tnid (tnid),
  KEY translate (translate), KEY language (language)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CREATE TABLE @node_revision (
  nid INT UNSIGNED NOT NULL DEFAULT 0, vid INT UNSIGNED NOT NULL AUTO_INCREMENT, uid INT NOT NULL DEFAULT 0,
  title VARCHAR(255) NOT NULL DEFAULT '', log LONGTEXT NOT NULL, timestamp INT NOT NULL DEFAULT 0,
  status INT NOT NULL DEFAULT 1, comment INT NOT NULL DEFAULT 0, promote INT NOT NULL DEFAULT 0,
  sticky INT NOT NULL DEFAULT 0,
  PRIMARY KEY (vid), KEY nid (nid), KEY uid (uid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CREATE TABLE @node_comment_statistics (
  nid INT UNSIGNED NOT NULL DEFAULT 0, cid INT NOT NULL DEFAULT 0, last_comment_timestamp INT NOT NULL DEFAULT 0,
  last_comment_name VARCHAR(60) NULL, last_comment_uid INT NOT NULL DEFAULT 0,
  comment_count INT UNSIGNED NOT NULL DEFAULT 0,
  PRIMARY KEY (nid), KEY node_comment_timestamp (last_comment_timestamp), KEY comment_count (comment_count),
  KEY last_comment_uid (last_comment_uid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CREATE TABLE @uc_products (
  vid INT UNSIGNED NOT NULL DEFAULT 0, nid INT UNSIGNED NOT NULL DEFAULT 0, model VARCHAR(255) NOT NULL DEFAULT '',
  list_price DECIMAL(16,5) NOT NULL DEFAULT 0, cost DECIMAL(16,5) NOT NULL DEFAULT 0,
  sell_price DECIMAL(16,5) NOT NULL DEFAULT 0, weight FLOAT NOT NULL DEFAULT 0,
  weight_units VARCHAR(255) NOT NULL DEFAULT 'lb', length FLOAT NOT NULL DEFAULT 0, width FLOAT NOT NULL DEFAULT 0,
  height FLOAT NOT NULL DEFAULT 0, length_units VARCHAR(255) NOT NULL DEFAULT 'in',
  pkg_qty SMALLINT UNSIGNED NOT NULL DEFAULT 1, default_qty SMALLINT UNSIGNED NOT NULL DEFAULT 1,
  ordering TINYINT NOT NULL DEFAULT 0, shippable TINYINT UNSIGNED NOT NULL DEFAULT 1,
  PRIMARY KEY (vid), KEY nid (nid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CREATE TABLE @uc_product_stock (
  sku VARCHAR(255) NOT NULL DEFAULT '', nid INT UNSIGNED NOT NULL DEFAULT 0,
  active TINYINT UNSIGNED NOT NULL DEFAULT 0, stock MEDIUMINT NOT NULL DEFAULT 0,
  threshold MEDIUMINT NOT NULL DEFAULT 0,
  PRIMARY KEY (sku), KEY nid (nid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CREATE TABLE @taxonomy_index (
  nid INT UNSIGNED NOT NULL DEFAULT 0, tid INT UNSIGNED NOT NULL DEFAULT 0, sticky TINYINT NULL DEFAULT 0,
  created INT NOT NULL DEFAULT 0,
  KEY term_node (tid, sticky, created), KEY nid (nid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CREATE TABLE @file_managed (
  fid INT UNSIGNED NOT NULL AUTO_INCREMENT, uid INT UNSIGNED NOT NULL DEFAULT 0,
  filename VARCHAR(255) NOT NULL DEFAULT '', uri VARCHAR(255) BINARY NOT NULL DEFAULT '',
  filemime VARCHAR(255) NOT NULL DEFAULT '', filesize BIGINT UNSIGNED NOT NULL DEFAULT 0,
  status TINYINT NOT NULL DEFAULT 0, timestamp INT UNSIGNED NOT NULL DEFAULT 0,
  PRIMARY KEY (fid), UNIQUE KEY uri (uri), KEY uid (uid), KEY status (status), KEY timestamp (timestamp)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CREATE TABLE @file_usage (
  fid INT UNSIGNED NOT NULL, module VARCHAR(255) NOT NULL DEFAULT '', type VARCHAR(64) NOT NULL DEFAULT '',
  id INT UNSIGNED NOT NULL DEFAULT 0, count INT UNSIGNED NOT NULL DEFAULT 0,
  PRIMARY KEY (fid, type, id, module), KEY type_id (type, id), KEY fid_count (fid, count),
  KEY fid_module (fid, module)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CREATE TABLE @taxonomy_term_data (
  tid INT UNSIGNED NOT NULL AUTO_INCREMENT, vid INT UNSIGNED NOT NULL DEFAULT 0,
  name VARCHAR(255) NOT NULL DEFAULT '', description LONGTEXT NULL, format VARCHAR(255) NULL,
  weight INT NOT NULL DEFAULT 0,
  PRIMARY KEY (tid), KEY vid_name (vid, name), KEY name (name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
INSERT INTO @taxonomy_term_data (tid, vid, name, weight) VALUES
  (1, 1, 'Libro', 0), (2, 1, 'Musica', 1), (3, 1, 'Film', 2), (4, 1, 'Fumetto', 3), (5, 1, 'Altro', 4),
  (6, 1, 'Ebook', 5), (7, 1, 'Rivista', 6), (8, 1, 'Audiolibro', 7);
)SQL";

// %1 is the field name, %2 the value columns, and %3 extra keys, beginning with a comma or empty.
// revision_id may be null here.
const char *const kFieldTable = R"SQL(
CREATE TABLE @field_data_%1 (
  entity_type VARCHAR(128) NOT NULL DEFAULT '', bundle VARCHAR(128) NOT NULL DEFAULT '',
  deleted TINYINT NOT NULL DEFAULT 0, entity_id INT UNSIGNED NOT NULL, revision_id INT UNSIGNED NULL,
  language VARCHAR(32) NOT NULL DEFAULT '', delta INT UNSIGNED NOT NULL, %2,
  PRIMARY KEY (entity_type, entity_id, deleted, delta, language), KEY entity_type (entity_type),
  KEY bundle (bundle), KEY deleted (deleted), KEY entity_id (entity_id), KEY revision_id (revision_id),
  KEY language (language)%3
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
)SQL";

// A real site keeps every field twice: the current values (field_data_*) and
// those of every revision (field_revision_*, keyed by revision too).
const char *const kRevisionTable = R"SQL(
CREATE TABLE @field_revision_%1 (
  entity_type VARCHAR(128) NOT NULL DEFAULT '', bundle VARCHAR(128) NOT NULL DEFAULT '',
  deleted TINYINT NOT NULL DEFAULT 0, entity_id INT UNSIGNED NOT NULL, revision_id INT UNSIGNED NOT NULL,
  language VARCHAR(32) NOT NULL DEFAULT '', delta INT UNSIGNED NOT NULL, %2,
  PRIMARY KEY (entity_type, entity_id, revision_id, deleted, delta, language), KEY entity_id (entity_id),
  KEY revision_id (revision_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
)SQL";

// Drupal's cache of each node's field values, cid "field:node:NID".
const char *const kFieldCache = R"SQL(
CREATE TABLE @cache_field (
  cid VARCHAR(255) NOT NULL DEFAULT '', data LONGBLOB NULL, expire INT NOT NULL DEFAULT 0,
  created INT NOT NULL DEFAULT 0, serialized SMALLINT NOT NULL DEFAULT 0,
  PRIMARY KEY (cid), KEY expire (expire)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
)SQL";

// The multi-argument arg() fills the placeholders in one pass, so a '%' inside a substituted text
// is not taken as another placeholder. The revision table gets no extra keys. For "field_sconto"
// this yields @field_data_field_sconto and @field_revision_field_sconto.
QString fieldTable(const QString &field, const QString &columns, const QString &keys)
{
    return QString::fromLatin1(kFieldTable).arg(field, columns, keys) +
           QString::fromLatin1(kRevisionTable).arg(field, columns);
}

// For ("field_libri_isbn", 20) the columns are field_libri_isbn_value VARCHAR(20) and
// field_libri_isbn_format VARCHAR(255). The data table alone gets a key on the format column.
QString textField(const QString &field, int length)
{
    return fieldTable(field,
                      QStringLiteral("%1_value VARCHAR(%2) NULL, %1_format VARCHAR(255) NULL").arg(field).arg(length),
                      QStringLiteral(", KEY %1_format (%1_format)").arg(field));
}

} // namespace

QString ShopFixture::script(const QString &prefix)
{
    // Fixed tables first, then the cache table, then the field tables in the order below.
    QString sql = QString::fromLatin1(kTables) + QString::fromLatin1(kFieldCache);
    // Each length becomes the VARCHAR size of that field's _value column.
    const struct
    {
        const char *name;
        int length;
    } texts[] = {{"field_libri_autore", 50},  {"field_libri_categoria", 50}, {"field_libri_condizioni", 255},
                 {"field_libri_data", 20},    {"field_libri_editore", 50},   {"field_libri_novita", 6},
                 {"field_libri_isbn", 20},    {"field_libri_collana", 100},  {"field_libri_numcoll", 8},
                 {"field_libri_flags", 20}};
    for (const auto &t : texts)
        sql += textField(QLatin1String(t.name), t.length);
    // Two single-column FLOAT fields, with no extra keys.
    for (const char *f : {"field_libri_lem", "field_sconto"})
        sql += fieldTable(QLatin1String(f), QStringLiteral("%1_value FLOAT NULL").arg(QLatin1String(f)), QString());
    // One unsigned integer column holding a term id, with its own key in the data table.
    sql += fieldTable(QStringLiteral("taxonomy_catalog"), QStringLiteral("taxonomy_catalog_tid INT UNSIGNED NULL"),
                      QStringLiteral(", KEY taxonomy_catalog_tid (taxonomy_catalog_tid)"));
    // Five image columns, with the fid column keyed in the data table.
    sql += fieldTable(QStringLiteral("uc_product_image"),
                      QStringLiteral("uc_product_image_fid INT UNSIGNED NULL, uc_product_image_alt VARCHAR(512) NULL, "
                                     "uc_product_image_title VARCHAR(1024) NULL, uc_product_image_width INT UNSIGNED "
                                     "NULL, uc_product_image_height INT UNSIGNED NULL"),
                      QStringLiteral(", KEY uc_product_image_fid (uc_product_image_fid)"));
    // Every '@' in the whole script is replaced. The script uses '@' only as the table marker.
    // With prefix "drup_", @node becomes drup_node; an empty prefix leaves bare names.
    sql.replace(QLatin1Char('@'), prefix);
    return sql;
}

void ShopFixture::createTables(ShopConnection &connection, const QString &prefix)
{
    connection.executeScript(script(prefix));
}
