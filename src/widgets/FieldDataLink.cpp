/*
 * Binds a control to one named field of a data source and passes on the source's notifications as
 * dataChanged, stateChanged and updateData. field() resolves the name on every call, so the link
 * follows the data set through opening and closing without keeping a Field pointer. Each source
 * change runs reconnect, which rebuilds the subscriptions. The capability checks build on each
 * other: edit and canStartEdit rest on canModify, which rests on field and active.
 */
#include "widgets/FieldDataLink.h"

#include "catalogue/data/DataSource.h"

FieldDataLink::FieldDataLink(QObject *parent) : QObject(parent) {}

void FieldDataLink::setDataSource(DataSource *source)
{
    // The same source again causes no reconnect and no signals.
    if (source == m_source)
        return;
    m_source = source;
    reconnect();
    emit stateChanged();
    emit dataChanged();
}

void FieldDataLink::setFieldName(const QString &name)
{
    m_fieldName = name;
    emit stateChanged();
    emit dataChanged();
}

void FieldDataLink::setBlank(bool on)
{
    if (on == m_blank)
        return;
    m_blank = on;
    emit stateChanged();
    emit dataChanged();
}

void FieldDataLink::reconnect()
{
    // Old subscriptions are cut first, so a previous source no longer reaches this link.
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    if (!m_source)
        return;
    m_connections << connect(m_source, &DataSource::stateChanged, this, [this] {
        emit stateChanged();
        emit dataChanged();
    });
    m_connections << connect(m_source, &DataSource::dataChanged, this, [this](Field *f) {
        // A null field means the whole record changed; a change to any other field is ignored.
        if (!f || f == field())
            emit dataChanged();
    });
    m_connections << connect(m_source, &DataSource::layoutChanged, this, &FieldDataLink::dataChanged);
    m_connections << connect(m_source, &DataSource::updateData, this, &FieldDataLink::updateData);
    // On destruction the QPointer is already null, so the control is told to redisplay as unbound.
    m_connections << connect(m_source, &QObject::destroyed, this, [this] {
        emit stateChanged();
        emit dataChanged();
    });
}

DataSet *FieldDataLink::dataSet() const
{
    return m_source ? m_source->GetDataSet() : nullptr;
}

Field *FieldDataLink::field() const
{
    DataSet *ds = dataSet();
    if (m_blank || !ds || !ds->Active() || m_fieldName.isEmpty())
        return nullptr;
    return ds->FindField(m_fieldName);
}

bool FieldDataLink::active() const
{
    return m_source && m_source->State() != DataSetState::Inactive && field();
}

bool FieldDataLink::editing() const
{
    if (!m_source || m_blank)
        return false;
    const DataSetState s = m_source->State();
    return s == DataSetState::Edit || s == DataSetState::Insert;
}

bool FieldDataLink::canModify() const
{
    const Field *f = field();
    return f && active() && dataSet()->CanModify() && !f->ReadOnly() && f->Kind() != FieldKind::Calculated;
}

bool FieldDataLink::canStartEdit() const
{
    // Typing is allowed while already editing, or in browse state when AutoEdit will start
    // editing.
    return canModify() && (editing() || (m_source->AutoEdit() && m_source->State() == DataSetState::Browse));
}

bool FieldDataLink::edit()
{
    return canModify() && m_source->Edit();
}
