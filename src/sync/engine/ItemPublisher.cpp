/*
 * Writes one catalogue item into the shop's tables as a product node, or removes it again.
 * PublishItem wraps publish, which opens a transaction and reads the current TLibri record.
 * publish then inserts or updates the node, revision, product, stock, taxonomy, author and field
 * rows in the session's mirrored tables, copying changed field rows to their revision tables
 * through copyToRevision. It then hands the images to ImagePublisher, commits, accepts the
 * mirrored changes and clears MODIFICATO. On failure PublishItem rolls back, reverts the mirrors
 * and sets MODIFICATO to 1, so the next run tries the item again. DeleteProduct and
 * DeleteProductRows remove all rows of a node in one transaction and remove the cover afterwards.
 */
#include "sync/engine/ItemPublisher.h"

#include "catalogue/DataModule.h"
#include "core/Config.h"
#include "sync/engine/ImagePublisher.h"
#include "sync/engine/SyncContext.h"
#include "sync/remote/ShopContract.h"
#include "sync/remote/ShopError.h"
#include "sync/remote/ShopTables.h"
#include "sync/remote/SqlLiteral.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kNid = QStringLiteral("nid");
const QString kEntity = QStringLiteral("entity_id");

// These are the QVariant types Differs compares as numbers. Anything else, bool and digit strings
// included, is compared as text.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

ItemPublisher::ItemPublisher(SyncContext &context, ImagePublisher &images) : m_ctx(context), m_images(images) {}

const QStringList &ItemPublisher::StateNames()
{
    // Index 0 stands for state -1, so StateName shifts each state up by one.
    static const QStringList names = {
        QStringLiteral("Tutti"),    QStringLiteral("Archivio"),   QStringLiteral("Prenotato"),
        QStringLiteral("Venduto"),  QStringLiteral("Collezione"), QStringLiteral("Ricerca"),
        QStringLiteral("Nascosto"), QStringLiteral("Prestato"),   QStringLiteral("Da vendere + Prenotato"),
    };
    return names;
}

QString ItemPublisher::StateName(int state)
{
    // State -1 gives "Tutti", 0 gives "Archivio" and 7 gives "Da vendere + Prenotato". Anything
    // below -1 or above 7 throws with the shifted index, which fails the item.
    const int index = state + 1;
    if (index < 0 || index >= StateNames().size())
        throw std::runtime_error(QStringLiteral("List index out of bounds (%1)").arg(index).toStdString());
    return StateNames().at(index);
}

QString ItemPublisher::AuthorText(const QString &name, int roleCode, const QStringList &shortNames)
{
    // The role code is an index into AuthorRoleShortNames, and an unknown code throws. For
    // example, name "X" with short name "ed." gives "X (ed.)".
    if (roleCode < 0 || roleCode >= shortNames.size())
        throw std::runtime_error(QStringLiteral("List index out of bounds (%1)").arg(roleCode).toStdString());
    // A role without an abbreviation shows the name alone, never "()" on the shop.
    const QString role = shortNames.at(roleCode).trimmed();
    return role.isEmpty() ? name : name + QStringLiteral(" (") + role + QLatin1Char(')');
}

bool ItemPublisher::Differs(const QVariant &stored, const QVariant &wanted)
{
    // An invalid or null stored value counts as 0 against a number and as an empty string against
    // text. A null column is therefore not rewritten with 0 or "".
    const bool storedNull = !stored.isValid() || stored.isNull();
    if (isNumber(wanted)) {
        const double s = storedNull ? 0.0 : stored.toDouble();
        // Numbers are compared as doubles, so a stored text "12.50" equals a wanted 12.5.
        return s != wanted.toDouble();
    }
    const QString s = storedNull ? QString() : stored.toString();
    return s != wanted.toString();
}

QString ItemPublisher::AuthorDeleteStatement(const QString &prefix, qint64 nid)
{
    // The column is qualified with the prefixed table name. The statement removes every author row
    // of the node in the data table, whatever its delta.
    return QStringLiteral("DELETE FROM ") + prefix + QStringLiteral("field_data_field_libri_autore WHERE ") + prefix +
           QStringLiteral("field_data_field_libri_autore.entity_id = ") + QString::number(nid);
}

