#pragma once
// Links a data set to the controls that show and edit it. Controls listen to
// its signals and start editing through Edit(), which honours AutoEdit.
#include "catalogue/data/DataSet.h"

#include <QObject>

class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(DataSet *dataSet = nullptr, QObject *parent = nullptr);
    ~DataSource() override;

    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }
    DataSet *GetDataSet() const { return m_dataSet; }
    void SetDataSet(DataSet *dataSet);
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // The data set's state; Inactive without an active data set or when disabled.
    DataSetState State() const;
    // What a control calls when the user starts typing: puts a browsing data
    // set into edit state when AutoEdit allows it. True when the data set is
    // (now) in edit or insert state.
    bool Edit();

signals:
    void stateChanged();
    // FIELD changed; null when the row moved, was replaced or the rows changed.
    void dataChanged(Field *field);
    // Before a post: controls write their pending edits.
    void updateData();
    // Fields or their display rules changed: controls redisplay.
    void layoutChanged();
    // Every event as the data set raised it.
    void dataEvent(DataEvent event, Field *field);

private:
    friend class DataSet;
    void deliver(DataEvent event, Field *field);
    void forgetDataSet() { m_dataSet = nullptr; }

    DataSet *m_dataSet = nullptr;
    bool m_autoEdit = true;
    bool m_enabled = true;
};
