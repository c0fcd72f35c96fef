#pragma once
// The run's work list vtProduct: a copy of the shop's product table, indexed
// on "nid", with what the run will do to each product in "action".
#include "catalogue/data/MemTable.h"

class ShopTableMirror;

class WorkList
{
public:
    enum Action { None = 0, Update = 1, Insert = 2, Delete = 3 };

    WorkList();

    // Empties the list and copies every row of the product table (action 0).
    void Fill(const ShopTableMirror &products);
    void Clear();
    int Count();

    // Positions on the product with this code; false when there is none.
    bool Locate(const QString &model);
    // Appends a product that is still to be inserted: only its code and action.
    void AppendNew(const QString &model, int action);

    QString Model() const;
    qint64 Nid() const;
    int Action() const;
    void SetAction(int action);

    MemTable &Table() { return vtProduct; }

private:
    MemTable vtProduct;
};
