/*
 * Keeps a data source registered in its data set's list of sources and turns the events that data
 * set delivers into Qt signals for controls. SetDataSet moves the source from one list to another,
 * and the constructor and destructor both go through it. The enabled flag gates State, Edit and
 * event delivery alike. Edit checks the data set's state and AutoEdit before it asks the data set
 * to edit.
 */
#include "catalogue/data/DataSource.h"

#include <algorithm>

DataSource::DataSource(DataSet *dataSet, QObject *parent) : QObject(parent)
{
    SetDataSet(dataSet);
}

DataSource::~DataSource()
{
    // Passing null removes this source from the data set's list before the object goes away.
    SetDataSet(nullptr);
}

void DataSource::SetDataSet(DataSet *dataSet)
{
    // Setting the same data set again returns early, so no duplicate entry is pushed and no
    // signals fire.
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet) {
        auto &v = m_dataSet->m_sources;
        // Erase-remove drops every occurrence of this pointer from the old data set's list.
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->m_sources.push_back(this);
    // The signals fire even when the new data set is null, so controls redisplay. A null field in
    // dataChanged means the whole row.
    emit stateChanged();
    emit dataChanged(nullptr);
}

void DataSource::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit stateChanged();
    emit dataChanged(nullptr);
}

DataSetState DataSource::State() const
{
    // A disabled source reports Inactive even while its data set is open.
    if (!m_dataSet || !m_enabled)
        return DataSetState::Inactive;
    return m_dataSet->State();
}

bool DataSource::Edit()
{
    if (!m_dataSet || !m_enabled || !m_dataSet->Active())
        return false;
    const DataSetState s = m_dataSet->State();
    if (s == DataSetState::Edit || s == DataSetState::Insert)
        return true;
    // Only the Browse state can be turned into editing, and only with AutoEdit on. An Inactive
    // data set, for example, gives false.
    if (!m_autoEdit || s != DataSetState::Browse)
        return false;
    m_dataSet->Edit();
    // Success is judged by the state after the call, not assumed from the call.
    return m_dataSet->State() == DataSetState::Edit || m_dataSet->State() == DataSetState::Insert;
}

void DataSource::deliver(DataEvent event, Field *field)
{
    // A disabled source drops events entirely, dataEvent included.
    if (!m_enabled)
        return;
    // dataEvent goes out first for every event, and the specific signal follows it.
    emit dataEvent(event, field);
    switch (event) {
    case DataEvent::StateChange:
        emit stateChanged();
        break;
    case DataEvent::UpdateRecord:
        emit updateData();
        break;
    case DataEvent::LayoutChange:
        emit layoutChanged();
        emit dataChanged(nullptr);
        break;
    case DataEvent::FieldChange:
        emit dataChanged(field);
        break;
    // Any other event is treated as a change of the whole row.
    default:
        emit dataChanged(nullptr);
    }
}