ShopTableMirror &ItemPublisher::table(const QString &base) const
{
    return m_ctx.Session.Table(base);
}

void ItemPublisher::missing(int itemId, const QString &what, qint64 nid)
{
    // Logs which row was missing and throws SyncAbort to end the item.
    m_ctx.Log(QStringLiteral("%1 - %2 not found (%3).").arg(itemId).arg(what).arg(nid));
    throw SyncAbort();
}

int ItemPublisher::findProduct(int itemId, qint64 *nid, qint64 *vid)
{
    ShopTableMirror &products = table(QStringLiteral("uc_products"));
    // The product is found by its model. This first row is the fallback when no product row
    // matches the node's current vid.
    const int row = products.locate({{QStringLiteral("model"), ShopContract::ProductModel(itemId)}});
    if (row < 0) {
        m_ctx.Log(QStringLiteral("%1 - Product not found.").arg(itemId));
        throw SyncAbort();
    }
    *nid = products.value(row, kNid).toLongLong();
    const int node = findNode(itemId, *nid);
    // An editor's "new revision" moves the node to another vid, with a
    // product row of its own: that is the one the shop shows.
    const QVariant current = table(QStringLiteral("node")).value(node, QStringLiteral("vid"));
    *vid = current.isNull() || current.toLongLong() == 0 ? *nid : current.toLongLong();
    const int revisionRow = products.locate({{kNid, *nid}, {QStringLiteral("vid"), *vid}});
    return revisionRow >= 0 ? revisionRow : row;
}

int ItemPublisher::findNode(int itemId, qint64 nid)
{
    // The node is looked up by nid. A missing node is logged and ends the item.
    const int node = table(QStringLiteral("node")).locate({{kNid, nid}});
    if (node < 0) {
        m_ctx.Log(QStringLiteral("%1 - Node not found (%2).").arg(itemId).arg(nid));
        throw SyncAbort();
    }
    return node;
}

