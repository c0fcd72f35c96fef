#pragma once
// Publishing one catalogue item as one shop product (node, revision, product,
// stock, terms, authors, single-value fields, state, discount, images) in one
// shop transaction, and deleting a product with its rows.
#include <QString>
#include <QStringList>
#include <QVariant>

class ImagePublisher;
class ShopTableMirror;
class SyncContext;

class ItemPublisher
{
public:
    enum Mode { Update = 1, Insert = 2 };

    ItemPublisher(SyncContext &context, ImagePublisher &images);

    // The data module's TLibri stands on the item. Never throws: a failure is
    // logged, rolled back and leaves the item marked as changed; false then.
    bool PublishItem(int itemId, int mode);
    // True when the shop committed the deletion.
    bool DeleteProduct(int itemId);
    void DeleteProductRows(qint64 nid);

    // "Tutti" first, then the states by code, then "Da vendere + Prenotato".
    static const QStringList &StateNames();
    // The name of a state code; throws for a code the list cannot name.
    static QString StateName(int state);
    // NAME " (" abbreviation ")", or NAME alone when the role has no
    // abbreviation; throws for a role beyond the list.
    static QString AuthorText(const QString &name, int roleCode, const QStringList &shortNames);
    // Whether a stored value differs from the one to write: text exactly,
    // numbers by value, NULL read as empty text or 0.
    static bool Differs(const QVariant &stored, const QVariant &wanted);
    // "DELETE FROM <p>field_data_field_libri_autore WHERE <p>field_data_field_libri_autore.entity_id = NID"
    static QString AuthorDeleteStatement(const QString &prefix, qint64 nid);

private:
    void publish(int itemId, int mode);
    // The product row of the item's current revision, its node id and that
    // revision's id (the node's vid); logs and aborts when missing.
    int findProduct(int itemId, qint64 *nid, qint64 *vid);
    int findNode(int itemId, qint64 nid);
    [[noreturn]] void missing(int itemId, const QString &what, qint64 nid);
    // True when a row was written.
    bool putField(int mode, int itemId, qint64 nid, qint64 vid, const QString &base, const QString &valueColumn,
                  bool hasFormat, const QVariant &value, const QString &missingName, bool insertWhenMissing = false);
    // True when the authors differ from the shop's.
    bool writeAuthors(int itemId, qint64 nid, qint64 vid);
    // Queues the copy of a field's current rows as revision VID's rows;
    // FRESH: the node is new, so the revision has no rows to replace.
    void copyToRevision(const QString &base, qint64 nid, qint64 vid, bool fresh = false);
    double itemDiscount();
    QString text(const QString &base, const QString &column, const QString &value) const;
    QString lookupName(class DataSet &names, const QString &keyField) const;
    void setItemModified(int value);
    ShopTableMirror &table(const QString &base) const;

    SyncContext &m_ctx;
    ImagePublisher &m_images;
};
