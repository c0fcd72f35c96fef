/*
 * Presents a data set's cached rows as a Qt table model that grows as rows are fetched.
 * SetDataSource subscribes to the source's dataEvent, and onDataEvent turns each event into one of
 * three actions: a full rebuild through reload, new rows through appendFetched, or change signals
 * for the current row. m_loaded is the number of rows shown to views, and rowCount, currentRow,
 * headerData and cellData all share it. Each time m_loaded is set it is clamped to the data set's
 * FetchedCount. Cell reads position the data set with WithRecord, which takes 1-based record
 * numbers, while model rows are 0-based.
 */
#include "widgets/DataSetModel.h"

#include "catalogue/data/DataSource.h"

DataSetModel::DataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

void DataSetModel::SetDataSource(DataSource *source)
{
    // Drops the subscription to the previous source before rebinding; disconnecting a
    // default-constructed connection does nothing, so the first call is harmless.
    disconnect(m_connection);
    m_source = source;
    if (source)
        m_connection =
            connect(source, &DataSource::dataEvent, this, [this](DataEvent e, Field *f) { onDataEvent(int(e), f); });
    // Reload runs even for a null source, so views see zero rows and receive
    // currentRowChanged(-1).
    reload();
}

DataSet *DataSetModel::dataSet() const
{
    // Null means show nothing: no source, a disabled source or blank mode all make the other
    // methods behave as with a closed data set.
    return m_source && m_source->Enabled() && !m_blank ? m_source->GetDataSet() : nullptr;
}

void DataSetModel::setBlank(bool on)
{
    if (on == m_blank)
        return;
    m_blank = on;
    reload();
}

void DataSetModel::setColumns(const std::vector<DBGridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    // An empty list switches to automatic columns, which makeAutoColumns rebuilds from the visible
    // fields on every reload.
    m_autoColumns = columns.empty();
    if (m_autoColumns)
        makeAutoColumns();
    endResetModel();
}

void DataSetModel::setPickList(int column, const QStringList &items)
{
    // Out-of-range columns are ignored, and no reset or dataChanged is emitted.
    if (column >= 0 && size_t(column) < m_columns.size())
        m_columns[size_t(column)].PickList = items;
}

void DataSetModel::makeAutoColumns()
{
    m_columns.clear();
    DataSet *ds = dataSet();
    // A closed data set leaves the column list empty, so columnCount is 0 until a reload after it
    // opens.
    if (!ds || !ds->Active())
        return;
    for (Field *f : ds->Fields())
        if (f->Visible())
            m_columns.emplace_back(f->FieldName());
}

Field *DataSetModel::fieldOfColumn(int column) const
{
    DataSet *ds = dataSet();
    // The field is looked up by name on each call, so a column whose field is not in the open data
    // set yields null and shows empty cells.
    if (!ds || !ds->Active() || column < 0 || size_t(column) >= m_columns.size())
        return nullptr;
    return ds->FindField(m_columns[size_t(column)].FieldName);
}

int DataSetModel::columnOfField(const QString &fieldName) const
{
    // Linear search that returns the first column bound to the name, or -1; onDataEvent uses it to
    // narrow a dataChanged to one cell.
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].FieldName == fieldName)
            return int(i);
    return -1;
}

void DataSetModel::reload()
{
    beginResetModel();
    if (m_autoColumns)
        makeAutoColumns();
    DataSet *ds = dataSet();
    if (ds && ds->Active())
        m_loaded = std::min(ds->FetchedCount(), std::max(m_batch, std::max(m_loaded, ds->RecNo())));
    else
        m_loaded = 0;
    endResetModel();
    // Emitted after the reset so listeners can re-select the cursor row in the rebuilt model.
    emit currentRowChanged(currentRow());
}

void DataSetModel::appendFetched(int upTo)
{
    DataSet *ds = dataSet();
    if (!ds)
        return;
    upTo = std::min(upTo, ds->FetchedCount());
    // Views and testers may ask for more while the rows are being announced.
    if (upTo <= m_loaded || m_inserting)
        return;
    m_inserting = true;
    // Announces rows m_loaded to upTo-1, 0-based, e.g. 256 to 511 for m_loaded 256 and upTo 512.
    // m_loaded changes between begin and end so rowCount already reports the new count.
    beginInsertRows({}, m_loaded, upTo - 1);
    m_loaded = upTo;
    endInsertRows();
    m_inserting = false;
}

int DataSetModel::currentRow() const
{
    DataSet *ds = dataSet();
    // RecNo is 1-based, and 0 or less means no current record; a record beyond m_loaded has no row
    // yet and reports -1.
    if (!ds || !ds->Active() || ds->RecNo() <= 0 || ds->RecNo() > m_loaded)
        return -1;
    return ds->RecNo() - 1;
}

void DataSetModel::ensureRow(int row)
{
    DataSet *ds = dataSet();
    // Rows below m_loaded are already present. Otherwise the data set fetches up to row+1 records
    // and the model shows what arrived, which may be fewer.
    if (!ds || !ds->Active() || row < m_loaded)
        return;
    ds->FetchTo(row + 1);
    appendFetched(row + 1);
}

