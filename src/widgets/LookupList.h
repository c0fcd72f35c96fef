#pragma once
// The rows of a lookup list: key and display text of every row of a list
// data set, read again whenever its rows change (not when it only scrolls).
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <vector>

class DataSet;
class DataSource;

class LookupList : public QObject
{
    Q_OBJECT
public:
    struct Item
    {
        QVariant key;
        QString text;
    };

    explicit LookupList(QObject *parent = nullptr);
    ~LookupList() override;

    DataSet *listDataSet() const;
    void setListDataSet(DataSet *ds);
    QString keyField() const { return m_keyField; }
    void setKeyField(const QString &name);
    QString listField() const { return m_listField; }
    void setListField(const QString &name);

    const std::vector<Item> &items();
    // Position of KEY in the items, -1 when absent or null.
    int indexOfKey(const QVariant &key);
    static bool sameKey(const QVariant &a, const QVariant &b);

signals:
    void changed();

private:
    void rebuild();
    void invalidate();

    DataSource *m_source;
    QString m_keyField, m_listField;
    std::vector<Item> m_items;
    bool m_valid = false;
    unsigned m_generation = 0;
};
