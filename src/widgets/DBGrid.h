#pragma once
// The data grid: a table view over a DataSetModel that follows and moves the
// data set's cursor, with DBGridColumn columns (movable, resizable), an
// optional filter row under the titles that sets the data set's server-side
// filter, title-click sorting, row colours and in-cell editing through the
// fields (pick lists drop down in the cell).
#include "widgets/DBGridColumn.h"
#include "widgets/GridFilter.h"
#include "widgets/GridSorter.h"

#include <QColor>
#include <QTableView>
#include <functional>
#include <vector>

class DataSet;
class DataSetModel;
class DataSource;
class Field;
class GridFilterRow;

class DBGrid : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(bool ShowFilterRow READ ShowFilterRow WRITE SetShowFilterRow)
    Q_PROPERTY(bool RowSelect READ RowSelect WRITE SetRowSelect)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool TitleSort READ TitleSort WRITE SetTitleSort)
    Q_PROPERTY(bool FilterWildcards READ FilterWildcards WRITE SetFilterWildcards)
public:
    explicit DBGrid(QWidget *parent = nullptr);

    DataSource *GetDataSource() const;
    void SetDataSource(DataSource *source);
    DataSet *GetDataSet() const;
    DataSetModel *dataModel() const { return m_model; }

    // Columns in the order shown, with their current widths.
    std::vector<DBGridColumn> Columns() const;
    // Replaces the columns (empty: every visible field).
    void SetColumns(const std::vector<DBGridColumn> &columns);
    int ColumnCount() const;
    // The column shown at POSITION.
    DBGridColumn Column(int position) const;
    Field *ColumnField(int position) const;
    // Position of the first column showing FIELDNAME (exact), -1 when none.
    int FindColumn(const QString &fieldName) const;
    void MoveColumn(int from, int to);
    int ColumnWidth(int position) const;
    void SetColumnWidth(int position, int width);
    void SetColumnVisible(int position, bool visible);
    void SetColumnTitle(int position, const QString &title);
    void SetColumnPickList(int position, const QStringList &items);

    bool ShowFilterRow() const { return m_showFilterRow; }
    void SetShowFilterRow(bool on);
    bool RowSelect() const { return m_rowSelect; }
    void SetRowSelect(bool on);
    bool ReadOnly() const;
    void SetReadOnly(bool on);
    bool TitleSort() const { return m_titleSort; }
    void SetTitleSort(bool on);
    GridSorter::Mode SortMode() const { return m_sortMode; }
    void SetSortMode(GridSorter::Mode mode) { m_sortMode = mode; }
    bool FilterWildcards() const { return m_filter.AddWildcards(); }
    void SetFilterWildcards(bool on) { m_filter.SetAddWildcards(on); }

    // Filter texts, by column position.
    QString FilterText(int position) const;
    void SetFilterText(int position, const QString &text);
    void ClearFilterTexts();
    // The condition the filter texts make now (throws for a bad value).
    QString FilterCondition() const;
    // Sets the condition as the data set's server-side filter; with filtering
    // off, the filter is removed and the texts are kept.
    void ApplyFilter();
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool on);

    // Sorts by the column at POSITION, as a title click does.
    void SortByColumn(int position, bool descending);
    // The field and direction of the last title sort; empty when none.
    QString SortField() const;
    bool SortDescending() const { return m_sortDescending; }
    // Shows and remembers a sort by the column at POSITION that the data set
    // was given by other means (a saved order put back before it opens).
    void SetSortIndicator(int position, bool descending);

    // Background of each row, read while the data set stands on that row.
    void SetRowColor(std::function<QColor(DataSet &)> rowColor);

    // Record numbers of the rows shown on screen, top to bottom.
    QList<int> visibleRowRecNos() const;
    // Values of FIELDNAME in the rows shown on screen.
    QVariantList visibleKeyValues(const QString &fieldName) const;

signals:
    void filterApplied(const QString &condition);

protected:
    void updateGeometries() override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    // What the user last gave a column, kept across re-opens of the data set.
    struct ColumnState
    {
        QString fieldName;
        int width;
        bool visible;
    };

    int logicalOf(int position) const;
    // Index in m_layout of the OCCURRENCE-th column showing FIELDNAME, -1 when none.
    int layoutEntry(const QString &fieldName, int occurrence) const;
    // How many columns before LOGICAL show the same field.
    int occurrenceOf(int logical) const;
    void rememberLayout();
    void applyColumnLayout();
    void followCursor(int row);
    void onTitleClicked(int logical);

    DataSetModel *m_model;
    GridFilterRow *m_filterRow;
    GridFilter m_filter;
    GridSorter::Mode m_sortMode = GridSorter::Mode::Auto;
    bool m_showFilterRow = false;
    bool m_rowSelect = false;
    bool m_titleSort = false;
    bool m_filtered = true;
    bool m_following = false;
    int m_sortColumn = -1;
    // Widths, visibility and order in the order shown; empty until changed.
    std::vector<ColumnState> m_layout;
    bool m_applyingLayout = false;
    bool m_sortDescending = false;
};
