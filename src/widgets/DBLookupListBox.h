#pragma once
// A list bound to a key field that shows the rows of another data set, like
// DBLookupComboBox but always open. Picking a row writes its key.
#include <QListWidget>
#include <QVariant>

class DataSet;
class DataSource;
class Field;
class FieldDataLink;
class LookupList;

class DBLookupListBox : public QListWidget
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(QString KeyField READ KeyField WRITE SetKeyField)
    Q_PROPERTY(QString ListField READ ListField WRITE SetListField)
public:
    explicit DBLookupListBox(QWidget *parent = nullptr);

    DataSource *GetDataSource() const;
    void SetDataSource(DataSource *source);
    QString DataField() const;
    void SetDataField(const QString &name);
    DataSource *ListSource() const { return m_listSource; }
    void SetListSource(DataSource *source);
    DataSet *ListDataSet() const;
    QString KeyField() const { return m_keyField; }
    void SetKeyField(const QString &name);
    QString ListField() const { return m_listField; }
    void SetListField(const QString &name);

    QVariant KeyValue() const { return m_key; }
    // Selects the row of KEY; the field is not written.
    void SetKeyValue(const QVariant &key);

signals:
    void keyValueChanged(const QVariant &key);

private:
    void fill();
    void display();
    void choose(int row);

    FieldDataLink *m_link;
    LookupList *m_list;
    DataSource *m_listSource = nullptr;
    QString m_keyField, m_listField;
    QVariant m_key;
    bool m_filling = false;
};
