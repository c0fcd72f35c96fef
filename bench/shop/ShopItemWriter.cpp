/*
 * Publishes one product at a time the way a synchronisation session would, through one
 * ShopTableMirror per shop table. The mirrors are opened together, then the shop's next ids are
 * read. Each publishNewItem call takes fresh ids and writes the product's rows inside one
 * transaction. Once the commit returns it accepts the mirrors' changes, or reverts them when the
 * commit throws. openTables must come before publishNewItem, because the ids come from it.
 */
#include "ShopItemWriter.h"

#include "sync/remote/ShopConnection.h"
#include "sync/remote/ShopContract.h"

// One mirror per base name, keyed by the bare name and built on the prefixed table name.
ShopItemWriter::ShopItemWriter(ShopConnection &connection, const QString &prefix)
    : m_connection(connection), m_tables(prefix)
{
    for (const QString &base : ShopTables::baseNames())
        m_mirrors.insert(base, std::make_shared<ShopTableMirror>(m_tables.name(base)));
}

void ShopItemWriter::openTables()
{
    // Raw pointers in baseNames() order; the hash keeps owning the mirrors.
    QList<ShopTableMirror *> all;
    for (const QString &base : ShopTables::baseNames())
        all.append(m_mirrors.value(base).get());
    ShopTableMirror::openAll(m_connection, all);
    // The next node and file ids, which publishNewItem then takes one per call.
    m_ids = ShopIds::read(m_connection, m_tables);
}

// Sum of the rows held by every mirror in the hash.
int ShopItemWriter::rowCount() const
{
    int rows = 0;
    for (const auto &m : m_mirrors)
        rows += m->rowCount();
    return rows;
}

// Looks the mirror up by its bare base name, for example "node".
ShopTableMirror &ShopItemWriter::table(const char *base)
{
    return *m_mirrors.value(QString::fromLatin1(base));
}

