#pragma once
// A whole catalogue table: SELECT * with an optional order and server-side
// filter; rows written back by primary key, or, for tables without one, by
// all their original non-BLOB values one row at a time.
#include "catalogue/data/SqlDataSet.h"

#include <QSet>
#include <QStringList>

class SqlTable : public SqlDataSet
{
public:
    explicit SqlTable(fb::Transaction *transaction = nullptr, const QString &tableName = QString());

    QString TableName() const { return m_table; }
    void SetTableName(const QString &name);
    // ORDER BY list ("NOME", "ID DESC"); re-opens when changed while open.
    QString OrderFields() const { return m_order; }
    void SetOrderFields(const QString &order);
    // The key, ';'-separated: the primary key read from the database unless set here.
    QString KeyFields() const { return m_keys.join(QLatin1Char(';')); }
    void SetKeyFields(const QString &names);
    // Generator whose next value becomes the key of an inserted row with a null key.
    QString KeyGenerator() const { return m_generator; }
    void SetKeyGenerator(const QString &name);
    // Re-read inserted and updated rows from the database.
    bool RefreshAfterWrite() const { return m_refreshAfterWrite; }
    void SetRefreshAfterWrite(bool v) { m_refreshAfterWrite = v; }

    QString FinalSQL() const override;

protected:
    void openCursor() override;
    void prepareWrite() override;
    void insertRow(const std::vector<QVariant> &values, const std::vector<bool> &assigned, QByteArray &row) override;
    void updateRow(const QByteArray &oldRow, const std::vector<QVariant> &values, const std::vector<bool> &changed,
                   QByteArray &row) override;
    void deleteRow(const QByteArray &oldRow) override;
    QStringList keyFieldNames() const override { return m_keys; }
    bool requiredFromMetadata() const override { return true; }
    bool skipFetchedRow(const std::vector<QVariant> &values) const override;
    void refreshRows() override;
    int findRowFast(const std::vector<Field *> &fields, const QVariantList &values, unsigned options) override;

private:
    QStringList readPrimaryKey();
    std::vector<int> keyColumns() const;
    // WHERE text and its values that find the row OLDVALUES (by key, else by every non-BLOB column).
    QString rowCondition(const std::vector<QVariant> &oldValues, QVariantList &params) const;
    bool reread(const QVariantList &key, QByteArray &row);
    // The row of KEY under the filter, read by its key; false when there is none.
    bool readByKey(const QVariant &key, QByteArray &row);
    QString keyText(const std::vector<QVariant> &values) const;

    QString m_table;
    QString m_order;
    QStringList m_keys;
    bool m_keysGiven = false;
    QString m_generator;
    bool m_refreshAfterWrite = false;
    QSet<QString> m_insertedKeys; // rows this cursor may still deliver a second time
};
