#pragma once
// A rich text editor bound to a BLOB field holding RTF (or older plain
// text): read with RtfReader, written back with RtfWriter before a post and
// when the focus leaves. Any change, typed or made through the text cursor
// (bold, alignment, ...), starts editing where AutoEdit allows.
#include <QByteArray>
#include <QTextEdit>

class DataSource;
class Field;
class FieldDataLink;

class DBRichEdit : public QTextEdit
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
public:
    explicit DBRichEdit(QWidget *parent = nullptr);

    DataSource *GetDataSource() const;
    void SetDataSource(DataSource *source);
    QString DataField() const;
    void SetDataField(const QString &name);
    Field *GetField() const;
    bool Modified() const { return m_modified; }
    void UpdateRecord();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void display();
    void load(const QByteArray &value);
    void onContentsChanged();

    FieldDataLink *m_link;
    // The field's value the document was last loaded from or written to.
    QByteArray m_shown;
    bool m_modified = false;
    bool m_displaying = false;
};
