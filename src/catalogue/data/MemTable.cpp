/*
 * Implements the in-memory table. Opening builds the row layout from the fields declared by code,
 * and EmptyTable drops the cached rows. CopyFrom fetches every row of another data set, packs each
 * one into this table's layout by field name, and then re-sorts by the index field.
 */
#include "catalogue/data/MemTable.h"

Field &MemTable::AddField(const QString &name, FieldType type, int size)
{
    return DataSet::AddField(std::make_unique<Field>(name, type, size));
}

void MemTable::openCursor()
{
    std::vector<ColumnDef> defs;
    for (Field *f : declaredDataFields()) {
        ColumnDef d;
        d.name = f->FieldName();
        d.type = f->DataType();
        d.size = f->Size();
        defs.push_back(d);
    }
    defineColumns(defs);
    // There is no cursor to fetch from, so the table counts as fully fetched from the moment it
    // opens.
    m_fetchedAll = true;
}

void MemTable::EmptyTable()
{
    checkActive();
    // A pending edit or insert is cancelled first, and its changes are discarded along with the
    // rows.
    if (State() == DataSetState::Edit || State() == DataSetState::Insert)
        Cancel();
    dropCache();
    m_fetchedAll = true;
    First();
    notify(DataEvent::DataSetChange);
}

void MemTable::SetIndexFieldNames(const QString &name)
{
    m_indexField = name;
    if (Active())
        SortBy(name);
}

void MemTable::CopyFrom(DataSet &source, bool copyStructure)
{
    if (!Active()) {
        // Structure is copied only when nothing is declared yet, and fields of SOURCE that are not
        // data fields are skipped.
        if (copyStructure && declaredDataFields().empty())
            for (Field *f : source.Fields()) {
                if (f->Kind() != FieldKind::Data)
                    continue;
                Field &n = AddField(f->FieldName(), f->DataType(), f->Size());
                n.SetDisplayLabel(f->DisplayLabel());
            }
        Open();
    }
    CheckBrowseMode();
    if (source.Active()) {
        source.FetchAll();
        std::vector<Field *> from;
        for (Field *f : Fields())
            from.push_back(f->Kind() == FieldKind::Data ? source.FindField(f->FieldName()) : nullptr);
        const int n = source.FetchedCount();
        for (int r = 1; r <= n; ++r) {
            std::vector<QVariant> values(size_t(layout().count()));
            source.WithRecord(r, [&] {
                // COL counts only data fields, so it matches the layout's columns; a data field
                // with no match in SOURCE stays null in the packed row.
                size_t col = 0;
                for (size_t i = 0; i < from.size(); ++i) {
                    if (Fields()[i]->Kind() != FieldKind::Data)
                        continue;
                    if (from[i])
                        values[col] = from[i]->Field::AsVariant();
                    ++col;
                }
            });
            appendRow(layout().pack(values));
        }
    }
    if (!m_indexField.isEmpty())
        SortBy(m_indexField);
    notify(DataEvent::DataSetChange);
    First();
}
