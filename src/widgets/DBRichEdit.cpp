#include "widgets/DBRichEdit.h"

#include "catalogue/data/DataSource.h"
#include "widgets/FieldDataLink.h"
#include "widgets/rtf/RtfReader.h"
#include "widgets/rtf/RtfWriter.h"

#include <QKeyEvent>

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
    m_displaying = true;
    const Field *f = m_link->field();
    if (f && !f->IsNull())
        RtfReader::read(f->AsBytes(), *document());
    else
        document()->clear();
    document()->setModified(false);
    m_modified = false;
    m_displaying = false;
}

void DBRichEdit::onContentsChanged()
{
    if (m_displaying)
        return;
    if (!m_link->editing()) {
        // Starting the edit reloads the field; keep the change just made.
        const QString changed = RtfWriter::write(*document());
        if (!m_link->edit()) {
            display();
            return;
        }
        m_displaying = true;
        RtfReader::read(changed, *document());
        m_displaying = false;
    }
    m_modified = true;
}

void DBRichEdit::UpdateRecord()
{
    Field *f = m_link->field();
    if (!m_modified || !f || !m_link->editing())
        return;
    f->SetAsVariant(RtfWriter::toBlob(*document()));
    m_modified = false;
}

void DBRichEdit::keyPressEvent(QKeyEvent *e)
{
    const bool changing = e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) ||
                          e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Return ||
                          e->key() == Qt::Key_Enter || (!e->text().isEmpty() && e->text()[0].isPrint());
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