int ShopItemWriter::publishNewItem(qint64 itemId)
{
    // Each call takes its own nid and fid from the ids read in openTables.
    const qint64 nid = m_ids.takeNid();
    const qint64 fid = m_ids.takeFid();
    const qint64 now = ShopContract::TimeValueNow();
    const QString model = ShopContract::ProductModel(itemId);
    // The item id goes into the title, the model and the image file name, so different item ids
    // give different products.
    const QString title = QStringLiteral("Il giardino dei Finzi-Contini, edizione %1").arg(itemId);
    // Builds a field row from the entity columns for NID plus one value. With hasFormat, the last
    // six characters ("_value") are replaced by "_format", which is set to null:
    // "field_libri_isbn_value" adds "field_libri_isbn_format".
    auto field = [nid](const QString &column, const QVariant &value, bool hasFormat = false) {
        QVariantMap values = ShopContract::FieldRowValues(nid);
        values.insert(column, value);
        if (hasFormat)
            values.insert(column.left(column.size() - 6) + QStringLiteral("_format"), QVariant());
        return values;
    };

    // Every statement from here up to commit belongs to one transaction.
    m_connection.begin();
    table("node").insertRow({{QStringLiteral("nid"), nid},
                             {QStringLiteral("vid"), nid},
                             {QStringLiteral("type"), ShopContract::NodeType},
                             {QStringLiteral("language"), ShopContract::NodeLanguage},
                             {QStringLiteral("uid"), ShopContract::NodeUid},
                             {QStringLiteral("status"), 1},
                             {QStringLiteral("created"), now},
                             {QStringLiteral("changed"), now},
                             {QStringLiteral("comment"), 1},
                             {QStringLiteral("promote"), 1},
                             {QStringLiteral("title"), title}});
    table("node_comment_statistics")
        .insertRow({{QStringLiteral("nid"), nid},
                    {QStringLiteral("last_comment_timestamp"), now},
                    {QStringLiteral("last_comment_uid"), ShopContract::OwnerUid}});
    table("node_revision")
        .insertRow({{QStringLiteral("nid"), nid},
                    {QStringLiteral("vid"), nid},
                    {QStringLiteral("uid"), ShopContract::OwnerUid},
                    {QStringLiteral("log"), QStringLiteral(" ")},
                    {QStringLiteral("comment"), 1},
                    {QStringLiteral("title"), title},
                    {QStringLiteral("timestamp"), now}});
    table("uc_products")
        .insertRow({{QStringLiteral("vid"), nid},
                    {QStringLiteral("nid"), nid},
                    {QStringLiteral("model"), model},
                    {QStringLiteral("sell_price"), 18.5},
                    {QStringLiteral("weight_units"), ShopContract::WeightUnits},
                    {QStringLiteral("length_units"), ShopContract::LengthUnits}});
    table("uc_product_stock")
        .insertRow({{QStringLiteral("sku"), model},
                    {QStringLiteral("nid"), nid},
                    {QStringLiteral("active"), 1},
                    {QStringLiteral("stock"), 1},
                    {QStringLiteral("threshold"), 1}});
    table("field_data_taxonomy_catalog").insertRow(field(QStringLiteral("taxonomy_catalog_tid"), 1));
    table("taxonomy_index")
        .insertRow({{QStringLiteral("nid"), nid},
                    {QStringLiteral("tid"), 1},
                    {QStringLiteral("sticky"), 0},
                    {QStringLiteral("created"), now}});
    // Clears any author rows for this nid before the author row goes in. Both are sent as plain
    // statements on the connection rather than through the mirror's insertRow.
    m_connection.execute(QStringLiteral("DELETE FROM %1 WHERE entity_id = %2")
                             .arg(m_tables.quoted(QStringLiteral("field_data_field_libri_autore")))
                             .arg(nid));
    m_connection.execute(table("field_data_field_libri_autore")
                             .insertStatement(field(QStringLiteral("field_libri_autore_value"),
                                                    QStringLiteral("Bassani, Giorgio (A)"), true)));
    // Nine text fields written the same way, each with a null format column beside its value.
    const struct
    {
        const char *base;
        const char *column;
        QVariant value;
    } texts[] = {
        {"field_data_field_libri_categoria", "field_libri_categoria_value", QStringLiteral("Narrativa")},
        {"field_data_field_libri_condizioni", "field_libri_condizioni_value", QStringLiteral("Ottimo")},
        {"field_data_field_libri_data", "field_libri_data_value", QStringLiteral("1962")},
        {"field_data_field_libri_editore", "field_libri_editore_value", QStringLiteral("Einaudi")},
        {"field_data_field_libri_novita", "field_libri_novita_value", QString()},
        {"field_data_field_libri_isbn", "field_libri_isbn_value", QStringLiteral("9788806219")},
        {"field_data_field_libri_collana", "field_libri_collana_value", QStringLiteral("Supercoralli")},
        {"field_data_field_libri_numcoll", "field_libri_numcoll_value", QStringLiteral("12")},
        {"field_data_field_libri_flags", "field_libri_flags_value", QStringLiteral("Archivio")},
    };
    for (const auto &t : texts)
        table(t.base).insertRow(field(QString::fromLatin1(t.column), t.value, true));
    // lem and discount are numeric fields and have no format column.
    table("field_data_field_libri_lem").insertRow(field(QStringLiteral("field_libri_lem_value"), 0.0));
    table("field_data_field_sconto").insertRow(field(QStringLiteral("field_sconto_value"), 0.0));
    const QString fileName = ShopContract::ImageFileName(itemId, 0);
    table("file_managed")
        .insertRow({{QStringLiteral("fid"), fid},
                    {QStringLiteral("uid"), ShopContract::OwnerUid},
                    {QStringLiteral("filename"), fileName},
                    {QStringLiteral("uri"), ShopContract::ImageUri(fileName)},
                    {QStringLiteral("filemime"), ShopContract::ImageMime},
                    {QStringLiteral("filesize"), 48213},
                    {QStringLiteral("status"), 1},
                    {QStringLiteral("timestamp"), now}});
    // The image field refers to the file row by fid, with a size of 190 by 220.
    QVariantMap image = field(QStringLiteral("uc_product_image_fid"), fid);
    image.insert(QStringLiteral("uc_product_image_width"), 190);
    image.insert(QStringLiteral("uc_product_image_height"), 220);
    table("field_data_uc_product_image").insertRow(image);
    table("file_usage")
        .insertRow({{QStringLiteral("fid"), fid},
                    {QStringLiteral("module"), ShopContract::FileUsageModule},
                    {QStringLiteral("type"), ShopContract::FileUsageType},
                    {QStringLiteral("id"), nid},
                    {QStringLiteral("count"), 1}});
    // Counted before commit, as the statements pending on the connection for this transaction.
    const int statements = int(m_connection.pendingStatements().size());
    // If the commit throws, every mirror drops the changes made by this call and the exception
    // goes on to the caller. The changes are accepted only after a commit that returns.
    try {
        m_connection.commit();
    } catch (...) {
        for (const auto &m : std::as_const(m_mirrors))
            m->revertChanges();
        throw;
    }
    for (const auto &m : std::as_const(m_mirrors))
        m->acceptChanges();
    return statements;
}
