/*
 * Binds a plain text edit to a field through FieldDataLink. display copies the field's text in
 * under m_displaying so the textChanged handler does not mark it modified, while user edits set
 * m_modified. Keys and drops that change the text first start the edit, and a refused edit
 * swallows them. UpdateRecord writes the text back only when modified and editing, and runs on the
 * link's updateData and when focus leaves.
 */
#include "widgets/DBMemo.h"

#include "catalogue/data/DataSource.h"
#include "widgets/FieldDataLink.h"

#include <QKeyEvent>

DBMemo::DBMemo(QWidget *parent) : QPlainTextEdit(parent), m_link(new FieldDataLink(this))
{
    connect(m_link, &FieldDataLink::dataChanged, this, &DBMemo::display);
    // A state change, such as the edit a keystroke starts, only updates read-only; calling display
    // here would clear the modified flag.
    connect(m_link, &FieldDataLink::stateChanged, this, [this] { setReadOnly(!m_link->canStartEdit()); });
    connect(m_link, &FieldDataLink::updateData, this, &DBMemo::UpdateRecord);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_displaying)
            m_modified = true;
    });
    display();
}

DataSource *DBMemo::GetDataSource() const
{
    return m_link->dataSource();
}
void DBMemo::SetDataSource(DataSource *source)
{
    m_link->setDataSource(source);
}
QString DBMemo::DataField() const
{
    return m_link->fieldName();
}
void DBMemo::SetDataField(const QString &name)
{
    m_link->setFieldName(name);
}
Field *DBMemo::GetField() const
{
    return m_link->field();
}

void DBMemo::display()
{
    setReadOnly(!m_link->canStartEdit());
    m_displaying = true;
    const Field *f = m_link->field();
    // A memo shows the value itself, not the "(MEMO)" a grid shows.
    // The same text again would move the cursor the user is typing at.
    const QString text = f ? f->AsString() : QString();
    if (toPlainText() != text)
        setPlainText(text);
    m_modified = false;
    m_displaying = false;
}

bool DBMemo::startEdit()
{
    if (m_link->editing())
        return true;
    return m_link->edit();
}

void DBMemo::UpdateRecord()
{
    Field *f = m_link->field();
    if (!m_modified || !f || !m_link->editing())
        return;
    f->SetAsString(toPlainText());
    m_modified = false;
}

void DBMemo::keyPressEvent(QKeyEvent *e)
{
    // Esc with pending changes reloads the field's value, dropping the typed text.
    if (e->key() == Qt::Key_Escape && m_modified) {
        display();
        e->accept();
        return;
    }
    const bool changing = e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) ||
                          e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Return ||
                          e->key() == Qt::Key_Enter || (!e->text().isEmpty() && e->text()[0].isPrint());
    // A text-changing key starts the edit first; when that is refused the key is eaten so the text
    // stays equal to the field. In a read-only box the key goes on to the base class.
    if (changing && !isReadOnly() && !startEdit()) {
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

// Pastes and drops reach the document through here rather than keyPressEvent, so they start the
// edit too.
void DBMemo::insertFromMimeData(const QMimeData *source)
{
    if (startEdit())
        QPlainTextEdit::insertFromMimeData(source);
}

void DBMemo::focusOutEvent(QFocusEvent *e)
{
    // The base handler runs first, then the text is written to the field.
    QPlainTextEdit::focusOutEvent(e);
    UpdateRecord();
}