// A text cut to the length the shop's column holds, so that a long name is
// published shortened instead of failing the item, and compares equal next time.
QString ItemPublisher::text(const QString &base, const QString &column, const QString &value) const
{
    // A column that the definition lacks, or a type without a char length such as text, leaves the
    // value whole.
    const ShopTableDefinition &def = table(base).definition();
    const int c = def.columnIndex(column);
    if (c < 0)
        return value;
    // Matches char(N) or varchar(N) at the start of the type, in any case; "varchar(255)" cuts the
    // value to 255 characters.
    static const QRegularExpression length(QStringLiteral("^(?:var)?char\\((\\d+)\\)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = length.match(def.columns.at(c).type);
    if (!m.hasMatch())
        return value;
    return value.left(m.captured(1).toInt());
}

QString ItemPublisher::lookupName(DataSet &names, const QString &keyField) const
{
    // The key is read from the current TLibri record. A null key gives an empty name without
    // opening the lookup set.
    const Field &key = m_ctx.Arc.TLibri.FieldByName(keyField);
    if (key.IsNull())
        return {};
    if (!names.Active())
        names.Open();
    const QVariant name = names.Lookup(QStringLiteral("ID"), key.AsInteger(), QStringLiteral("NOME"));
    // A null result from the lookup also gives an empty name.
    return name.isNull() ? QString() : name.toString();
}

bool ItemPublisher::putField(int mode, int itemId, qint64 nid, qint64 vid, const QString &base,
                             const QString &valueColumn, bool hasFormat, const QVariant &value,
                             const QString &missingName, bool insertWhenMissing)
{
    ShopTableMirror &t = table(base);
    int row = -1;
    // In Update mode the row is found by entity_id. A missing row ends the item unless
    // insertWhenMissing is set, in which case the row is inserted as on Insert.
    if (mode == Update) {
        row = t.locate({{kEntity, nid}});
        if (row < 0 && !insertWhenMissing)
            missing(itemId, missingName, nid);
    }
    // Insert mode never looks for a row; it always adds a new one.
    if (row < 0) {
        QVariantMap values = ShopContract::FieldRowValues(nid);
        values.insert(QStringLiteral("revision_id"), vid);
        if (hasFormat)
            values.insert(valueColumn.left(valueColumn.size() - 6) + QStringLiteral("_format"), QVariant());
        values.insert(valueColumn, value);
        t.insertRow(values);
        // Only Insert counts as fresh and skips the delete of an older revision row. An Update
        // that had to insert still deletes first.
        copyToRevision(base, nid, vid, mode == Insert);
        return true;
    }
    // An unchanged value writes nothing and returns false.
    if (!Differs(t.value(row, valueColumn), value))
        return false;
    t.updateRow(row, {{valueColumn, value}});
    copyToRevision(base, nid, vid);
    return true;
}

void ItemPublisher::copyToRevision(const QString &base, qint64 nid, qint64 vid, bool fresh)
{
    const ShopTables &tables = m_ctx.Session.Tables();
    QStringList columns, values;
    // The column list comes from the mirror's definition. Each value is the same column read from
    // the data table, except revision_id, which is set to vid.
    for (const ShopColumn &c : table(base).definition().columns) {
        columns.append(SqlLiteral::identifier(c.name));
        values.append(c.name == QLatin1String("revision_id") ? QString::number(vid) : SqlLiteral::identifier(c.name));
    }
    const QString revision = tables.quoted(ShopTables::revisionBase(base));
    const QString where = QStringLiteral(" WHERE entity_type = 'node' AND entity_id = %1").arg(nid);
    ShopConnection &sql = m_ctx.Session.Sql();
    // Unless fresh, the revision row for this vid is deleted first so that the insert below
    // replaces it.
    if (!fresh)
        sql.execute(QStringLiteral("DELETE FROM ") + revision + where + QStringLiteral(" AND revision_id = ") +
                    QString::number(vid));
    // Rows marked deleted in the data table are not copied. Both statements go through the
    // connection rather than the mirror.
    sql.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                    .arg(revision, columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')), tables.quoted(base)) +
                where + QStringLiteral(" AND deleted = 0"));
}

bool ItemPublisher::writeAuthors(int itemId, qint64 nid, qint64 vid)
{
    ShopConnection &sql = m_ctx.Session.Sql();
    // Queued in the item's transaction with its other rows: a failed item
    // keeps the authors it had in the shop.
    sql.execute(AuthorDeleteStatement(m_ctx.Session.Tables().prefix(), nid));

    const QString base = QStringLiteral("field_data_field_libri_autore");
    QStringList before;
    {
        // The authors the shop had are read from the mirror in delta order for the comparison at
        // the end. The delete above went through the connection, not the mirror.
        QList<int> rows = table(base).locateAll({{kEntity, nid}});
        // Sorts the row indexes by their delta values, read from the mirror on each comparison.
        std::sort(rows.begin(), rows.end(), [&](int a, int b) {
            return table(base).value(a, QStringLiteral("delta")).toLongLong() <
                   table(base).value(b, QStringLiteral("delta")).toLongLong();
        });
        for (int r : rows)
            before.append(table(base).value(r, QStringLiteral("field_libri_autore_value")).toString());
    }
    QStringList after;
    SqlQuery &q = m_ctx.Arc.QAutoriLibri;
    // QAutoriLibri is reopened with this item's id, and its row order gives the deltas 0, 1, 2 and
    // so on.
    q.Close();
    q.ParamByName(QStringLiteral("Libro")).SetValue(itemId);
    q.Open();
    int delta = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString value =
            AuthorText(q.FieldByName(QStringLiteral("NOME")).AsString(),
                       q.FieldByName(QStringLiteral("TIPO")).AsInteger(), m_ctx.Arc.AuthorRoleShortNames);
        QVariantMap values = ShopContract::FieldRowValues(nid, delta++);
        values.insert(QStringLiteral("revision_id"), vid);
        // The cut text is both written and compared, so a name longer than the column does not
        // count as a change on every run.
        const QString shown = text(base, QStringLiteral("field_libri_autore_value"), value);
        after.append(shown);
        values.insert(QStringLiteral("field_libri_autore_value"), shown);
        values.insert(QStringLiteral("field_libri_autore_format"), QVariant());
        // Every author is inserted again through the connection, whether or not the list has
        // changed.
        sql.execute(table(base).insertStatement(values));
    }
    // The lists are compared in order, so two swapped authors count as a change. The revision copy
    // is made only when there is a change.
    const bool changed = before != after;
    if (changed)
        copyToRevision(base, nid, vid);
    return changed;
}

double ItemPublisher::itemDiscount()
{
    double discount = 0;
    try {
        SqlQuery &q = m_ctx.Arc.QSconti;
        // Clears any filter left on the shared query, so Locate sees every publisher and series
        // pair.
        if (!q.Filter().isEmpty())
            q.SetFilter(QString());
        if (!q.Active())
            q.Open();
        const Field &editore = m_ctx.Arc.TLibri.FieldByName(QStringLiteral("EDITORE"));
        const Field &collana = m_ctx.Arc.TLibri.FieldByName(QStringLiteral("COLLANA"));
        // Looks up the publisher and series pair of the current TLibri record. No match, or any
        // exception on the way, leaves the discount at 0.
        if (q.Locate(QStringLiteral("EDITORE;COLLANA"), QVariantList{editore.Value(), collana.Value()}))
            discount = q.FieldByName(QStringLiteral("SCONTO")).AsFloat();
    } catch (const std::exception &) {
        // No discount to be found keeps 0.
    }
    return discount;
}

void ItemPublisher::setItemModified(int value)
{
    SqlTable &items = m_ctx.Arc.TLibri;
    Field &flag = items.FieldByName(QStringLiteral("MODIFICATO"));
    // Skips the edit when the flag already holds the value, so an unchanged record is not posted.
    if (!flag.IsNull() && flag.AsInteger() == value)
        return;
    items.Edit();
    flag.SetAsInteger(value);
    items.Post();
}

bool ItemPublisher::PublishItem(int itemId, int mode)
{
    try {
        publish(itemId, mode);
        return true;
    } catch (const std::exception &e) {
        // On failure the error is logged, the shop transaction is rolled back and the mirrored
        // tables are reverted. Then any pending edit of TLibri is cancelled and MODIFICATO is set
        // to 1, so the item goes again on the next run.
        m_ctx.Log(QStringLiteral("%1 - %2").arg(itemId).arg(SyncContext::ErrorText(e)));
        ShopConnection &sql = m_ctx.Session.Sql();
        if (sql.inTransaction())
            sql.rollback();
        m_ctx.Session.RevertChanges();
        try {
            SqlTable &items = m_ctx.Arc.TLibri;
            if (items.State() == DataSetState::Edit || items.State() == DataSetState::Insert)
                items.Cancel();
            setItemModified(1);
        } catch (const std::exception &e2) {
            // A failure while resetting the flag is only logged; the result stays false.
            m_ctx.Log(QStringLiteral("%1 - %2").arg(itemId).arg(SyncContext::ErrorText(e2)));
        }
        // The FTP connection is dropped, so the next item's images reconnect.
        if (m_ctx.Session.Ftp().isConnected())
            m_ctx.Session.Ftp().disconnect();
        return false;
    }
}

void ItemPublisher::publish(int itemId, int mode)
{
    ShopConnection &sql = m_ctx.Session.Sql();
    // A transaction that is already open is joined rather than a second one begun.
    if (!sql.inTransaction())
        sql.begin();

    SqlTable &item = m_ctx.Arc.TLibri;
    auto field = [&item](const char *name) -> Field & { return item.FieldByName(QString::fromLatin1(name)); };
    const QString model = ShopContract::ProductModel(itemId);
    qint64 nid = 0;
    qint64 vid = 0;
    // nodeRow and revisionRow stay -1 on Insert; the change times that use them are written only
    // on Update.
    int nodeRow = -1;
    int revisionRow = -1;
    // Whether any of the product's rows is written: the shop's field cache and
    // its change times follow.
    bool changed = false;

    // OnlyCovers touches only the images. It needs an existing product, so Insert ends the item,
    // and only the rows that carry the change times are found.
    if (m_ctx.Flags.OnlyCovers) {
        if (mode != Update)
            throw SyncAbort();
        findProduct(itemId, &nid, &vid);
        nodeRow = findNode(itemId, nid);
        revisionRow = table(QStringLiteral("node_revision")).locate({{QStringLiteral("vid"), vid}});
    } else {
        // The title is cut to the length of the node's title column before it is compared or
        // written.
        const QString title = text(QStringLiteral("node"), QStringLiteral("title"), field("TITOLO").AsString());
        const double price = field("PREZZO").AsFloat();
        const int term = ShopContract::KindTerm(field("TIPO").AsInteger());

        // Node
        ShopTableMirror &node = table(QStringLiteral("node"));
        int productRow = -1;
        if (mode == Insert) {
            // A new node takes a fresh nid from the session's ids, and its vid equals that nid.
            nid = m_ctx.Session.Ids().takeNid();
            vid = nid;
            const qint64 now = ShopContract::TimeValueNow();
            node.insertRow({{kNid, nid},
                            {QStringLiteral("vid"), nid},
                            {QStringLiteral("type"), ShopContract::NodeType},
                            {QStringLiteral("language"), ShopContract::NodeLanguage},
                            {QStringLiteral("uid"), ShopContract::NodeUid},
                            {QStringLiteral("status"), 1},
                            {QStringLiteral("created"), now},
                            {QStringLiteral("comment"), 1},
                            {QStringLiteral("promote"), 1},
                            {QStringLiteral("sticky"), 0},
                            {QStringLiteral("tnid"), 0},
                            {QStringLiteral("translate"), 0},
                            {QStringLiteral("title"), title},
                            {QStringLiteral("changed"), ShopContract::TimeValueNow()}});
        } else {
            // Update finds the product row of the current revision and the node, and writes the
            // title only when it differs.
            productRow = findProduct(itemId, &nid, &vid);
            nodeRow = findNode(itemId, nid);
            if (Differs(node.value(nodeRow, QStringLiteral("title")), title))
                node.updateRow(nodeRow, {{QStringLiteral("title"), title}});
        }

        // Comment statistics
        if (mode == Insert)
            table(QStringLiteral("node_comment_statistics"))
                .insertRow({{kNid, nid},
                            {QStringLiteral("cid"), 0},
                            {QStringLiteral("last_comment_timestamp"), ShopContract::TimeValueNow()},
                            {QStringLiteral("last_comment_name"), QVariant()},
                            {QStringLiteral("last_comment_uid"), ShopContract::OwnerUid},
                            {QStringLiteral("comment_count"), 0}});

        // Revision
        ShopTableMirror &revision = table(QStringLiteral("node_revision"));
        if (mode == Insert) {
            // promote as on the node: an editor's save copies the revision's.
            revision.insertRow({{kNid, nid},
                                {QStringLiteral("vid"), nid},
                                {QStringLiteral("uid"), ShopContract::OwnerUid},
                                {QStringLiteral("log"), QStringLiteral(" ")},
                                {QStringLiteral("status"), 1},
                                {QStringLiteral("comment"), 1},
                                {QStringLiteral("promote"), 1},
                                {QStringLiteral("sticky"), 0},
                                {QStringLiteral("title"), title},
                                {QStringLiteral("timestamp"), ShopContract::TimeValueNow()}});
        } else {
            // On Update the revision of the current vid must exist; otherwise the item ends.
            revisionRow = revision.locate({{QStringLiteral("vid"), vid}});
            if (revisionRow < 0)
                missing(itemId, QStringLiteral("node_revision"), nid);
            if (Differs(revision.value(revisionRow, QStringLiteral("title")), title))
                revision.updateRow(revisionRow, {{QStringLiteral("title"), title}});
        }

        // Product
        ShopTableMirror &products = table(QStringLiteral("uc_products"));
        if (mode == Insert) {
            products.insertRow({{QStringLiteral("vid"), vid},
                                {kNid, nid},
                                {QStringLiteral("model"), model},
                                {QStringLiteral("list_price"), 0},
                                {QStringLiteral("cost"), 0},
                                {QStringLiteral("weight"), 0},
                                {QStringLiteral("weight_units"), ShopContract::WeightUnits},
                                {QStringLiteral("length"), 0},
                                {QStringLiteral("width"), 0},
                                {QStringLiteral("height"), 0},
                                {QStringLiteral("length_units"), ShopContract::LengthUnits},
                                {QStringLiteral("pkg_qty"), 1},
                                {QStringLiteral("default_qty"), 1},
                                {QStringLiteral("ordering"), 0},
                                {QStringLiteral("shippable"), 1},
                                {QStringLiteral("sell_price"), price}});
        } else if (Differs(products.value(productRow, QStringLiteral("sell_price")), price)) {
            products.updateRow(productRow, {{QStringLiteral("sell_price"), price}});
        }

        // Stock
        if (mode == Insert)
            table(QStringLiteral("uc_product_stock"))
                .insertRow({{QStringLiteral("sku"), model},
                            {kNid, nid},
                            {QStringLiteral("active"), 1},
                            {QStringLiteral("stock"), 1},
                            {QStringLiteral("threshold"), 1}});

        // Terms of the item's kind
        putField(mode, itemId, nid, vid, QStringLiteral("field_data_taxonomy_catalog"),
                 QStringLiteral("taxonomy_catalog_tid"), false, term, QStringLiteral("Ttaxonomy_catalog"));
        // taxonomy_index is found by nid alone, so one term per node is kept. A missing row ends
        // an Update.
        ShopTableMirror &index = table(QStringLiteral("taxonomy_index"));
        if (mode == Insert) {
            index.insertRow({{kNid, nid},
                             {QStringLiteral("tid"), term},
                             {QStringLiteral("sticky"), 0},
                             {QStringLiteral("created"), ShopContract::TimeValueNow()}});
        } else {
            const int row = index.locate({{kNid, nid}});
            if (row < 0)
                missing(itemId, QStringLiteral("Ttaxonomy_index"), nid);
            if (Differs(index.value(row, QStringLiteral("tid")), term))
                index.updateRow(row, {{QStringLiteral("tid"), term}});
        }

        // changed starts from the author comparison; uploaded images and changed file rows are
        // added to it below.
        changed = writeAuthors(itemId, nid, vid);

        // Each entry names a field_data_field_libri_<name> table, with a _value column and a null
        // _format column.
        struct TextField
        {
            const char *field; // field_libri_<field>
            QString value;
        };
        // Category and publisher are names looked up from their IDs; the other values are read
        // directly from the record.
        const TextField texts[] = {
            {"categoria", lookupName(m_ctx.Arc.TCategorieAux, QStringLiteral("CATEGORIA"))},
            {"condizioni", field("CONDIZIONI").AsString()},
            {"data", field("EDIZIONE").AsString()},
            {"editore", lookupName(m_ctx.Arc.TEditoriAux, QStringLiteral("EDITORE"))},
        };
        // Each text is cut to its column's length before putField compares or writes it.
        auto putText = [&](const char *name, const QString &value) {
            const QString f = QStringLiteral("field_libri_") + QString::fromLatin1(name);
            const QString base = QStringLiteral("field_data_") + f;
            const QString column = f + QStringLiteral("_value");
            putField(mode, itemId, nid, vid, base, column, true, text(base, column, value),
                     QStringLiteral("libri_") + QString::fromLatin1(name));
        };
        for (const TextField &t : texts)
            putText(t.field, t.value);
        // LEM is a number field: it has no format column and is compared as a double.
        putField(mode, itemId, nid, vid, QStringLiteral("field_data_field_libri_lem"),
                 QStringLiteral("field_libri_lem_value"), false, field("LEM").AsFloat(), QStringLiteral("libri_lem"));
        putText("novita", field("NOVITA").AsString());
        putText("isbn", field("ISBN").AsString());
        putText("collana", lookupName(m_ctx.Arc.TCollaneAux, QStringLiteral("COLLANA")));
        putText("numcoll", field("NUMCOLL").AsString());

        // State: a missing row is written, not a failure.
        const QString stateBase = QStringLiteral("field_data_field_libri_flags");
        const QString stateColumn = QStringLiteral("field_libri_flags_value");
        // insertWhenMissing lets an Update whose node has no state row insert one instead of
        // failing.
        putField(mode, itemId, nid, vid, stateBase, stateColumn, true,
                 text(stateBase, stateColumn, StateName(field("STATO").AsInteger())), QStringLiteral("libri_flags"),
                 true);

        // Discount: a new row starts at 0; an existing one takes the pair's discount.
        ShopTableMirror &discounts = table(QStringLiteral("field_data_field_sconto"));
        // Insert, and an Update without a discount row, both write 0. Only an existing row takes
        // the discount of the item's publisher and series: an Update with a row and a pair
        // discount of 10 writes 10.
        const int discountRow = mode == Update ? discounts.locate({{kEntity, nid}}) : -1;
        const double discount = discountRow >= 0 ? itemDiscount() : 0.0;
        putField(mode, itemId, nid, vid, QStringLiteral("field_data_field_sconto"), QStringLiteral("field_sconto_value"),
                 false, discount, QStringLiteral("libri_sconto"), true);
    }

    // Images run in every mode, OnlyCovers included, after the product rows so that nid is known.
    // The returned result is not used here.
    m_images.PublishImages(itemId, nid);
    const QString imageBase = QStringLiteral("field_data_uc_product_image");
    // Image rows changed in the mirror are copied to the revision table, as a fresh copy on
    // Insert.
    if (table(imageBase).hasChanges())
        copyToRevision(imageBase, nid, vid, mode == Insert);

    // A file row's time moves whenever the cover is checked: no change by itself.
    changed = changed || m_images.Uploaded() || m_ctx.Session.HasChanges(QStringLiteral("file_managed"));
    // Only an Update with changes moves the node's changed time and the revision's timestamp and
    // deletes the node's field cache. A new node was already written with current times.
    if (changed && mode == Update) {
        const qint64 now = ShopContract::TimeValueNow();
        table(QStringLiteral("node")).updateRow(nodeRow, {{QStringLiteral("changed"), now}});
        // With OnlyCovers the revision may not have been found; then only the node is touched.
        if (revisionRow >= 0)
            table(QStringLiteral("node_revision")).updateRow(revisionRow, {{QStringLiteral("timestamp"), now}});
        sql.execute(m_ctx.Session.Tables().fieldCacheDelete(nid));
    }

    // The shop commits before the flag is cleared: an item whose rows did not
    // reach the shop stays marked and goes again next time.
    if (sql.inTransaction()) {
        // A failed commit reverts the mirrors before the error goes on to PublishItem, which rolls
        // back and marks the item.
        try {
            sql.commit();
        } catch (...) {
            m_ctx.Session.RevertChanges();
            throw;
        }
        // The mirrored changes are accepted only after a commit that succeeded.
        m_ctx.Session.AcceptChanges();
    }

    const Field &flag = field("MODIFICATO");
    const int current = flag.IsNull() ? 0 : flag.AsInteger();
    // With OnlyCovers the flag keeps its value, so the item's data still goes in a later full run;
    // otherwise it is cleared to 0.
    const int newFlag = m_ctx.Flags.OnlyCovers ? current : 0;
    if (newFlag == 0 && m_ctx.Debug)
        m_ctx.Log(QStringLiteral("%1 - %2").arg(itemId).arg(mode == Insert ? QStringLiteral("inserito")
                                                                           : QStringLiteral("aggiornato")));
    // Written only when the flag is null or different.
    if (flag.IsNull() || current != newFlag)
        setItemModified(newFlag);
}

bool ItemPublisher::DeleteProduct(int itemId)
{
    ShopConnection &sql = m_ctx.Session.Sql();
    try {
        qint64 nid = 0;
        qint64 vid = 0;
        // A product that cannot be found ends the deletion before any transaction begins.
        findProduct(itemId, &nid, &vid);
        // The product's rows go in one transaction, one round trip.
        if (!sql.inTransaction())
            sql.begin();
        // The field and image rows go first, then the node and the product rows, all within the
        // one transaction.
        DeleteProductRows(nid);
        m_images.DeleteProductImageRows(itemId);
        ShopTableMirror &node = table(QStringLiteral("node"));
        // A node that is already gone is not a failure here.
        const int nodeRow = node.locate({{kNid, nid}});
        if (nodeRow >= 0)
            node.deleteRow(nodeRow);
        // Every revision's product row, or the next run finds one without its node.
        ShopTableMirror &products = table(QStringLiteral("uc_products"));
        for (int row : products.locateAll({{kNid, nid}}))
            products.deleteRow(row);
        try {
            sql.commit();
        } catch (...) {
            m_ctx.Session.RevertChanges();
            throw;
        }
        m_ctx.Session.AcceptChanges();
        // The server file is removed only after the shop has committed, so a deletion that fails
        // keeps the cover the shop still points at.
        m_images.RemoveProductImageFile(itemId);
        return true;
    } catch (const std::exception &e) {
        m_ctx.Log(QStringLiteral("%1 - %2").arg(itemId).arg(SyncContext::ErrorText(e)));
        // Rollback and revert happen only while a transaction is still open.
        if (sql.inTransaction()) {
            sql.rollback();
            m_ctx.Session.RevertChanges();
        }
        return false;
    }
}

void ItemPublisher::DeleteProductRows(qint64 nid)
{
    // Every row of the node, of every revision.
    auto deleteAll = [this, nid](const char *base, const QString &column) {
        ShopTableMirror &t = table(QString::fromLatin1(base));
        // Every row matching the key is deleted in the mirror, across all revisions.
        for (int row : t.locateAll({{column, nid}}))
            t.deleteRow(row);
    };
    try {
        ShopConnection &sql = m_ctx.Session.Sql();
        const ShopTables &tables = m_ctx.Session.Tables();
        deleteAll("node_comment_statistics", kNid);
        deleteAll("node_revision", kNid);
        // Authors go by one statement through the connection, the same one writeAuthors uses to
        // remove them.
        sql.execute(AuthorDeleteStatement(tables.prefix(), nid));
        deleteAll("field_data_taxonomy_catalog", kEntity);
        deleteAll("uc_product_stock", kNid);
        deleteAll("taxonomy_index", kNid);
        // The data rows of each listed field table are found by entity_id.
        for (const char *base :
             {"field_data_field_libri_categoria", "field_data_field_libri_condizioni", "field_data_field_libri_data",
              "field_data_field_libri_editore", "field_data_field_libri_lem", "field_data_field_libri_novita",
              "field_data_field_libri_isbn", "field_data_field_libri_collana", "field_data_field_libri_numcoll",
              "field_data_field_libri_flags", "field_data_field_sconto", "field_data_uc_product_image"})
            deleteAll(base, kEntity);
        // Revision rows of every field table the session lists are deleted by statement, whatever
        // their revision.
        for (const QString &base : ShopTables::fieldBaseNames())
            sql.execute(QStringLiteral("DELETE FROM %1 WHERE entity_type = 'node' AND entity_id = %2")
                            .arg(tables.quoted(ShopTables::revisionBase(base)))
                            .arg(nid));
        // The node's cached field values go last.
        sql.execute(tables.fieldCacheDelete(nid));
    } catch (const std::exception &e) {
        // Errors are logged, not thrown, so DeleteProduct goes on to delete the node and product
        // rows and to commit.
        m_ctx.Log(QStringLiteral("(nid: %1) - %2").arg(nid).arg(SyncContext::ErrorText(e)));
    }
}
