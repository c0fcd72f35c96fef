/*
 * Shows a data set in a table view through a DataSetModel and keeps the view's current row and the
 * data set's record number in step both ways, with m_following stopping the echo. rememberLayout
 * captures column order, widths and visibility on each user change, and applyColumnLayout replays
 * them after every model reset, matching columns by field name and occurrence. A filter row sits
 * in a band the custom header reserves under the titles, and its texts become a condition on an
 * SQL data set. Title clicks sort through GridSorter.
 */
#include "widgets/DBGrid.h"

#include "catalogue/data/DataError.h"
#include "catalogue/data/DataSource.h"
#include "catalogue/data/SqlDataSet.h"
#include "core/Seams.h"
#include "widgets/DataSetModel.h"
#include "widgets/GridFilterRow.h"
#include "widgets/PickListDelegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>

namespace {

// The titles' header also reserves the filter row's band: the table view
// sizes its viewport margins from the header's size hint, so the rows start
// below the band without fighting the view over the margins.
class TitleHeader : public QHeaderView
{
public:
    explicit TitleHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

    // Extra height in pixels for the filter row; 0 while the row is hidden, set by
    // SetShowFilterRow.
    int band = 0;

    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        s.rheight() += band;
        return s;
    }
};

} // namespace

DBGrid::DBGrid(QWidget *parent) : QTableView(parent), m_model(new DataSetModel(this))
{
    setHorizontalHeader(new TitleHeader(this));
    setModel(m_model);
    setItemDelegate(new PickListDelegate(m_model, this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // Our own header starts unclickable (the table view's default one is not):
    // a title click sorts, and must not move the cursor to the column's top row.
    horizontalHeader()->setSectionsClickable(true);
    // These two disconnects are what keeps a press on a title from reaching the view's column
    // selection; sectionClicked stays connected for onTitleClicked.
    disconnect(horizontalHeader(), &QHeaderView::sectionPressed, this, nullptr);
    disconnect(horizontalHeader(), &QHeaderView::sectionEntered, this, nullptr);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setFixedWidth(14);
    verticalHeader()->setSectionsClickable(false);

    m_filterRow = new GridFilterRow(horizontalHeader(), this);
    m_filterRow->hide();
    // logical is the column whose box asked to apply; the condition itself is rebuilt from every
    // column's text.
    connect(m_filterRow, &GridFilterRow::applyRequested, this, [this](int logical) {
        try {
            ApplyFilter();
        } catch (const DataError &e) {
            // Under the column's title, not the filter box's inner name.
            userDialogs().message(m_model->headerData(logical, Qt::Horizontal).toString(), ErrorText(e),
                                  UserDialogs::Icon::Error);
        }
    });
    // Horizontal scrolling moves the titles, so the filter boxes are realigned under them.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_filterRow, &GridFilterRow::sync);

    connect(m_model, &DataSetModel::currentRowChanged, this, &DBGrid::followCursor);
    // A reset rebuilds all sections with default sizes, so the saved layout is replayed.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::applyColumnLayout);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DBGrid::onTitleClicked);
    // Widths and order the user gives survive the data set re-opening.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int newSize) {
        // Hiding a section first shrinks it to 0: that is not a width.
        if (newSize > 0)
            rememberLayout();
    });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { rememberLayout(); });
}

DataSource *DBGrid::GetDataSource() const
{
    return m_model->GetDataSource();
}

void DBGrid::SetDataSource(DataSource *source)
{
    m_model->SetDataSource(source);
}

DataSet *DBGrid::GetDataSet() const
{
    return m_model->dataSet();
}

int DBGrid::logicalOf(int position) const
{
    return horizontalHeader()->logicalIndex(position);
}

std::vector<DBGridColumn> DBGrid::Columns() const
{
    std::vector<DBGridColumn> out;
    for (int p = 0; p < ColumnCount(); ++p)
        out.push_back(Column(p));
    return out;
}

