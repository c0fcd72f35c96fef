#pragma once
// A drop-down bound to a key field that lists the rows of another data set:
// KeyField gives the value stored, ListField the text shown. Bound to a
// lookup field, it takes the list, key and text from the field's definition
// and writes the data set's key field. An empty key value shows nothing.
#include <QComboBox>
#include <QVariant>

class DataSet;
class DataSource;
class Field;
class FieldDataLink;
class LookupList;

class DBLookupComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(QString KeyField READ KeyField WRITE SetKeyField)
    Q_PROPERTY(QString ListField READ ListField WRITE SetListField)
public:
    explicit DBLookupComboBox(QWidget *parent = nullptr);

    DataSource *GetDataSource() const;
    void SetDataSource(DataSource *source);
    QString DataField() const;
    void SetDataField(const QString &name);
    Field *GetField() const;
    DataSource *ListSource() const { return m_listSource; }
    void SetListSource(DataSource *source);
    QString KeyField() const;
    void SetKeyField(const QString &name);
    QString ListField() const;
    void SetListField(const QString &name);

    QVariant KeyValue() const { return m_key; }
    // Selects the row of KEY (none for a null or unknown key); the field is not written.
    void SetKeyValue(const QVariant &key);
    // The field written by a choice: the data field, or a lookup field's key field.
    Field *KeyTargetField() const;

public slots:
    // Empties the field (starting the edit where AutoEdit allows) and the key.
    void clearValue();

signals:
    // The user chose a row or cleared the box.
    void keyValueChanged(const QVariant &key);
    // A right click: the owner decides whether to clear.
    void clearRequested();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    void bindList();
    void fill();
    void display();
    void choose(int index);

    FieldDataLink *m_link;
    LookupList *m_list;
    DataSource *m_listSource = nullptr;
    QString m_keyField, m_listField;
    QVariant m_key;
    bool m_filling = false;
};
