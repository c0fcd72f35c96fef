#pragma once
// The node and file ids a session hands out, read once from the shop's table
// status (the next auto-increment values of node and file_managed) and kept
// above the ids the shop's rows already use: MySQL 8 may report an
// auto-increment value cached long ago.
#include <QtGlobal>

class ShopConnection;
class ShopResult;
class ShopTables;

class ShopIds
{
public:
    qint64 NextNid = 0;
    qint64 NextFid = 0;

    // Runs the status query. Throws ShopError "Errore MySQL: AutoIncrement node"
    // when the node or the file_managed row (or its value) is missing.
    static ShopIds read(ShopConnection &connection, const ShopTables &tables);
    static ShopIds fromStatus(const ShopResult &status, const ShopTables &tables);

    // Hands out nothing at or below these ids.
    void keepAbove(qint64 highestNid, qint64 highestFid);

    qint64 takeNid() { return NextNid++; }
    qint64 takeFid() { return NextFid++; }
};