void DBGrid::SetColumns(const std::vector<DBGridColumn> &columns)
{
    // The new columns stand in the order given.
    QHeaderView *h = horizontalHeader();
    // Moving logical p to visual p for each p in turn undoes any user reordering before the new
    // columns arrive.
    for (int p = 0; p < h->count(); ++p)
        h->moveSection(h->visualIndex(p), p);
    m_filterRow->clearTexts();
    m_layout.clear();
    m_model->setColumns(columns);
}

int DBGrid::ColumnCount() const
{
    return m_model->columnCount();
}

DBGridColumn DBGrid::Column(int position) const
{
    const int logical = logicalOf(position);
    if (logical < 0)
        return {};
    // Width and visibility come from the header, so they reflect the user's changes; an empty
    // title falls back to the model's header text.
    DBGridColumn c = m_model->columns()[size_t(logical)];
    c.Width = horizontalHeader()->sectionSize(logical);
    c.Visible = !horizontalHeader()->isSectionHidden(logical);
    if (c.Title.isEmpty())
        c.Title = m_model->headerData(logical, Qt::Horizontal).toString();
    return c;
}

Field *DBGrid::ColumnField(int position) const
{
    return m_model->fieldOfColumn(logicalOf(position));
}

int DBGrid::FindColumn(const QString &fieldName) const
{
    // Searches by visual position, so a moved column is found where it now stands; the first match
    // wins.
    for (int p = 0; p < ColumnCount(); ++p)
        if (m_model->columns()[size_t(logicalOf(p))].FieldName == fieldName)
            return p;
    return -1;
}

void DBGrid::MoveColumn(int from, int to)
{
    horizontalHeader()->moveSection(from, to);
}

int DBGrid::ColumnWidth(int position) const
{
    return horizontalHeader()->sectionSize(logicalOf(position));
}

void DBGrid::SetColumnWidth(int position, int width)
{
    const int logical = logicalOf(position);
    if (logical < 0)
        return;
    horizontalHeader()->resizeSection(logical, width);
    // A hidden section takes the width silently; keep it for when it shows.
    rememberLayout();
    // rememberLayout keeps the old width for a hidden section, so the new one is written into its
    // entry here; entries are indexed by visual position. Widths of 0 or less are not stored.
    if (size_t(position) < m_layout.size() && width > 0)
        m_layout[size_t(position)].width = width;
}

void DBGrid::SetColumnVisible(int position, bool visible)
{
    const int logical = logicalOf(position);
    if (logical < 0)
        return;
    horizontalHeader()->setSectionHidden(logical, !visible);
    rememberLayout();
    m_filterRow->sync();
}

void DBGrid::SetColumnTitle(int position, const QString &title)
{
    const int logical = logicalOf(position);
    if (logical < 0)
        return;
    auto cols = m_model->columns();
    cols[size_t(logical)].Title = title;
    // The reset that follows puts widths, visibility and order back.
    rememberLayout();
    m_model->setColumns(cols);
}

void DBGrid::SetColumnPickList(int position, const QStringList &items)
{
    const int logical = logicalOf(position);
    if (logical < 0)
        return;
    m_model->setPickList(logical, items);
}

// Finds the occurrence-th (0-based) entry for fieldName, so a field shown twice maps each column
// to its own entry. Example: entries a,b,a with occurrence 1 for a: index 0 matches but uses up
// the count, index 2 is returned.
int DBGrid::layoutEntry(const QString &fieldName, int occurrence) const
{
    for (size_t i = 0; i < m_layout.size(); ++i)
        if (m_layout[i].fieldName == fieldName && occurrence-- == 0)
            return int(i);
    return -1;
}

// Counts earlier model columns with the same field name: for columns a,b,a, logical 2 is
// occurrence 1.
int DBGrid::occurrenceOf(int logical) const
{
    const auto &cols = m_model->columns();
    int n = 0;
    for (int i = 0; i < logical; ++i)
        if (cols[size_t(i)].FieldName == cols[size_t(logical)].FieldName)
            ++n;
    return n;
}

