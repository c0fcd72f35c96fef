/*
 * Binds a combo box to a field through a FieldDataLink, whose data and state signals redisplay it.
 * A chosen entry is written straight to the field. Typed text only sets m_modified until
 * UpdateRecord writes it, which the link's updateData signal, Enter and focus loss all trigger.
 * m_displaying marks the box's own updates so they never count as user edits.
 */
#include "widgets/DBComboBox.h"

#include "catalogue/data/CodedFields.h"
#include "catalogue/data/DataSource.h"
#include "widgets/FieldDataLink.h"

#include <QKeyEvent>
#include <QLineEdit>

DBComboBox::DBComboBox(QWidget *parent) : QComboBox(parent), m_link(new FieldDataLink(this))
{
    connect(m_link, &FieldDataLink::dataChanged, this, &DBComboBox::display);
    connect(m_link, &FieldDataLink::stateChanged, this, &DBComboBox::display);
    connect(m_link, &FieldDataLink::updateData, this, &DBComboBox::UpdateRecord);
    connect(this, &QComboBox::activated, this, &DBComboBox::choose);
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (!m_displaying)
            m_modified = true;
    });
    display();
}

DataSource *DBComboBox::GetDataSource() const
{
    return m_link->dataSource();
}
void DBComboBox::SetDataSource(DataSource *source)
{
    m_link->setDataSource(source);
}
QString DBComboBox::DataField() const
{
    return m_link->fieldName();
}
void DBComboBox::SetDataField(const QString &name)
{
    m_link->setFieldName(name);
}
Field *DBComboBox::GetField() const
{
    return m_link->field();
}

void DBComboBox::SetItems(const QStringList &items)
{
    m_items = items;
    display();
}

void DBComboBox::fillItems()
{
    QStringList items = m_items;
    // Own items win; only when none are set does a coded field supply its display texts, and any
    // other field leaves the list empty.
    if (items.isEmpty())
        if (const auto *lf = dynamic_cast<const TListField *>(m_link->field()))
            items = lf->DisplayValues();
    QStringList current;
    for (int i = 0; i < count(); ++i)
        current << itemText(i);
    // Refilling only on a real difference keeps clear() from resetting the current index and edit
    // text on every redisplay.
    if (current != items) {
        clear();
        addItems(items);
    }
}

void DBComboBox::display()
{
    m_displaying = true;
    fillItems();
    const Field *f = m_link->field();
    const QString text = f ? f->Text() : QString();
    // findText gives -1 when the field's text is not among the entries, which leaves no entry
    // selected.
    setCurrentIndex(findText(text, Qt::MatchFixedString));
    if (isEditable())
        setEditText(text);
    setEnabled(m_link->active());
    if (isEditable() && lineEdit())
        lineEdit()->setReadOnly(!m_link->canStartEdit());
    m_modified = false;
    m_displaying = false;
}

void DBComboBox::choose(int index)
{
    Field *f = m_link->field();
    // A missing field or a refused edit redisplays, so the box shows the field's value again
    // rather than the entry picked.
    if (!f || index < 0 || !m_link->edit()) {
        display();
        return;
    }
    f->SetText(itemText(index));
    m_modified = false;
}

void DBComboBox::UpdateRecord()
{
    Field *f = m_link->field();
    if (!m_modified || !isEditable() || !f || !m_link->editing())
        return;
    f->SetText(currentText());
    m_modified = false;
}

void DBComboBox::keyPressEvent(QKeyEvent *e)
{
    const bool changing = !e->text().isEmpty() && e->text()[0].isPrint();
    // A printable key on a box not yet editing asks the link to start; if it refuses, the key is
    // swallowed so the text cannot change.
    if (isEditable() && changing && !m_link->editing() && !m_link->edit()) {
        e->accept();
        return;
    }
    if (isEditable() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        UpdateRecord();
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void DBComboBox::focusOutEvent(QFocusEvent *e)
{
    QComboBox::focusOutEvent(e);
    UpdateRecord();
}

void DBComboBox::wheelEvent(QWheelEvent *e)
{
    // Turning the wheel over a box would change the value behind the user's back.
    e->ignore();
}
