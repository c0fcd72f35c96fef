#include "widgets/DBEdit.h"

#include "catalogue/data/DataSource.h"
#include "widgets/FieldDataLink.h"

#include <QKeyEvent>

QString qtInputMask(const EditMask &mask)
{
    if (mask.isEmpty())
        return {};
    const QString picture = mask.picture();
    QString out;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        if (c == QLatin1Char('\\') && i + 1 < picture.size()) {
            out += QLatin1Char('\\');
            out += picture[++i];
            continue;
        }
        // Required and optional places use the opposite letters in Qt's syntax.
        switch (c.unicode()) {
        case '0':
            out += QLatin1Char('9');
            break;
        case '9':
            out += QLatin1Char('0');
            break;
        case '#':
            out += QLatin1Char('#');
            break;
        case 'L':
            out += QLatin1Char('A');
            break;
        case 'l':
            out += QLatin1Char('a');
            break;
        case 'A':
            out += QLatin1Char('N');
            break;
        case 'a':
            out += QLatin1Char('n');
            break;
        case 'C':
            out += QLatin1Char('X');
            break;
        case 'c':
            out += QLatin1Char('x');
            break;
        case '<':
        case '>':
        case '!':
            break;
        default:
            if (QStringLiteral("AaNnXx90Dd#HhBb><!{}[]\\;").contains(c))
                out += QLatin1Char('\\');
            out += c;
        }
    }
    return out + QLatin1Char(';') + mask.blank();
}

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent), m_link(new FieldDataLink(this))
{
    connect(m_link, &FieldDataLink::dataChanged, this, &DBEdit::display);
    connect(m_link, &FieldDataLink::stateChanged, this, &DBEdit::updateReadOnly);
    connect(m_link, &FieldDataLink::updateData, this, &DBEdit::UpdateRecord);
    connect(this, &QLineEdit::textEdited, this, &DBEdit::onTextEdited);
    display();
}

DataSource *DBEdit::GetDataSource() const
{
    return m_link->dataSource();
}

void DBEdit::SetDataSource(DataSource *source)
{
    m_link->setDataSource(source);
}

QString DBEdit::DataField() const
{
    return m_link->fieldName();
}

void DBEdit::SetDataField(const QString &name)
{
    m_link->setFieldName(name);
}

Field *DBEdit::GetField() const
{
    return m_link->field();
}

void DBEdit::SetReadOnlyControl(bool on)
{
    m_readOnly = on;
    updateReadOnly();
    display();
}

bool DBEdit::editText() const
{
    return hasFocus() && !m_readOnly && m_link->canStartEdit();
}

void DBEdit::updateReadOnly()
{
    setReadOnly(m_readOnly || !m_link->canStartEdit());
}

void DBEdit::display()
{
    updateReadOnly();
    m_displaying = true;
    // Setting the same text again would lose the selection the user is typing over.
    auto show = [this](const QString &mask, const QString &text) {
        if (m_qtMask != mask) {
            m_qtMask = mask;
            setInputMask(mask);
        }
        if (displayText() != text || (mask.isEmpty() && QLineEdit::text() != text))
            setText(text);
    };
    Field *f = m_link->field();
    if (!f) {
        show(QString(), QString());
    } else if (editText()) {
        const EditMask &mask = f->Mask();
        if (!mask.isEmpty())
            show(qtInputMask(mask), mask.maskText(f->Text()));
        else
            show(QString(), f->Text());
        // Changing the length resets the text and its selection.
        const int length = f->Size() > 0 && f->DataType() == FieldType::String ? f->Size() : 32767;
        if (maxLength() != length)
            setMaxLength(length);
    } else {
        if (maxLength() != 32767)
            setMaxLength(32767);
        show(QString(), f->DisplayText());
    }
    setAlignment(f ? (f->Alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    m_modified = false;
    m_displaying = false;
}

void DBEdit::onTextEdited()
{
    if (m_displaying)
        return;
    if (!m_link->editing()) {
        // Starting the edit redisplays the field; keep what was typed.
        const QString typed = displayText();
        const int cursor = cursorPosition();
        if (!m_link->edit()) {
            display();
            return;
        }
        m_displaying = true;
        setText(typed);
        setCursorPosition(cursor);
        m_displaying = false;
    }
    m_modified = true;
}

void DBEdit::UpdateRecord()
{
    if (!m_modified)
        return;
    Field *f = m_link->field();
    if (!f || !m_link->editing())
        return;
    const EditMask &mask = f->Mask();
    QString value = mask.isEmpty() ? text() : mask.valueOf(displayText());
    // A blank mask means no value unless the field reads the text itself.
    if (!mask.isEmpty() && mask.isBlank(displayText()) && !f->OnSetText)
        value.clear();
    f->SetText(value);
    m_modified = false;
}

void DBEdit::Reset()
{
    display();
    selectAll();
}

void DBEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && m_modified) {
        Reset();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        UpdateRecord();
        display();
        selectAll();
        QLineEdit::keyPressEvent(e);
        return;
    }
    // Deleting text starts the edit before the characters go, so the edit
    // text (not the display text) is what the key changes.
    const bool changing = e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) ||
                          e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace ||
                          (!e->text().isEmpty() && e->text()[0].isPrint());
    if (changing && !isReadOnly() && !m_link->editing() && !m_link->edit()) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void DBEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    display();
}

void DBEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // Switching windows or opening a menu leaves the edit where it is.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
        return;
    if (m_modified) {
        try {
            UpdateRecord();
        } catch (...) {
            // The text stays in the box for the user to correct. Only a move
            // made by the user reports the error: a programmatic one may come
            // from a window being torn down.
            const Qt::FocusReason r = e->reason();
            if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason ||
                r == Qt::ShortcutFocusReason) {
                setFocus();
                throw;
            }
            return;
        }
    }
    display();
}
