#pragma once
// A table model over a data set: one row per row of the data set, one column
// per DBGridColumn (all visible fields when none are given). Rows are taken
// from the data set's cache and fetched on demand (canFetchMore/fetchMore),
// so a large result shows its first rows at once. Edits go through the
// fields and honour the data source's AutoEdit.
#include "widgets/DBGridColumn.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <functional>
#include <vector>

class DataSet;
#include "catalogue/data/DataSource.h"
class Field;

class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(QObject *parent = nullptr);

    DataSource *GetDataSource() const { return m_source; }
    void SetDataSource(DataSource *source);
    DataSet *dataSet() const;

    // The columns; an empty list shows every visible field.
    const std::vector<DBGridColumn> &columns() const { return m_columns; }
    void setColumns(const std::vector<DBGridColumn> &columns);
    bool autoColumns() const { return m_autoColumns; }
    // Changes a column's pick list (no reset: nothing shown changes).
    void setPickList(int column, const QStringList &items);
    Field *fieldOfColumn(int column) const;
    int columnOfField(const QString &fieldName) const;

    // Blank: no rows, as with a closed data set.
    void setBlank(bool on);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    // Rows taken per fetchMore.
    int fetchBatch() const { return m_batch; }
    void setFetchBatch(int rows) { m_batch = std::max(1, rows); }
    // Background of a row; the data set reads that row while it runs. An
    // invalid colour keeps the default.
    std::function<QColor(DataSet &)> RowColor;

    // Row of the data set's current record, -1 when none.
    int currentRow() const;
    // Makes rows up to ROW (0-based) available, fetching as needed.
    void ensureRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // The data set's cursor moved (or the rows were replaced) to ROW.
    void currentRowChanged(int row);

private:
    QVariant cellData(const QModelIndex &index, int role) const;
    void onDataEvent(int event, Field *field);
    void reload();
    void makeAutoColumns();
    void appendFetched(int upTo);

    QPointer<DataSource> m_source;
    QMetaObject::Connection m_connection;
    std::vector<DBGridColumn> m_columns;
    bool m_autoColumns = true;
    bool m_readOnly = false;
    bool m_blank = false;
    int m_loaded = 0;
    bool m_inserting = false;
    int m_batch = 256;
};
