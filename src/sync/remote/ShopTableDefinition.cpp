/*
 * Builds a table's definition from the two SHOW results that queries() asks for, and converts
 * values to the kinds its columns take. fromShow() reads each column's declared type, nullability,
 * auto-increment flag and default. It then picks the key columns that identify a row. coerce()
 * brings a value to its column's kind, so that values given as text, integers or doubles compare
 * and quote alike.
 */
#include "sync/remote/ShopTableDefinition.h"

#include "sync/remote/ShopError.h"
#include "sync/remote/ShopResult.h"
#include "sync/remote/SqlLiteral.h"

#include <QMap>

QStringList ShopTableDefinition::queries(const QString &table)
{
    const QString quoted = SqlLiteral::identifier(table);
    return {QStringLiteral("SHOW COLUMNS FROM ") + quoted, QStringLiteral("SHOW KEYS FROM ") + quoted};
}

ShopValue::Kind ShopTableDefinition::kindOfType(const QString &declaredType)
{
    // Matching is by prefix and follows this order. So "int(10) unsigned", "tinyint(1)" and
    // "boolean" are Integer, "decimal(10,2)" is Float and "bit(1)" is Binary. Anything unlisted,
    // such as varchar, datetime or enum, is Text.
    const QString t = declaredType.trimmed().toLower();
    static const char *const integers[] = {"tinyint", "smallint", "mediumint", "bigint", "int", "integer", "year", "bool"};
    for (const char *p : integers)
        if (t.startsWith(QLatin1String(p)))
            return ShopValue::Kind::Integer;
    static const char *const floats[] = {"float", "double", "decimal", "numeric", "real", "dec", "fixed"};
    for (const char *p : floats)
        if (t.startsWith(QLatin1String(p)))
            return ShopValue::Kind::Float;
    static const char *const binaries[] = {"binary", "varbinary", "tinyblob", "blob", "mediumblob", "longblob", "bit"};
    for (const char *p : binaries)
        if (t.startsWith(QLatin1String(p)))
            return ShopValue::Kind::Binary;
    return ShopValue::Kind::Text;
}

ShopTableDefinition ShopTableDefinition::fromShow(const QString &table, const ShopResult &columns,
                                                  const ShopResult &keys)
{
    ShopTableDefinition def;
    def.table = table;
    for (int r = 0; r < columns.rows.size(); ++r) {
        ShopColumn c;
        c.name = columns.value(r, QStringLiteral("Field")).toString();
        c.type = columns.value(r, QStringLiteral("Type")).toString();
        c.kind = kindOfType(c.type);
        c.nullable = columns.value(r, QStringLiteral("Null")).toString() == QLatin1String("YES");
        c.autoIncrement = columns.value(r, QStringLiteral("Extra")).toString().contains(QLatin1String("auto_increment"));
        const QVariant dflt = columns.value(r, QStringLiteral("Default"));
        // A default reported as the text "NULL" counts as none, just like a real NULL. Any other
        // default is parsed by ShopValue::fromText for the column's kind.
        if (dflt.isValid() && !dflt.isNull() && dflt.toString() != QLatin1String("NULL"))
            c.defaultValue = ShopValue::fromText(c.kind, dflt.toString().toUtf8());
        def.columns.append(c);
    }

    // Index name -> columns in key order, and whether it can identify a row.
    QMap<QString, QMap<int, QString>> indexes;
    QMap<QString, bool> usable;
    QStringList order;
    // Each SHOW KEYS row names one column of one index. The inner QMap is keyed by Seq_in_index,
    // so values() returns the columns in key order whatever order the rows came in.
    for (int r = 0; r < keys.rows.size(); ++r) {
        const QString name = keys.value(r, QStringLiteral("Key_name")).toString();
        if (!indexes.contains(name)) {
            order.append(name);
            usable[name] = true;
        }
        indexes[name][keys.value(r, QStringLiteral("Seq_in_index")).toInt()] =
            keys.value(r, QStringLiteral("Column_name")).toString();
        // A single non-unique or nullable column spoils the whole index. For example, a unique key
        // over (a, b) with b nullable cannot serve.
        if (keys.value(r, QStringLiteral("Non_unique")).toInt() != 0
            || keys.value(r, QStringLiteral("Null")).toString() == QLatin1String("YES"))
            usable[name] = false;
    }
    if (indexes.contains(QStringLiteral("PRIMARY"))) {
        def.keyColumns = indexes.value(QStringLiteral("PRIMARY")).values();
    } else {
        // Without PRIMARY, the first usable index in SHOW KEYS order wins. When none is usable,
        // keyColumns stays empty.
        for (const QString &name : order)
            if (usable.value(name)) {
                def.keyColumns = indexes.value(name).values();
                break;
            }
    }
    return def;
}

int ShopTableDefinition::columnIndex(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ShopTableDefinition::coerce(int column, const QVariant &value) const
{
    // Both an invalid and a null QVariant become the invalid QVariant that stands for NULL.
    if (!value.isValid() || value.isNull())
        return {};
    const ShopColumn &c = columns.at(column);
    switch (c.kind) {
    case ShopValue::Kind::Integer: {
        // Whole doubles become integers, so 3.0 gives 3. A fraction such as 2.5 stays a double.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            const double d = value.toDouble();
            if (d == double(qint64(d)))
                return qint64(d);
            return d;
        }
        bool ok = false;
        const qlonglong v = value.toLongLong(&ok);
        if (ok)
            return v;
        // This is reached only when the value does not fit qint64, e.g. the text
        // "18446744073709551615".
        const qulonglong u = value.toULongLong(&ok);
        if (ok)
            return u;
        throw ShopError(QStringLiteral("Valore non numerico per %1.%2: %3").arg(table, c.name, value.toString()));
    }
    case ShopValue::Kind::Float: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            throw ShopError(QStringLiteral("Valore non numerico per %1.%2: %3").arg(table, c.name, value.toString()));
        return d;
    }
    case ShopValue::Kind::Binary:
        if (value.typeId() == QMetaType::QByteArray)
            return value;
        // Any value that is not already a byte array is stored as its UTF-8 text.
        return value.toString().toUtf8();
    case ShopValue::Kind::Text:
        break;
    }
    // In text columns, doubles are written through SqlLiteral::number rather than QVariant's own
    // text form.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return SqlLiteral::number(value.toDouble());
    return value.toString();
}
