#pragma once
// The shop's tables opened whole as a synchronisation session opens them, and
// the rows one new product's publishing writes, sent as one transaction.
#include "sync/remote/ShopIds.h"
#include "sync/remote/ShopTableMirror.h"
#include "sync/remote/ShopTables.h"

#include <QHash>
#include <QString>

#include <memory>

class ShopConnection;

class ShopItemWriter
{
public:
    ShopItemWriter(ShopConnection &connection, const QString &prefix);

    // Every table of the session in one round trip, then the ids.
    void openTables();
    int rowCount() const;
    // Begin, the product's statements, commit; returns how many statements.
    int publishNewItem(qint64 itemId);

private:
    ShopTableMirror &table(const char *base);

    ShopConnection &m_connection;
    ShopTables m_tables;
    QHash<QString, std::shared_ptr<ShopTableMirror>> m_mirrors;
    ShopIds m_ids;
};
