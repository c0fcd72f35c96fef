/*
 * Binds a rich text edit to a BLOB field through FieldDataLink. display loads the field's bytes
 * only when they differ from m_shown or a change is being abandoned; load parses them with
 * RtfReader and puts them in under m_displaying so the contents signal is ignored. Every other
 * document change goes to onContentsChanged, which starts the edit or, when that is refused,
 * reloads m_shown to undo it. UpdateRecord converts the document with RtfWriter and writes it when
 * modified and editing, on the link's updateData and on focus-out.
 */
#include "widgets/DBRichEdit.h"

#include "catalogue/data/DataSource.h"
#include "widgets/FieldDataLink.h"
#include "widgets/rtf/RtfReader.h"
#include "widgets/rtf/RtfWriter.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocumentFragment>

DBRichEdit::DBRichEdit(QWidget *parent) : QTextEdit(parent), m_link(new FieldDataLink(this))
{
    setAcceptRichText(true);
    connect(m_link, &FieldDataLink::dataChanged, this, &DBRichEdit::display);
    connect(m_link, &FieldDataLink::stateChanged, this, [this] { setReadOnly(!m_link->canStartEdit()); });
    connect(m_link, &FieldDataLink::updateData, this, &DBRichEdit::UpdateRecord);
    connect(document(), &QTextDocument::contentsChanged, this, &DBRichEdit::onContentsChanged);
    display();
}

DataSource *DBRichEdit::GetDataSource() const
{
    return m_link->dataSource();
}
void DBRichEdit::SetDataSource(DataSource *source)
{
    m_link->setDataSource(source);
}
QString DBRichEdit::DataField() const
{
    return m_link->fieldName();
}
void DBRichEdit::SetDataField(const QString &name)
{
    m_link->setFieldName(name);
}
Field *DBRichEdit::GetField() const
{
    return m_link->field();
}

void DBRichEdit::display()
{
    setReadOnly(!m_link->canStartEdit());
    const Field *f = m_link->field();
    // A null field loads as empty bytes, the same as an empty value.
    const QByteArray value = f && !f->IsNull() ? f->AsBytes() : QByteArray();
    // Reloading moves the caret and drops the selection: only a new value, or
    // an abandoned change, is loaded again (starting an edit changes neither).
    if (value == m_shown && !m_modified)
        return;
    load(value);
}

void DBRichEdit::load(const QByteArray &value)
{
    m_displaying = true;
    // Read aside and put in through a cursor: a document rebuilt in place
    // while the box is on screen is left unlaid-out and shows blank.
    QTextDocument read;
    if (!value.isEmpty())
        RtfReader::read(value, read);
    // Undo is off during the load so the user cannot undo back into the previous value; the
    // earlier setting is restored afterwards.
    const bool undo = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.removeSelectedText();
    // Resetting block and character formats keeps the old text's formatting from carrying over
    // into the new, or an empty, document.
    all.setBlockFormat(QTextBlockFormat());
    all.setBlockCharFormat(QTextCharFormat());
    if (!value.isEmpty())
        all.insertFragment(QTextDocumentFragment(&read));
    document()->setUndoRedoEnabled(undo);
    document()->setModified(false);
    // The caret goes to the start of the loaded document.
    setTextCursor(QTextCursor(document()));
    m_shown = value;
    m_modified = false;
    m_displaying = false;
}

void DBRichEdit::onContentsChanged()
{
    if (m_displaying)
        return;
    // This catches changes made through the cursor or formatting actions as well as keys; a
    // refused edit reverts to the last loaded or written value.
    if (!m_link->editing() && !m_link->edit()) {
        load(m_shown);
        return;
    }
    m_modified = true;
}

void DBRichEdit::UpdateRecord()
{
    Field *f = m_link->field();
    if (!m_modified || !f || !m_link->editing())
        return;
    // m_shown takes the written bytes, so the dataChanged that follows finds the same value and
    // does not reload and move the caret.
    m_shown = RtfWriter::toBlob(*document());
    f->SetAsVariant(m_shown);
    m_modified = false;
}

void DBRichEdit::keyPressEvent(QKeyEvent *e)
{
    // AutoEdit may have been switched on since the last state change.
    setReadOnly(!m_link->canStartEdit());
    const bool changing = e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) ||
                          e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Return ||
                          e->key() == Qt::Key_Enter || (!e->text().isEmpty() && e->text()[0].isPrint());
    // A refused edit swallows a text-changing key before it reaches the document.
    if (changing && !isReadOnly() && !m_link->editing() && !m_link->edit()) {
        e->accept();
        return;
    }
    QTextEdit::keyPressEvent(e);
}

void DBRichEdit::focusOutEvent(QFocusEvent *e)
{
    QTextEdit::focusOutEvent(e);
    UpdateRecord();
}
