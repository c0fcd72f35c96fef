/*
 * Writes COUNT synthetic products straight into the shop's tables, using one TableRows buffer per
 * table. Each product adds one row to most tables and one to three rows to the authors table.
 * Values come from small word lists and distributions driven by one fixed-seed generator, so equal
 * arguments always give equal rows. Rows are sent whenever a buffer reaches kRowsPerInsert, and
 * once more at the end for every buffer, because TableRows does not flush on its own when it is
 * destroyed.
 */
#include "ShopFiller.h"

#include "sync/remote/ShopConnection.h"
#include "sync/remote/ShopContract.h"
#include "sync/remote/ShopTables.h"
#include "sync/remote/SqlLiteral.h"

#include <QStringList>

#include <random>

namespace {

// Rows per INSERT statement. A table of 5000 rows goes as statements of 2000 and 2000 during the
// loop, then 1000 at the final flush.
constexpr int kRowsPerInsert = 2000;

// Word lists that pick() draws from uniformly; titles, author names and text fields take their
// words from them.
const char *const kWords[] = {"storia",  "della",  "notte",   "il",    "mare",    "giardino", "segreto",  "vento",
                              "lettere", "ultimo", "viaggio", "città", "memorie", "delle",    "ombre",    "fiume",
                              "cuore",   "tempo",  "guerra",  "pace",  "isola",   "nel",      "silenzio", "luce"};
const char *const kNames[] = {"Calvino, Italo",    "Eco, Umberto",     "Morante, Elsa",      "Levi, Primo",
                              "Ginzburg, Natalia", "Pavese, Cesare",   "Sciascia, Leonardo", "Buzzati, Dino",
                              "Deledda, Grazia",   "Moravia, Alberto", "Fenoglio, Beppe",    "Manganelli, Giorgio"};
const char *const kRoles[] = {"A", "Cur", "Trad", "Ill"};
const char *const kCategories[] = {"Narrativa", "Saggistica", "Poesia", "Storia", "Arte", "Ragazzi", "Viaggi"};
const char *const kPublishers[] = {"Einaudi",  "Adelphi",  "Feltrinelli", "Mondadori",
                                   "Bompiani", "Sellerio", "Garzanti"};
const char *const kSeries[] = {"Supercoralli", "Biblioteca Adelphi", "Universale Economica", "Oscar", "Tascabili", ""};
const char *const kConditions[] = {"Ottimo", "Buono", "Discreto, lievi segni d'uso", "Come nuovo", "Copertina usurata"};
// Archivio is listed three times, so a pick gives it three chances in four and Prenotato one.
const char *const kStates[] = {"Archivio", "Archivio", "Archivio", "Prenotato"};

// Collects the rows of one table and sends them as multi-row INSERTs.
class TableRows
{
public:
    TableRows(ShopConnection &connection, QString table, QString columns)
        : m_connection(connection), m_table(std::move(table)), m_columns(std::move(columns))
    {}

    // Quotes each value as an SQL literal and keeps the row as one "(a,b,...)" group. The values
    // must follow the order of the columns given at construction.
    void add(const QVariantList &values)
    {
        QStringList texts;
        texts.reserve(values.size());
        for (const QVariant &v : values)
            texts.append(SqlLiteral::quote(v));
        m_rows.append(QLatin1Char('(') + texts.join(QLatin1Char(',')) + QLatin1Char(')'));
        // Sending at the threshold keeps every statement to at most kRowsPerInsert rows.
        if (m_rows.size() >= kRowsPerInsert)
            flush();
    }

    // An empty buffer sends nothing, so flushing again right after a send does nothing. Table and
    // columns go into the statement as given, so the table name must arrive already quoted.
    void flush()
    {
        if (m_rows.isEmpty())
            return;
        m_connection.execute(
            QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(m_table, m_columns, m_rows.join(QLatin1Char(','))));
        m_rows.clear();
    }

private:
    ShopConnection &m_connection;
    QString m_table;
    QString m_columns;
    QStringList m_rows;
};

// Uniform pick over the whole array, with both bounds 0 and N-1 included.
template <size_t N> QString pick(const char *const (&list)[N], std::mt19937 &random)
{
    return QString::fromUtf8(list[std::uniform_int_distribution<size_t>(0, N - 1)(random)]);
}

} // namespace

