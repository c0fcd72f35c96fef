#pragma once
// Fills a shop made by ShopFixture with products as the program publishes
// them: for each one its node, revision, comment statistics, product, stock,
// terms, authors, text and number fields and one cover image. Rows go in as
// multi-row INSERTs of a few thousand rows each.
#include <QString>

class ShopConnection;

class ShopFiller
{
public:
    // Product I of 1..COUNT gets node and file id FIRSTID+I and item id
    // FIRSTID+I: the shop as publishing items FIRSTID+1.. would leave it.
    static void fill(ShopConnection &connection, const QString &prefix, int count, int firstId = 0);
};
