/*
 * Reads the next node and file ids from one table-status result and can then raise them above ids
 * already in use. autoIncrement() takes the first row whose Name equals the table name exactly and
 * reads its Auto_increment value.
 */
#include "sync/remote/ShopIds.h"

#include "sync/remote/ShopConnection.h"
#include "sync/remote/ShopError.h"
#include "sync/remote/ShopTables.h"

#include <algorithm>
#include <optional>

namespace {

std::optional<qint64> autoIncrement(const ShopResult &status, const QString &table)
{
    const int name = status.columnIndex(QStringLiteral("Name"));
    const int value = status.columnIndex(QStringLiteral("Auto_increment"));
    if (name < 0 || value < 0)
        return std::nullopt;
    for (const QVariantList &row : status.rows) {
        if (row.value(name).toString() != table)
            continue;
        bool ok = false;
        const qint64 next = row.value(value).toLongLong(&ok);
        // A NULL Auto_increment arrives as an invalid QVariant. It fails the conversion and counts
        // as missing.
        if (!ok)
            return std::nullopt;
        return next;
    }
    return std::nullopt;
}

} // namespace

ShopIds ShopIds::read(ShopConnection &connection, const ShopTables &tables)
{
    return fromStatus(connection.query(tables.statusQuery()), tables);
}

ShopIds ShopIds::fromStatus(const ShopResult &status, const ShopTables &tables)
{
    const auto nid = autoIncrement(status, tables.name(QStringLiteral("node")));
    const auto fid = autoIncrement(status, tables.name(QStringLiteral("file_managed")));
    if (!nid || !fid)
        throw ShopError(QStringLiteral("Errore MySQL: AutoIncrement node"));
    ShopIds ids;
    ids.NextNid = *nid;
    ids.NextFid = *fid;
    return ids;
}

void ShopIds::keepAbove(qint64 highestNid, qint64 highestFid)
{
    // For example, a reported 100 with rows up to 120 gives 121, while a reported 130 stays 130.
    NextNid = std::max(NextNid, highestNid + 1);
    NextFid = std::max(NextFid, highestFid + 1);
}
