#pragma once
// A shop table held whole in memory for a session. Rows are found here by
// column values; every change is written to the server through the connection
// (queued into the open transaction when there is one) and applied here.
// Changes are identified by the table's key as it stood before the change, or
// by all the row's previous values for a table without key (taxonomy_index).
//
// With a transaction: after commit() call acceptChanges(), after a failed
// commit or rollback() call revertChanges(), so that the mirror matches the
// server again.
#include "sync/remote/ShopTableDefinition.h"

#include <QHash>
#include <QList>
#include <QVariantMap>

class ShopConnection;

class ShopTableMirror
{
public:
    explicit ShopTableMirror(const QString &tableName);

    const QString &tableName() const { return m_tableName; }
    // Reads the definition and all rows (one round trip).
    void open(ShopConnection &connection);
    // Opens several tables in one round trip.
    static void openAll(ShopConnection &connection, const QList<ShopTableMirror *> &tables);
    void close();
    bool isOpen() const { return m_connection != nullptr; }

    const ShopTableDefinition &definition() const { return m_definition; }
    // Rows are addressed by a handle that stays valid for the session;
    // deleted rows are skipped by locate() and rowHandles().
    QList<int> rowHandles() const;
    int rowCount() const { return m_liveCount; }
    QVariant value(int row, const QString &column) const;
    QVariantMap row(int row) const;

    // First row (in server order) whose columns equal VALUES, or -1. Values are
    // compared after conversion to the column's kind; text exactly.
    int locate(const QVariantMap &values) const;
    QList<int> locateAll(const QVariantMap &values) const;
    // The highest integer in COLUMN over the live rows; 0 when there is none.
    qint64 highest(const QString &column) const;

    // Columns not given take their declared defaults. Returns the new row.
    int insertRow(const QVariantMap &values);
    // Writes only the columns whose value differs; false when none does.
    bool updateRow(int row, const QVariantMap &values);
    void deleteRow(int row);

    void acceptChanges() { m_undo.clear(); }
    void revertChanges();
    bool hasChanges() const { return !m_undo.isEmpty(); }

    // The statements insertRow/updateRow/deleteRow send, for a row as it is now.
    QString insertStatement(const QVariantMap &values) const;
    QString whereClause(int row) const;

private:
    struct Undo
    {
        enum Kind { Inserted, Updated, Deleted } kind;
        int row;
        QVariantList before;
    };
    using Index = QMultiHash<QString, int>;

    void load(const ShopTableDefinition &definition, const class ShopResult &rows);
    void write(const QString &statement);
    void record(Undo::Kind kind, int row, const QVariantList &before);
    QVariantList coerced(const QVariantMap &values, QList<int> *columns) const;
    int column(const QString &name) const;
    QString indexKey(const QList<int> &columns, const QVariantList &values) const;
    Index &index(const QList<int> &columns) const;
    void unindex(int row);
    void reindex(int row);

    QString m_tableName;
    ShopConnection *m_connection = nullptr;
    ShopTableDefinition m_definition;
    QList<QVariantList> m_rows;
    QList<bool> m_alive;
    int m_liveCount = 0;
    QList<Undo> m_undo;
    // Lazily built lookups, one per set of searched columns, kept up to date.
    mutable QHash<QString, Index> m_indexes;
    mutable QHash<QString, QList<int>> m_indexColumns;
};
