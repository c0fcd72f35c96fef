/*
 * Looks up values by column name in one statement's result.
 */
#include "sync/remote/ShopResult.h"

#include "sync/remote/ShopError.h"

int ShopResult::columnIndex(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ShopResult::value(int row, const QString &column) const
{
    const int col = columnIndex(column);
    if (col < 0)
        throw ShopError(QStringLiteral("Colonna sconosciuta: %1").arg(column));
    // A row shorter than the column list yields an invalid QVariant, which reads as NULL.
    return rows.at(row).value(col);
}
