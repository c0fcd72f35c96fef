/*
 * Keeps a check box in step with a field through a FieldDataLink. Every data or state signal from
 * the link redraws the box from the field. A click asks the link to start editing, then writes the
 * toggled value and redraws from the field.
 */
#include "widgets/DBCheckBox.h"

#include "catalogue/data/DataSource.h"
#include "widgets/FieldDataLink.h"

DBCheckBox::DBCheckBox(QWidget *parent) : QCheckBox(parent), m_link(new FieldDataLink(this))
{
    connect(m_link, &FieldDataLink::dataChanged, this, &DBCheckBox::display);
    connect(m_link, &FieldDataLink::stateChanged, this, &DBCheckBox::display);
    display();
}

DataSource *DBCheckBox::GetDataSource() const
{
    return m_link->dataSource();
}
void DBCheckBox::SetDataSource(DataSource *source)
{
    m_link->setDataSource(source);
}
QString DBCheckBox::DataField() const
{
    return m_link->fieldName();
}
void DBCheckBox::SetDataField(const QString &name)
{
    m_link->setFieldName(name);
}
Field *DBCheckBox::GetField() const
{
    return m_link->field();
}

void DBCheckBox::display()
{
    const Field *f = m_link->field();
    setChecked(f && !f->IsNull() && f->AsBoolean());
    setEnabled(m_link->active());
}

void DBCheckBox::nextCheckState()
{
    Field *f = m_link->field();
    // Returning without calling the base class leaves the check state untouched when there is no
    // field or editing cannot start, so a refused click changes nothing.
    if (!f || !m_link->edit())
        return;
    f->SetAsBoolean(!isChecked());
    display();
}
