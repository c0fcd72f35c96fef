#pragma once
// Rows held in memory only: fields declared by code, rows appended, edited
// and deleted in place, a batch copy from another data set, and an index
// field that keeps the rows ordered for browsing (Locate on one field uses a
// hash index once the rows are cached, as in every data set).
#include "catalogue/data/DataSet.h"

class MemTable : public DataSet
{
public:
    MemTable() = default;

    using DataSet::AddField;
    // Declares a data field (before opening).
    Field &AddField(const QString &name, FieldType type, int size = 0);
    // Opens the table with its declared fields and no rows.
    void CreateDataSet() { Open(); }
    // Removes every row.
    void EmptyTable();
    // Orders the rows by this field; empty keeps them in insertion order.
    QString IndexFieldNames() const { return m_indexField; }
    void SetIndexFieldNames(const QString &name);
    // Appends every row of SOURCE (all fetched) by field name; with
    // COPYSTRUCTURE and no fields declared, declares SOURCE's data fields first.
    void CopyFrom(DataSet &source, bool copyStructure = true);

protected:
    void openCursor() override;
    void refreshRows() override {}

private:
    QString m_indexField;
};
