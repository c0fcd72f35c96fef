#pragma once
// What every data-aware control shares: a data source and a field name, the
// field looked up afresh (fields come and go as the data set opens), and the
// notifications a control reacts to.
#include <QObject>
#include <QPointer>
#include <QString>

class DataSet;
#include "catalogue/data/DataSource.h"
class Field;

class FieldDataLink : public QObject
{
    Q_OBJECT
public:
    explicit FieldDataLink(QObject *parent = nullptr);

    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source);
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);

    DataSet *dataSet() const;
    // The bound field of the open data set, or null.
    Field *field() const;
    bool active() const;
    // The data set is in edit or insert state.
    bool editing() const;
    // The field could be written: data set modifiable, field not read-only.
    bool canModify() const;
    // Typing is allowed now: editing, or AutoEdit will start it.
    bool canStartEdit() const;
    // Starts editing when AutoEdit allows it; true when the data set is editing.
    bool edit();
    // Blank: the control shows nothing and takes no input, as with a closed data set.
    bool blank() const { return m_blank; }
    void setBlank(bool on);

signals:
    // Redisplay: the row, the field or the way it shows changed.
    void dataChanged();
    // Editable or not may have changed.
    void stateChanged();
    // Write pending edits to the field now (before a post).
    void updateData();

private:
    void reconnect();

    QPointer<DataSource> m_source;
    QString m_fieldName;
    bool m_blank = false;
    QList<QMetaObject::Connection> m_connections;
};