void DataSetModel::onDataEvent(int event, Field *field)
{
    switch (DataEvent(event)) {
    case DataEvent::DataSetChange:
    case DataEvent::LayoutChange:
        // Structural changes rebuild the whole model, automatic columns included.
        reload();
        break;
    case DataEvent::DataSetScroll: {
        DataSet *ds = dataSet();
        // A jump (Last, Locate) may have fetched beyond the rows shown.
        if (ds && ds->RecNo() > m_loaded)
            appendFetched(ds->FetchedCount());
        // The row indicator moves with the cursor.
        if (m_loaded > 0)
            emit headerDataChanged(Qt::Vertical, 0, m_loaded - 1);
        emit currentRowChanged(currentRow());
        break;
    }
    case DataEvent::RecordChange:
    case DataEvent::FieldChange: {
        const int row = currentRow();
        if (row >= 0) {
            if (field) {
                const int c = columnOfField(field->FieldName());
                // A field shown in no column (c = -1) widens the change to the whole row, columns
                // 0 to columnCount()-1.
                emit dataChanged(index(row, std::max(c, 0)), index(row, c < 0 ? columnCount() - 1 : c));
            } else {
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            }
        }
        break;
    }
    case DataEvent::StateChange:
        // Rebuilds only when the data set is gone or closed, or its cache shrank below the rows
        // shown; entering edit keeps the rows.
        if (!dataSet() || !dataSet()->Active() || m_loaded > dataSet()->FetchedCount())
            reload();
        break;
    case DataEvent::UpdateRecord:
        // UpdateRecord needs no display change here.
        break;
    }
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_loaded;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    // Painting must never throw: a row that cannot be read shows empty.
    try {
        return cellData(index, role);
    } catch (const std::exception &) {
        return {};
    }
}

QVariant DataSetModel::cellData(const QModelIndex &index, int role) const
{
    // Rows past m_loaded are not exposed yet and read as empty.
    if (!index.isValid() || index.row() >= m_loaded)
        return {};
    DataSet *ds = dataSet();
    Field *f = fieldOfColumn(index.column());
    if (!ds || !f)
        return {};
    const DBGridColumn &col = m_columns[size_t(index.column())];
    QVariant out;
    switch (role) {
    case Qt::DisplayRole:
        // WithRecord takes a 1-based record number, hence row + 1; the field is read while the
        // data set is on that record.
        ds->WithRecord(index.row() + 1, [&] { out = f->DisplayText(); });
        break;
    case Qt::EditRole:
        ds->WithRecord(index.row() + 1, [&] { out = f->Text(); });
        break;
    case Qt::TextAlignmentRole: {
        // A column alignment of zero means none was set, so the field's own alignment applies.
        // Only its horizontal part is kept, and vertical centring is always added.
        const Qt::Alignment a = col.Alignment ? col.Alignment : f->Alignment();
        out = QVariant::fromValue(int((a & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter));
        break;
    }
    case Qt::BackgroundRole:
        if (RowColor) {
            QColor c;
            // RowColor sees the data set on this row; an invalid colour leaves the role empty so
            // the view's default background shows.
            ds->WithRecord(index.row() + 1, [&] { c = RowColor(*ds); });
            if (c.isValid())
                out = c;
        }
        break;
    default:
        break;
    }
    return out;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole && section >= 0 && section < m_loaded)
            return section == currentRow() ? QStringLiteral("\u25B6") : QString();
        return {};
    }
    if (section < 0 || size_t(section) >= m_columns.size())
        return {};
    const DBGridColumn &col = m_columns[size_t(section)];
    if (role == Qt::DisplayRole) {
        // Title precedence: the column's title, then the field's display label, then the column's
        // field name when the field is absent.
        if (!col.Title.isEmpty())
            return col.Title;
        const Field *f = fieldOfColumn(section);
        return f ? f->DisplayLabel() : col.FieldName;
    }
    return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const Field *f = fieldOfColumn(index.column());
    DataSet *ds = dataSet();
    // Editable only when all of these allow it: the model, the data set, the field and the column;
    // calculated fields are never editable.
    if (!m_readOnly && f && ds && ds->CanModify() && !f->ReadOnly() && f->Kind() != FieldKind::Calculated &&
        !m_columns[size_t(index.column())].ReadOnly)
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // flags already requires both the data set and the field to exist, so both are non-null past
    // this test.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    DataSet *ds = dataSet();
    Field *f = fieldOfColumn(index.column());
    // Moves the cursor to the edited row first, so Edit and SetText act on that record.
    if (ds->RecNo() != index.row() + 1)
        ds->SetRecNo(index.row() + 1);
    // When the source does not enter editing, nothing is written and the view is told the edit
    // failed.
    if (!m_source->Edit())
        return false;
    // Conversion errors reach the caller; the cell keeps the field's value.
    f->SetText(value.toString());
    return true;
}

bool DataSetModel::canFetchMore(const QModelIndex &parent) const
{
    DataSet *ds = dataSet();
    if (parent.isValid() || !ds || !ds->Active())
        return false;
    // More is available when cached rows are not yet shown or the data set still has rows to
    // fetch.
    return m_loaded < ds->FetchedCount() || !ds->FetchedAll();
}

void DataSetModel::fetchMore(const QModelIndex &parent)
{
    DataSet *ds = dataSet();
    if (parent.isValid() || !ds || !ds->Active())
        return;
    // Asks for one batch beyond what is shown; appendFetched clamps to what the fetch actually
    // delivered.
    ds->FetchTo(m_loaded + m_batch);
    appendFetched(m_loaded + m_batch);
}