void DBGrid::rememberLayout()
{
    QHeaderView *h = horizontalHeader();
    const auto &cols = m_model->columns();
    // Nothing is saved while a layout is being replayed, or while header and columns disagree in
    // count, as between a column change and its reset; entries are then stored in visual order.
    if (m_applyingLayout || cols.empty() || h->count() != int(cols.size()))
        return;
    std::vector<ColumnState> next;
    for (int p = 0; p < h->count(); ++p) {
        const int logical = h->logicalIndex(p);
        ColumnState c{cols[size_t(logical)].FieldName, h->sectionSize(logical), !h->isSectionHidden(logical)};
        if (!c.visible) {
            // A hidden section reports no width: keep the one it had.
            const int prev = layoutEntry(c.fieldName, occurrenceOf(logical));
            c.width = prev >= 0 ? m_layout[size_t(prev)].width : cols[size_t(logical)].Width;
        }
        next.push_back(c);
    }
    m_layout = std::move(next);
}

void DBGrid::applyColumnLayout()
{
    QHeaderView *h = horizontalHeader();
    const auto &cols = m_model->columns();
    // Raised for the whole replay so the resize, hide and move signals it causes are not saved
    // back as user changes.
    m_applyingLayout = true;
    // entries[i] is the saved entry matched by logical column i, or -1 for a column new since the
    // save.
    std::vector<int> entries(cols.size(), -1);
    for (size_t i = 0; i < cols.size(); ++i) {
        const int logical = int(i);
        entries[i] = layoutEntry(cols[i].FieldName, occurrenceOf(logical));
        const ColumnState *kept = entries[i] >= 0 ? &m_layout[size_t(entries[i])] : nullptr;
        int w = kept ? kept->width : cols[i].Width;
        // A negative width means sizing from the field: the larger of its display width and label
        // length, capped at 40 characters, times the average character width plus 8 pixels, at
        // most 400. Example: 12 characters at 7 pixels gives 92; with no field, 10 characters are
        // assumed.
        if (w < 0) {
            const Field *f = m_model->fieldOfColumn(logical);
            const int chars = f ? std::max(f->DisplayWidth(), int(f->DisplayLabel().size())) : 10;
            w = std::min(fontMetrics().averageCharWidth() * std::min(chars, 40) + 8, 400);
        }
        h->resizeSection(logical, w);
        h->setSectionHidden(logical, !(kept ? kept->visible : cols[i].Visible));
    }
    // Columns kept from before take their old order; new ones follow.
    int position = 0;
    // Walking saved entries in stored order and moving each matched column to the next free
    // position rebuilds the old order; unmatched columns end up after them. Example: saved b,a and
    // new columns a,b,c give entries 1,0,-1, so b moves to 0, a is already at 1, c stays at 2.
    for (size_t e = 0; e < m_layout.size(); ++e) {
        const auto it = std::find(entries.begin(), entries.end(), int(e));
        if (it == entries.end())
            continue;
        const int logical = int(it - entries.begin());
        if (h->visualIndex(logical) != position)
            h->moveSection(h->visualIndex(logical), position);
        ++position;
    }
    m_applyingLayout = false;
    m_filterRow->sync();
    followCursor(m_model->currentRow());
}

void DBGrid::SetShowFilterRow(bool on)
{
    m_showFilterRow = on;
    m_filterRow->setVisible(on);
    // The header's size hint grows by the row's height, so the view's top margin makes room; the
    // cast holds because the constructor installs a TitleHeader.
    static_cast<TitleHeader *>(horizontalHeader())->band = on ? m_filterRow->height() : 0;
    m_filterRow->sync();
    updateGeometries();
}

