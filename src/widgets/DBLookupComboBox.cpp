/*
 * Keeps a combo box in step with a bound field through FieldDataLink and fills it from a
 * LookupList of another data set's rows. Link data and state changes, and changes of the list, all
 * end in display, which refills the items only when their texts differ and then selects the row of
 * the target field's key. A user's activation goes to choose, which starts the edit and writes the
 * chosen row's key into the target field. For a lookup field the list, key and text come from the
 * field's definition; otherwise they come from the list source and the KeyField and ListField set
 * on the box.
 */
#include "widgets/DBLookupComboBox.h"

#include "catalogue/data/DataSource.h"
#include "widgets/FieldDataLink.h"
#include "widgets/LookupList.h"

#include <QMouseEvent>

DBLookupComboBox::DBLookupComboBox(QWidget *parent)
    : QComboBox(parent), m_link(new FieldDataLink(this)), m_list(new LookupList(this))
{
    connect(m_link, &FieldDataLink::dataChanged, this, &DBLookupComboBox::display);
    // A state change can open the data set and make the field, and its kind, known, so the list is
    // rebound before the value is shown.
    connect(m_link, &FieldDataLink::stateChanged, this, [this] {
        bindList();
        display();
    });
    connect(m_list, &LookupList::changed, this, &DBLookupComboBox::display);
    connect(this, &QComboBox::activated, this, &DBLookupComboBox::choose);
    // Brings the box in line with the link at once, before any signal arrives.
    display();
}

DataSource *DBLookupComboBox::GetDataSource() const
{
    return m_link->dataSource();
}
void DBLookupComboBox::SetDataSource(DataSource *source)
{
    m_link->setDataSource(source);
}
QString DBLookupComboBox::DataField() const
{
    return m_link->fieldName();
}
Field *DBLookupComboBox::GetField() const
{
    return m_link->field();
}
QString DBLookupComboBox::KeyField() const
{
    return m_keyField;
}
QString DBLookupComboBox::ListField() const
{
    return m_listField;
}

void DBLookupComboBox::SetDataField(const QString &name)
{
    m_link->setFieldName(name);
    // The new field may be a lookup field, which changes where the list comes from.
    bindList();
}

void DBLookupComboBox::SetListSource(DataSource *source)
{
    m_listSource = source;
    bindList();
}

void DBLookupComboBox::SetKeyField(const QString &name)
{
    m_keyField = name;
    bindList();
}

void DBLookupComboBox::SetListField(const QString &name)
{
    m_listField = name;
    bindList();
}

void DBLookupComboBox::bindList()
{
    const Field *f = m_link->field();
    // A lookup field's own definition wins over the list source, key field and list field set on
    // the box.
    if (f && f->Kind() == FieldKind::Lookup) {
        m_list->setListDataSet(f->LookupDataSet());
        m_list->setKeyField(f->LookupKeyFields());
        m_list->setListField(f->LookupResultField());
    } else {
        m_list->setListDataSet(m_listSource ? m_listSource->GetDataSet() : nullptr);
        m_list->setKeyField(m_keyField);
        m_list->setListField(m_listField);
    }
}

Field *DBLookupComboBox::KeyTargetField() const
{
    Field *f = m_link->field();
    // A lookup field is computed; the choice is stored in the owner's field named by KeyFields,
    // the one the lookup reads its key from.
    if (f && f->Kind() == FieldKind::Lookup && f->Owner())
        return f->Owner()->FindField(f->KeyFields());
    return f;
}

void DBLookupComboBox::fill()
{
    m_filling = true;
    const auto &items = m_list->items();
    // Texts are compared item by item so an unchanged list is not cleared and rebuilt, which would
    // reset the current index.
    bool same = count() == int(items.size());
    for (int i = 0; same && i < count(); ++i)
        same = itemText(i) == items[size_t(i)].text;
    if (!same) {
        QComboBox::clear();
        for (const auto &item : items)
            addItem(item.text);
    }
    m_filling = false;
}

void DBLookupComboBox::display()
{
    fill();
    const Field *target = KeyTargetField();
    SetKeyValue(target ? target->AsVariant() : QVariant());
    setEnabled(m_link->active());
}

void DBLookupComboBox::SetKeyValue(const QVariant &key)
{
    m_key = key;
    m_filling = true;
    setCurrentIndex(m_list->indexOfKey(key));
    m_filling = false;
}

void DBLookupComboBox::choose(int index)
{
    const auto &items = m_list->items();
    Field *target = KeyTargetField();
    // An out-of-range index, no target field or a refused edit puts the box back to the field's
    // value, so it does not show a choice that was not stored.
    if (index < 0 || size_t(index) >= items.size() || !target || !m_link->edit()) {
        display();
        return;
    }
    const QVariant key = items[size_t(index)].key;
    target->SetAsVariant(key);
    m_key = key;
    emit keyValueChanged(key);
}

void DBLookupComboBox::clearValue()
{
    Field *target = KeyTargetField();
    if (target && m_link->edit())
        target->Clear();
    SetKeyValue(QVariant());
    emit keyValueChanged(QVariant());
}

void DBLookupComboBox::mousePressEvent(QMouseEvent *e)
{
    // A right click does not open the popup; the owner gets clearRequested and decides.
    if (e->button() == Qt::RightButton) {
        emit clearRequested();
        e->accept();
        return;
    }
    QComboBox::mousePressEvent(e);
}

void DBLookupComboBox::wheelEvent(QWheelEvent *e)
{
    // The wheel must not pick another row behind the user's back.
    e->ignore();
}
