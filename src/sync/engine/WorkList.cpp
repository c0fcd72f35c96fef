/*
 * Keeps the run's in-memory product work list. Fill builds vtProduct's fields from the shop
 * table's columns the first time it runs, then copies one row per product code into it. Locate
 * then positions the current record, and Model, Nid, Action and SetAction read or change that
 * record. AppendNew adds code-only rows for products still to be inserted. The field accessors
 * always act on whichever record the last Locate, Append, Post or First left current.
 */
#include "sync/engine/WorkList.h"

#include "sync/remote/ShopTableMirror.h"

#include <QSet>

WorkList::WorkList()
{
    vtProduct.SetName(QStringLiteral("vtProduct"));
}

void WorkList::Fill(const ShopTableMirror &products)
{
    // Fields are defined only while the table is inactive, so later calls reuse the first layout.
    // Integer columns become LargeInt, float columns Float, and every other column a 255-character
    // string.
    if (!vtProduct.Active()) {
        for (const ShopColumn &c : products.definition().columns) {
            FieldType type = FieldType::String;
            int size = 255;
            if (c.kind == ShopValue::Kind::Integer) {
                type = FieldType::LargeInt;
                size = 0;
            } else if (c.kind == ShopValue::Kind::Float) {
                type = FieldType::Float;
                size = 0;
            }
            vtProduct.AddField(c.name, type, size);
        }
        vtProduct.AddField(QStringLiteral("action"), FieldType::Integer);
        vtProduct.CreateDataSet();
    }
    // Ordered once at the end rather than at every appended row.
    vtProduct.SetIndexFieldNames(QString());
    vtProduct.EmptyTable();
    // A product saved in several revisions has a row for each: it is one product.
    QSet<QString> models;
    // Rows are taken in rowHandles order, so for a repeated code the first row seen is the one
    // kept.
    for (int row : products.rowHandles()) {
        const QVariantMap values = products.row(row);
        const QString model = values.value(QStringLiteral("model")).toString();
        if (models.contains(model))
            continue;
        models.insert(model);
        vtProduct.Append();
        // Columns with no matching field are skipped, because FindField returns null for them.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (Field *f = vtProduct.FindField(it.key()))
                f->SetValue(it.value());
        vtProduct.FieldByName(QStringLiteral("action")).SetAsInteger(None);
        vtProduct.Post();
    }
    // The "nid" index is restored only once all rows are appended, and First leaves the first
    // product current.
    vtProduct.SetIndexFieldNames(QStringLiteral("nid"));
    vtProduct.First();
}

void WorkList::Clear()
{
    // Clear, Count and Locate all accept a list that was never filled: Clear does nothing, Count
    // returns 0 and Locate returns false.
    if (vtProduct.Active())
        vtProduct.EmptyTable();
}

int WorkList::Count()
{
    return vtProduct.Active() ? vtProduct.RecordCount() : 0;
}

bool WorkList::Locate(const QString &model)
{
    return vtProduct.Active() && vtProduct.Locate(QStringLiteral("model"), model);
}

void WorkList::AppendNew(const QString &model, int action)
{
    // Every field except model and action stays unset, nid included.
    vtProduct.Append();
    vtProduct.FieldByName(QStringLiteral("model")).SetAsString(model);
    vtProduct.FieldByName(QStringLiteral("action")).SetAsInteger(action);
    vtProduct.Post();
}

QString WorkList::Model() const
{
    return vtProduct.FieldByName(QStringLiteral("model")).AsString();
}

qint64 WorkList::Nid() const
{
    return vtProduct.FieldByName(QStringLiteral("nid")).AsLargeInt();
}

int WorkList::Action() const
{
    return vtProduct.FieldByName(QStringLiteral("action")).AsInteger();
}

void WorkList::SetAction(int action)
{
    // SetAction edits whichever record is current at the time of the call.
    vtProduct.Edit();
    vtProduct.FieldByName(QStringLiteral("action")).SetAsInteger(action);
    vtProduct.Post();
}
