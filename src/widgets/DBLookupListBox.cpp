/*
 * Keeps a list widget in step with a bound field and a LookupList of another data set's rows. Link
 * data and state changes and list changes all go to display, which refills the rows only when
 * their texts differ and selects the row whose key matches the field. A change of current row goes
 * to choose, which writes that row's key into the field after starting the edit; m_filling keeps
 * rows the code selects from being taken as choices. Unlike the combo box, the list source, key
 * and list fields are passed straight to the LookupList.
 */
#include "widgets/DBLookupListBox.h"

#include "catalogue/data/DataSource.h"
#include "widgets/FieldDataLink.h"
#include "widgets/LookupList.h"

DBLookupListBox::DBLookupListBox(QWidget *parent)
    : QListWidget(parent), m_link(new FieldDataLink(this)), m_list(new LookupList(this))
{
    connect(m_link, &FieldDataLink::dataChanged, this, &DBLookupListBox::display);
    connect(m_link, &FieldDataLink::stateChanged, this, &DBLookupListBox::display);
    connect(m_list, &LookupList::changed, this, &DBLookupListBox::display);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling)
            choose(row);
    });
}

DataSource *DBLookupListBox::GetDataSource() const
{
    return m_link->dataSource();
}
void DBLookupListBox::SetDataSource(DataSource *source)
{
    m_link->setDataSource(source);
}
QString DBLookupListBox::DataField() const
{
    return m_link->fieldName();
}
void DBLookupListBox::SetDataField(const QString &name)
{
    m_link->setFieldName(name);
}

void DBLookupListBox::SetListSource(DataSource *source)
{
    m_listSource = source;
    m_list->setListDataSet(source ? source->GetDataSet() : nullptr);
}

DataSet *DBLookupListBox::ListDataSet() const
{
    return m_list->listDataSet();
}

void DBLookupListBox::SetKeyField(const QString &name)
{
    m_keyField = name;
    m_list->setKeyField(name);
}

void DBLookupListBox::SetListField(const QString &name)
{
    m_listField = name;
    m_list->setListField(name);
}

void DBLookupListBox::fill()
{
    const auto &items = m_list->items();
    bool same = count() == int(items.size());
    for (int i = 0; same && i < count(); ++i)
        same = item(i)->text() == items[size_t(i)].text;
    if (!same) {
        QListWidget::clear();
        for (const auto &it : items)
            addItem(it.text);
    }
}

void DBLookupListBox::display()
{
    m_filling = true;
    fill();
    m_filling = false;
    const Field *f = m_link->field();
    // With a field, its value is selected; with a field name but no field, nothing is; with no
    // field name at all the last key stays, so the box also works unbound.
    if (f)
        SetKeyValue(f->AsVariant());
    else if (!m_link->fieldName().isEmpty())
        SetKeyValue(QVariant());
    else
        SetKeyValue(m_key);
}

void DBLookupListBox::SetKeyValue(const QVariant &key)
{
    m_key = key;
    m_filling = true;
    setCurrentRow(m_list->indexOfKey(key));
    m_filling = false;
}

void DBLookupListBox::choose(int row)
{
    const auto &items = m_list->items();
    if (row < 0 || size_t(row) >= items.size())
        return;
    const QVariant key = items[size_t(row)].key;
    Field *f = m_link->field();
    // Unbound, a choice only sets the key and emits; bound, a refused edit puts the selection back
    // to the field's value.
    if (f) {
        if (!m_link->edit()) {
            display();
            return;
        }
        f->SetAsVariant(key);
    }
    m_key = key;
    emit keyValueChanged(key);
}
