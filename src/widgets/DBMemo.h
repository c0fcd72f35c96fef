#pragma once
// A multi-line plain text edit bound to a text or memo field; the same
// editing rules as DBEdit (Esc restores, focus-out and posts write).
#include <QPlainTextEdit>

class DataSource;
class Field;
class FieldDataLink;

class DBMemo : public QPlainTextEdit
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
public:
    explicit DBMemo(QWidget *parent = nullptr);

    DataSource *GetDataSource() const;
    void SetDataSource(DataSource *source);
    QString DataField() const;
    void SetDataField(const QString &name);
    Field *GetField() const;
    bool Modified() const { return m_modified; }
    void UpdateRecord();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void insertFromMimeData(const QMimeData *source) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void display();
    bool startEdit();

    FieldDataLink *m_link;
    bool m_modified = false;
    bool m_displaying = false;
};
