#pragma once
// What the shop's server says about one table: its columns with their kinds
// and defaults, and the columns that identify a row.
#include "sync/remote/ShopValue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class ShopResult;

struct ShopColumn
{
    QString name;
    QString type; // as declared, e.g. "int(10) unsigned"
    ShopValue::Kind kind = ShopValue::Kind::Text;
    bool nullable = true;
    bool autoIncrement = false;
    QVariant defaultValue; // invalid when the column has none (or NULL)
};

class ShopTableDefinition
{
public:
    QString table;
    QList<ShopColumn> columns;
    // The primary key, else a unique key over NOT NULL columns; empty when the
    // table has neither (taxonomy_index), and rows are then told apart by all
    // their values.
    QStringList keyColumns;

    // The statements whose results fromShow() reads.
    static QStringList queries(const QString &table);
    // From "SHOW COLUMNS FROM t" and "SHOW KEYS FROM t".
    static ShopTableDefinition fromShow(const QString &table, const ShopResult &columns, const ShopResult &keys);

    int columnIndex(const QString &name) const;
    bool hasKey() const { return !keyColumns.isEmpty(); }
    // VALUE converted to the column's kind (a number for numeric columns,
    // text for text columns); null stays null.
    QVariant coerce(int column, const QVariant &value) const;

    static ShopValue::Kind kindOfType(const QString &declaredType);
};