void ShopFiller::fill(ShopConnection &connection, const QString &prefix, int count, int firstId)
{
    const ShopTables tables(prefix);
    // Fixed seed: the same count and firstId give the same titles, prices and picks on every fill.
    std::mt19937 random(20261213);
    // The seven leading columns shared by every field_data_ table. It ends with a comma so the
    // value columns can follow directly.
    const QString fieldColumns = QStringLiteral("entity_type,bundle,deleted,entity_id,revision_id,language,delta,");
    // Prepends field_data_ to the field name. For example, "field_sconto" becomes the quoted table
    // field_data_field_sconto, with columns fieldColumns + "field_sconto_value".
    auto fieldTable = [&](const char *field, const QString &valueColumns) {
        return TableRows(connection, tables.quoted(QStringLiteral("field_data_") + QString::fromLatin1(field)),
                         fieldColumns + valueColumns);
    };
    // Text fields add a value column and a format column: "field_libri_isbn" gives
    // field_libri_isbn_value,field_libri_isbn_format.
    auto textTable = [&](const char *field) {
        const QString f = QString::fromLatin1(field);
        return fieldTable(field, f + QStringLiteral("_value,") + f + QStringLiteral("_format"));
    };

    TableRows node(
        connection, tables.quoted(QStringLiteral("node")),
        QStringLiteral("nid,vid,type,language,title,uid,status,created,changed,comment,promote,sticky,tnid,translate"));
    TableRows revision(connection, tables.quoted(QStringLiteral("node_revision")),
                       QStringLiteral("nid,vid,uid,title,log,timestamp,status,comment,promote,sticky"));
    TableRows statistics(
        connection, tables.quoted(QStringLiteral("node_comment_statistics")),
        QStringLiteral("nid,cid,last_comment_timestamp,last_comment_name,last_comment_uid,comment_count"));
    TableRows products(
        connection, tables.quoted(QStringLiteral("uc_products")),
        QStringLiteral("vid,nid,model,list_price,cost,sell_price,weight,weight_units,length,width,height,"
                       "length_units,pkg_qty,default_qty,ordering,shippable"));
    TableRows stock(connection, tables.quoted(QStringLiteral("uc_product_stock")),
                    QStringLiteral("sku,nid,active,stock,threshold"));
    TableRows terms(connection, tables.quoted(QStringLiteral("taxonomy_index")),
                    QStringLiteral("nid,tid,sticky,created"));
    TableRows files(connection, tables.quoted(QStringLiteral("file_managed")),
                    QStringLiteral("fid,uid,filename,uri,filemime,filesize,status,timestamp"));
    TableRows usage(connection, tables.quoted(QStringLiteral("file_usage")),
                    QStringLiteral("fid,module,type,id,count"));
    TableRows catalog = fieldTable("taxonomy_catalog", QStringLiteral("taxonomy_catalog_tid"));
    TableRows image = fieldTable("uc_product_image",
                                 QStringLiteral("uc_product_image_fid,uc_product_image_alt,uc_product_image_title,"
                                                "uc_product_image_width,uc_product_image_height"));
    TableRows lem = fieldTable("field_libri_lem", QStringLiteral("field_libri_lem_value"));
    TableRows discount = fieldTable("field_sconto", QStringLiteral("field_sconto_value"));
    TableRows authors = textTable("field_libri_autore");
    TableRows category = textTable("field_libri_categoria");
    TableRows conditions = textTable("field_libri_condizioni");
    TableRows edition = textTable("field_libri_data");
    TableRows publisher = textTable("field_libri_editore");
    TableRows news = textTable("field_libri_novita");
    TableRows isbn = textTable("field_libri_isbn");
    TableRows series = textTable("field_libri_collana");
    TableRows number = textTable("field_libri_numcoll");
    TableRows state = textTable("field_libri_flags");

    const qint64 now = ShopContract::TimeValueNow();
    std::uniform_int_distribution<int> titleLength(2, 9);
    std::uniform_int_distribution<int> authorCount(1, 3);
    std::uniform_int_distribution<int> cents(300, 9000);
    std::uniform_int_distribution<int> kind(0, 7);
    std::uniform_int_distribution<int> year(1950, 2026);
    // Product age in seconds, up to 2000 days (172,800,000, which fits in an int). The created
    // time lies that far before now.
    std::uniform_int_distribution<int> age(0, 3600 * 24 * 2000);
    std::uniform_int_distribution<int> imageBytes(8000, 190000);

    // Ids run from firstId+1 to firstId+count. A count of zero or less adds no rows, and only the
    // empty flushes run.
    for (int i = 1; i <= count; ++i) {
        const qint64 nid = firstId + i;
        const qint64 item = firstId + i;
        // The first six field columns. withField puts DELTA seventh and the value columns after
        // it, in the order of fieldColumns.
        const QVariantList field = {ShopContract::FieldEntityType, ShopContract::FieldBundle, 0, nid, nid,
                                    ShopContract::FieldLanguage};
        auto withField = [&field](int delta, const QVariantList &values) {
            return field + QVariantList{delta} + values;
        };

        QStringList words;
        // titleLength is at least 2, so words is never empty and the capitalisation of first()
        // below always has a character to change.
        for (int w = titleLength(random); w > 0; --w)
            words.append(pick(kWords, random));
        words.first()[0] = words.first().at(0).toUpper();
        const QString title = words.join(QLatin1Char(' '));
        const QString model = ShopContract::ProductModel(item);
        const qint64 created = now - age(random);
        // One of eight kinds, 0 to 7, turned into a term id by ShopContract. The same term goes to
        // taxonomy_index and to the catalog field.
        const int term = ShopContract::KindTerm(kind(random));
        // Whole cents from 300 to 9000, giving prices from 3.00 to 90.00.
        const double price = cents(random) / 100.0;

        node.add({nid, nid, ShopContract::NodeType, ShopContract::NodeLanguage, title, ShopContract::NodeUid, 1,
                  created, created, 1, 1, 0, 0, 0});
        revision.add({nid, nid, ShopContract::OwnerUid, title, QStringLiteral(" "), created, 1, 1, 0, 0});
        statistics.add({nid, 0, created, QVariant(), ShopContract::OwnerUid, 0});
        products.add({nid, nid, model, 0, 0, price, 0, ShopContract::WeightUnits, 0, 0, 0, ShopContract::LengthUnits, 1,
                      1, 0, 1});
        stock.add({model, nid, 1, 1, 1});
        terms.add({nid, term, 0, created});
        catalog.add(withField(0, {term}));
        // One to three author rows, with deltas 0, 1, 2. Each holds the text "Name (Role)" and a
        // null format.
        for (int a = authorCount(random), delta = 0; delta < a; ++delta)
            authors.add(
                withField(delta, {pick(kNames, random) + QStringLiteral(" (") + pick(kRoles, random) + QLatin1Char(')'),
                                  QVariant()}));
        category.add(withField(0, {pick(kCategories, random), QVariant()}));
        conditions.add(withField(0, {pick(kConditions, random), QVariant()}));
        edition.add(withField(0, {QString::number(year(random)), QVariant()}));
        publisher.add(withField(0, {pick(kPublishers, random), QVariant()}));
        // Every 17th product gets the text "Sì"; the rest get an empty text.
        news.add(withField(0, {i % 17 == 0 ? QStringLiteral("Sì") : QString(), QVariant()}));
        // item*7919 is reduced modulo 100000000 and zero-padded to eight digits. Item 1 gives 7919
        // and the text "9788800007919".
        isbn.add(withField(
            0, {QStringLiteral("97888%1").arg(item * 7919 % 100000000, 8, 10, QLatin1Char('0')), QVariant()}));
        series.add(withField(0, {pick(kSeries, random), QVariant()}));
        // Series numbers cycle through 0 to 399.
        number.add(withField(0, {QString::number(i % 400), QVariant()}));
        state.add(withField(0, {pick(kStates, random), QVariant()}));
        // Every fifth product has lem 1.0 and every third has a 10.0 discount; all others get 0.0.
        lem.add(withField(0, {i % 5 == 0 ? 1.0 : 0.0}));
        discount.add(withField(0, {i % 3 == 0 ? 10.0 : 0.0}));

        // The file id is the nid, so file_managed, the image field and file_usage all refer to the
        // product by the same number.
        const QString fileName = ShopContract::ImageFileName(item, 0);
        files.add({nid, ShopContract::OwnerUid, fileName, ShopContract::ImageUri(fileName), ShopContract::ImageMime,
                   imageBytes(random), 1, created});
        // Image field row: file id, empty alt and title, and a size of 190 by 220.
        image.add(withField(0, {nid, QString(), QString(), 190, 220}));
        usage.add({nid, ShopContract::FileUsageModule, ShopContract::FileUsageType, nid, 1});
    }
    // Sends the rows still buffered in all 22 tables. Without this, the last partial batch of
    // every table would never be sent.
    for (TableRows *t : {&node,      &revision, &statistics, &products, &stock,   &terms,    &files,      &usage,
                         &catalog,   &image,    &lem,        &discount, &authors, &category, &conditions, &edition,
                         &publisher, &news,     &isbn,       &series,   &number,  &state})
        t->flush();
}
