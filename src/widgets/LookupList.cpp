/*
 * Caches the key and display text of every row of the list data set, read again on first use after
 * a change. A DataSource watches the data set, and any event other than a scroll or a record
 * update invalidates the cache and emits changed. Setting the data set or a field does the same.
 * items() also rebuilds when the data set's Generation differs from the one recorded at the last
 * full rebuild.
 */
#include "widgets/LookupList.h"

#include "catalogue/data/DataSource.h"

LookupList::LookupList(QObject *parent) : QObject(parent), m_source(new DataSource(nullptr, this))
{
    connect(m_source, &DataSource::dataEvent, this, [this](DataEvent event, Field *) {
        // Scrolling and UpdateRecord events leave the cached rows as they are.
        if (event != DataEvent::DataSetScroll && event != DataEvent::UpdateRecord)
            invalidate();
    });
}

LookupList::~LookupList() = default;

DataSet *LookupList::listDataSet() const
{
    return m_source->GetDataSet();
}

void LookupList::setListDataSet(DataSet *ds)
{
    m_source->SetDataSet(ds);
    invalidate();
}

void LookupList::setKeyField(const QString &name)
{
    m_keyField = name;
    invalidate();
}

void LookupList::setListField(const QString &name)
{
    m_listField = name;
    invalidate();
}

void LookupList::invalidate()
{
    m_valid = false;
    emit changed();
}

const std::vector<LookupList::Item> &LookupList::items()
{
    DataSet *ds = listDataSet();
    if (!m_valid || (ds && ds->Generation() != m_generation))
        rebuild();
    return m_items;
}

void LookupList::rebuild()
{
    m_items.clear();
    // Marked valid before the early returns, so an empty list left by them counts as read.
    m_valid = true;
    DataSet *ds = listDataSet();
    if (!ds || !ds->Active() || m_keyField.isEmpty())
        return;
    Field *key = ds->FindField(m_keyField);
    // Without a list field, the key itself is shown as the text.
    Field *text = ds->FindField(m_listField.isEmpty() ? m_keyField : m_listField);
    if (!key || !text)
        return;
    // All rows are fetched first, so the list covers the whole data set rather than only the rows
    // fetched so far; rows are numbered from 1.
    ds->FetchAll();
    const int n = ds->FetchedCount();
    m_items.reserve(size_t(n));
    for (int r = 1; r <= n; ++r)
        ds->WithRecord(r, [&] { m_items.push_back({key->AsVariant(), text->DisplayText()}); });
    m_generation = ds->Generation();
}

bool LookupList::sameKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return false;
    // Keys of different types match by their text, so 5 and "5" are the same key; a null never
    // matches, not even another null.
    return a == b || a.toString() == b.toString();
}

int LookupList::indexOfKey(const QVariant &key)
{
    const auto &list = items();
    for (size_t i = 0; i < list.size(); ++i)
        if (sameKey(list[i].key, key))
            return int(i);
    return -1;
}
