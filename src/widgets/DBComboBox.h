#pragma once
// A drop-down bound to a field, listing texts: its own items, or else the
// display texts of a coded field (TListField). Choosing an entry writes its
// text to the field, so a coded field stores the code. In editable mode a
// typed text is written on Enter and when the focus leaves; a text the
// field refuses raises the field's error.
#include <QComboBox>

class DataSource;
class Field;
class FieldDataLink;

class DBComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
public:
    explicit DBComboBox(QWidget *parent = nullptr);

    DataSource *GetDataSource() const;
    void SetDataSource(DataSource *source);
    QString DataField() const;
    void SetDataField(const QString &name);
    Field *GetField() const;
    // Items of its own; empty uses the field's display texts.
    QStringList Items() const { return m_items; }
    void SetItems(const QStringList &items);
    void UpdateRecord();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    void display();
    void fillItems();
    void choose(int index);

    FieldDataLink *m_link;
    QStringList m_items;
    bool m_displaying = false;
    bool m_modified = false;
};