void DBGrid::SetRowSelect(bool on)
{
    m_rowSelect = on;
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

bool DBGrid::ReadOnly() const
{
    return m_model->readOnly();
}

void DBGrid::SetReadOnly(bool on)
{
    m_model->setReadOnly(on);
}

void DBGrid::SetTitleSort(bool on)
{
    m_titleSort = on;
    horizontalHeader()->setSortIndicatorShown(on && m_sortColumn >= 0);
}

void DBGrid::SetRowColor(std::function<QColor(DataSet &)> rowColor)
{
    m_model->RowColor = std::move(rowColor);
    viewport()->update();
}

QString DBGrid::FilterText(int position) const
{
    return m_filterRow->text(logicalOf(position));
}

void DBGrid::SetFilterText(int position, const QString &text)
{
    m_filterRow->setText(logicalOf(position), text);
}

void DBGrid::ClearFilterTexts()
{
    m_filterRow->clearTexts();
}

QString DBGrid::FilterCondition() const
{
    std::vector<GridFilter::Column> cols;
    QStringList texts;
    const QStringList all = m_filterRow->texts();
    for (int logical = 0; logical < m_model->columnCount(); ++logical) {
        const Field *f = m_model->fieldOfColumn(logical);
        const QString t = logical < all.size() ? all[logical] : QString();
        // Columns without a field and blank texts add no condition; missing texts count as blank.
        // cols and texts stay paired by index.
        if (!f || t.trimmed().isEmpty())
            continue;
        cols.push_back(GridFilter::columnOf(*f, m_model->columns()[size_t(logical)].PickList));
        texts << t;
    }
    return m_filter.conditions(cols, texts);
}

void DBGrid::ApplyFilter()
{
    // Only an SqlDataSet takes a filter; any other data set makes this do nothing, not even emit.
    auto *ds = dynamic_cast<SqlDataSet *>(GetDataSet());
    if (!ds)
        return;
    // With filtering off the condition is empty, which clears the data set's filter; it is set
    // only when it differs.
    const QString cond = m_filtered ? FilterCondition() : QString();
    if (cond != ds->Filter())
        ds->SetFilter(cond);
    emit filterApplied(cond);
}

void DBGrid::SetFiltered(bool on)
{
    m_filtered = on;
    ApplyFilter();
}

void DBGrid::SortByColumn(int position, bool descending)
{
    const int logical = logicalOf(position);
    DataSet *ds = GetDataSet();
    // Without an open data set nothing changes, sort state included.
    if (logical < 0 || !ds || !ds->Active())
        return;
    m_sortColumn = logical;
    m_sortDescending = descending;
    const DBGridColumn &column = m_model->columns()[size_t(logical)];
    GridSorter::sort(*ds, column.FieldName, descending, m_sortMode, column.SortExpressions);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(logical, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

QString DBGrid::SortField() const
{
    if (m_sortColumn < 0 || m_sortColumn >= int(m_model->columns().size()))
        return {};
    return m_model->columns()[size_t(m_sortColumn)].FieldName;
}

void DBGrid::SetSortIndicator(int position, bool descending)
{
    const int logical = logicalOf(position);
    if (logical < 0)
        return;
    m_sortColumn = logical;
    m_sortDescending = descending;
    // Only records and shows the sort without touching the data; the indicator appears only when
    // title sorting is on.
    horizontalHeader()->setSortIndicatorShown(m_titleSort);
    horizontalHeader()->setSortIndicator(logical, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void DBGrid::onTitleClicked(int logical)
{
    if (!m_titleSort)
        return;
    // A second click on a column sorted ascending sorts it descending; any other click sorts
    // ascending.
    const bool descending = logical == m_sortColumn && !m_sortDescending;
    // SortByColumn takes a visual position, so the clicked logical section is mapped back.
    SortByColumn(horizontalHeader()->visualIndex(logical), descending);
}

QList<int> DBGrid::visibleRowRecNos() const
{
    QList<int> out;
    const int rows = m_model->rowCount();
    if (rows == 0)
        return out;
    // rowAt gives the rows at the viewport's top and bottom pixel; a bottom of -1 means the rows
    // end above it, so the last row is taken. Record numbers are 1-based: rows 0 to 2 give 1, 2,
    // 3.
    int first = rowAt(0);
    int last = rowAt(viewport()->height() - 1);
    if (first < 0)
        return out;
    if (last < 0)
        last = rows - 1;
    for (int r = first; r <= last; ++r)
        out << r + 1;
    return out;
}

QVariantList DBGrid::visibleKeyValues(const QString &fieldName) const
{
    QVariantList out;
    DataSet *ds = GetDataSet();
    Field *f = ds ? ds->FindField(fieldName) : nullptr;
    if (!f)
        return out;
    for (int recNo : visibleRowRecNos())
        ds->WithRecord(recNo, [&] { out << f->AsVariant(); });
    return out;
}

void DBGrid::updateGeometries()
{
    // The header's size hint already holds the filter band, so the viewport
    // margins are right; only the header is cut back to the titles and the
    // filter row put in the band under them.
    QTableView::updateGeometries();
    auto *header = static_cast<TitleHeader *>(horizontalHeader());
    if (!m_showFilterRow || header->isHidden())
        return;
    // Worked out from the viewport, not the header's current geometry: a
    // nested call must land on the same place.
    const QRect rows = viewport()->geometry();
    // The full header height is its size hint clamped to its limits and stands above the viewport;
    // titles take full minus band, the filter row the band just above the rows. Example: full 50,
    // band 22 give titles 28 high at top-50 and the filter row at top-22.
    const int full = std::min(header->maximumHeight(), std::max(header->minimumHeight(), header->sizeHint().height()));
    const int band = std::min(header->band, full);
    header->setGeometry(rows.left(), rows.top() - full, rows.width(), full - band);
    m_filterRow->setGeometry(rows.left(), rows.top() - band, rows.width(), band);
    m_filterRow->sync();
}

void DBGrid::followCursor(int row)
{
    // setCurrentIndex calls currentChanged, which without this guard would set the data set's
    // record number again.
    if (m_following)
        return;
    m_following = true;
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
    } else {
        // Keeps the current column if there is one, else the leftmost visual column, so a cursor
        // move changes only the row.
        const int col =
            std::max(0, currentIndex().isValid() ? currentIndex().column() : horizontalHeader()->logicalIndex(0));
        const QModelIndex idx = m_model->index(row, col);
        selectionModel()->setCurrentIndex(
            idx, QItemSelectionModel::ClearAndSelect |
                     (m_rowSelect ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
        scrollTo(idx);
    }
    m_following = false;
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_following || !current.isValid())
        return;
    DataSet *ds = GetDataSet();
    // Only a change of row moves the data set. View rows are 0-based and record numbers 1-based:
    // row 4 is record 5.
    if (!ds || !ds->Active() || current.row() == previous.row())
        return;
    m_following = true;
    try {
        ds->SetRecNo(current.row() + 1);
    } catch (...) {
        m_following = false;
        followCursor(m_model->currentRow());
        throw;
    }
    m_following = false;
    viewport()->update();
}

void DBGrid::keyPressEvent(QKeyEvent *e)
{
    DataSet *ds = GetDataSet();
    if (ds && ds->Active() && state() != QAbstractItemView::EditingState) {
        // Esc cancels a pending edit or insert only when no cell editor is open; an open editor
        // gets the key itself.
        if (e->key() == Qt::Key_Escape && (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert)) {
            ds->Cancel();
            e->accept();
            return;
        }
        // Down on the last row fetches more before moving.
        if (e->key() == Qt::Key_Down && currentIndex().row() == m_model->rowCount() - 1)
            m_model->ensureRow(currentIndex().row() + 1);
    }
    QTableView::keyPressEvent(e);
}
