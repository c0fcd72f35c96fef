#pragma once
// The outcome of one statement: its rows and column names, or the rows it
// changed. NULL is an invalid QVariant; integers come as qint64 (quint64 above
// its range), FLOAT/DOUBLE/DECIMAL as double, text as QString, binary as
// QByteArray, dates and times as their text.
#include <QList>
#include <QStringList>
#include <QVariant>

class ShopResult
{
public:
    QStringList columns;
    QList<QVariantList> rows;
    qint64 affectedRows = -1;
    quint64 insertId = 0;

    bool hasRows() const { return !columns.isEmpty(); }
    // Column position by name, ignoring case as MySQL does; -1 when absent.
    int columnIndex(const QString &name) const;
    // The value of a row by column name; throws ShopError for an unknown column.
    QVariant value(int row, const QString &column) const;
};
