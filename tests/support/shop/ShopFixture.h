#pragma once
// Stands in for a real shop: the tables the program touches, as the shop's
// installer creates them, under a prefix, and the catalogue terms 1 to 8.
#include <QString>

class ShopConnection;

class ShopFixture
{
public:
    static void createTables(ShopConnection &connection, const QString &prefix);
    static QString script(const QString &prefix);
};
