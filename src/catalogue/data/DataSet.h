#pragma once
// A cursor over rows with the behaviour of a classic desktop database data
// set: states, navigation with BOF/EOF, editing through an edit buffer,
// events before and after every operation, fields created from the source's
// columns or declared before opening, lookup and calculated fields, and
// notifications to the data sources that controls bind to.
//
// Rows are cached as packed buffers (RowLayout) and fetched from the source
// only when asked for; subclasses supply the rows and write changes back.
#include "catalogue/data/DataError.h"
#include "catalogue/data/Field.h"
#include "catalogue/data/RowLayout.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class DataSource;

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };
// What an OnPostError, OnDeleteError or OnEditError handler wants done.
enum class DataAction { Fail, Abort, Retry };
enum class DataEvent {
    FieldChange,   // a field of the current row changed (the field is given)
    RecordChange,  // the current row was replaced as a whole (post, cancel, edit start)
    DataSetChange, // rows came or went (open, refresh, insert, delete, sort)
    DataSetScroll, // the cursor moved to another row
    LayoutChange,  // fields or the way they show values changed
    UpdateRecord,  // controls must write their pending edits now
    StateChange
};

class DataSet
{
public:
    using NotifyEvent = std::function<void(DataSet &)>;
    using ErrorEvent = std::function<void(DataSet &, const std::exception &, DataAction &)>;
    enum LocateOption : unsigned { CaseInsensitive = 1, PartialKey = 2 };

    DataSet();
    virtual ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    QString Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // Opening and state
    void Open();
    void Close();
    bool Active() const { return m_state != DataSetState::Inactive; }
    // True while Open runs. A source that lets events run while it opens
    // (KeyFirstQuery) may see Open or Close called meanwhile: an Open starts
    // the opening over with the latest statement, a Close stops it.
    bool Opening() const { return m_opening; }
    void SetActive(bool active) { active ? Open() : Close(); }
    DataSetState State() const { return m_state; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    virtual bool CanModify() const { return !m_readOnly; }
    // True when a field of the row in edit or insert state was written.
    bool Modified() const { return m_modified; }
    // In edit or insert state: a row is being written.
    bool Editing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }
    // The rows read may be out of date (a commit changed a table they come
    // from): the next move, search, count, edit or delete in browse state
    // reads them again first. Open and Refresh read afresh anyway.
    void MarkStale() { m_stale = true; }
    bool Stale() const { return m_stale; }

    // Fields. Fields declared before Open (persistent) are bound to the columns
    // of the same name; the other columns get fields of their own.
    const std::vector<Field *> &Fields() const { return m_fields; }
    int FieldCount() const { return int(m_fields.size()); }
    Field *FindField(const QString &name) const;
    Field &FieldByName(const QString &name) const;
    Field &AddField(std::unique_ptr<Field> field);
    template <typename T, typename... Args> T &AddField(Args &&...args)
    {
        return static_cast<T &>(AddField(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    // A field showing LOOKUP's RESULTFIELD for the row whose LOOKUPKEYFIELDS equal this row's KEYFIELDS.
    Field &AddLookupField(const QString &name, FieldType type, int size, const QString &keyFields, DataSet &lookup,
                          const QString &lookupKeyFields, const QString &resultField);
    // A field that OnCalcFields fills.
    Field &AddCalcField(const QString &name, FieldType type, int size = 0);

    // Navigation
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance);
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    bool IsEmpty();
    // 1-based number of the current row; 0 when there is none.
    int RecNo() const;
    void SetRecNo(int recNo);
    // Rows of the result: counted without fetching them all where the source can.
    int RecordCount();
    // FIELDNAMES separated by ';', VALUES a value or a QVariantList with one value per field.
    bool Locate(const QString &fieldNames, const QVariant &values, unsigned options = 0);
    // RESULTFIELDS of the row matching, without moving the cursor; null when none.
    // Several result fields give a QVariantList.
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);

    // Editing
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void Refresh();
    // Posts a modified row, cancels an unmodified one.
    void CheckBrowseMode();

    // Controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Forward-only reading for long walks (exports): rows the cursor has left
    // are released, so a walk over any number of rows holds about one. Moving
    // back over a released row fails until the rows are read again (Refresh,
    // or Close and Open); switching the mode off releases nothing more.
    bool UniDirectional() const { return m_uniDirectional; }
    void SetUniDirectional(bool on) { m_uniDirectional = on; }

    // Cache access for grids and reports
    int FetchedCount() const { return int(m_rows.size()); }
    bool FetchedAll() const { return m_fetchedAll; }
    // Fetches until COUNT rows are cached or the result ends; false when fewer exist.
    bool FetchTo(int count);
    void FetchAll();
    // Runs FN with field reads seeing row RECNO (1-based) instead of the current row.
    void WithRecord(int recNo, const std::function<void()> &fn);
    // Sorts the cached rows (all fetched first) by a field; the cursor stays on its row.
    void SortBy(const QString &fieldName, bool descending = false);
    QString SortField() const { return m_sortField; }
    bool SortDescending() const { return m_sortDescending; }
    // Changes whenever the cached rows change; lookups and indexes compare it.
    unsigned Generation() const { return m_generation; }

    // Events
    NotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    NotifyEvent BeforeInsert, AfterInsert, OnNewRecord;
    NotifyEvent BeforeEdit, AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel;
    NotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    NotifyEvent OnCalcFields, BeforeRefresh, AfterRefresh;
    ErrorEvent OnPostError, OnDeleteError, OnEditError;

protected:
    struct ColumnDef
    {
        QString name;
        FieldType type = FieldType::String;
        int size = 0;
        bool required = false;
        QString originTable, originField, originExpr;
    };

    // Prepares the source and calls defineColumns(); rows are then fetched by fetchRow().
    virtual void openCursor() = 0;
    virtual void closeCursor() {}
    // The next row of the source packed with layout(); false at the end.
    virtual bool fetchRow(QByteArray &row)
    {
        (void)row;
        return false;
    }
    // Rows of the whole result without fetching them, or -1 when unknown.
    virtual int countRows() { return -1; }
    // Writes an inserted or changed row; ROW receives what is to be cached
    // (the values as given, or the row as read back).
    virtual void insertRow(const std::vector<QVariant> &values, const std::vector<bool> &assigned, QByteArray &row);
    virtual void updateRow(const QByteArray &oldRow, const std::vector<QVariant> &values,
                           const std::vector<bool> &changed, QByteArray &row);
    virtual void deleteRow(const QByteArray &oldRow) { (void)oldRow; }
    // Called by Post before the required-field check (e.g. to fill a generated key).
    virtual void prepareWrite() {}
    // Re-reads the rows; the default closes and reopens the source.
    virtual void refreshRows();
    // Fields identifying a row, to find it again after a refresh.
    virtual QStringList keyFieldNames() const { return {}; }
    virtual QVariant readBlob(int column, quint64 id) const;
    // Whether Open fetches every row at once.
    virtual bool fetchAllOnOpen() const { return false; }
    // Fills cached row R when the source left it empty (rows known by key, read later).
    virtual void loadRow(int r) { (void)r; }
    // The row matching VALUES found without reading rows; -1 when none, -2 when not answered.
    virtual int findRowFast(const std::vector<Field *> &fields, const QVariantList &values, unsigned options)
    {
        (void)fields;
        (void)values;
        (void)options;
        return -2;
    }
    // The cached rows were put in ORDER (old row numbers, new order) by a local sort.
    virtual void rowsReordered(const std::vector<int> &order) { (void)order; }
    // Open (REOPEN) or Close was called while the data set was opening.
    virtual void interruptOpening(bool reopen) { (void)reopen; }

    // Data fields declared before opening, in declaration order.
    std::vector<Field *> declaredDataFields() const;
    // Writes a value of the row being edited without the read-only check (generated keys).
    void setEditValue(Field &f, const QVariant &v);
    // The value of F in cached row R (0-based), as the field reads it.
    QVariant valueAt(int r, Field *f);
    void appendRow(QByteArray row);

    void defineColumns(const std::vector<ColumnDef> &columns);
    const RowLayout &layout() const { return m_layout; }
    Field *fieldOfColumn(int column) const;
    void checkActive() const;
    void checkInactive() const;
    void fire(const NotifyEvent &e) { if (e) e(*this); }
    void notify(DataEvent event, Field *field = nullptr);
    void dropCache(); // rows, counts and indexes

    std::vector<QByteArray> m_rows;
    bool m_fetchedAll = false;

private:
    friend class Field;
    friend class DataSource;
    bool fetchNext();
    void setState(DataSetState s);
    void refreshIfStale();
    void beginInsert(bool append);
    void checkOperation(const std::function<void()> &op, const ErrorEvent &handler);
    void endEdit();
    int readRow() const { return m_readOverride >= 0 ? m_readOverride : m_cur; }
    bool hasRow(int r) const { return r >= m_released && size_t(r) < m_rows.size(); }
    void checkNotReleased(int r) const;
    void releasePassedRows();
    // Cached row R, read from the source first when it was left empty.
    const QByteArray &rowData(int r) const
    {
        if (m_rows[size_t(r)].isEmpty())
            const_cast<DataSet *>(this)->loadRow(r);
        return m_rows[size_t(r)];
    }
    QVariant fieldValue(const Field &f) const;
    QVariant oldFieldValue(const Field &f) const;
    void writeFieldValue(Field &f, const QVariant &v);
    void ensureCalc(int r) const;
    int findRow(const std::vector<Field *> &fields, const QVariantList &values, unsigned options);
    bool rowMatches(int r, const std::vector<Field *> &fields, const QVariantList &values, unsigned options);
    std::vector<Field *> fieldList(const QString &names) const;
    void applySort();
    void positionAfterRefresh(const QVariantList &key, const QStringList &keyNames, int oldIndex);

    QString m_name;
    int m_tag = 0;
    DataSetState m_state = DataSetState::Inactive;
    bool m_readOnly = false;
    bool m_opening = false;
    bool m_modified = false;
    bool m_editing = false;
    bool m_stale = false;
    std::vector<std::unique_ptr<Field>> m_owned;
    std::vector<Field *> m_fields;
    std::vector<Field *> m_calcFields;
    RowLayout m_layout;

    int m_cur = 0;
    int m_readOverride = -1;
    bool m_bof = true, m_eof = true;
    int m_count = -1; // rows of the result when counted without fetching
    unsigned m_generation = 1;

    std::vector<QVariant> m_edit;
    std::vector<bool> m_editSet;

    mutable std::vector<QVariant> m_calcValues;
    mutable int m_calcRow = -1;
    mutable unsigned m_calcGeneration = 0;
    mutable int m_blobRow = -1, m_blobColumn = -1;
    mutable unsigned m_blobGeneration = 0;
    mutable QVariant m_blobValue;

    struct Index
    {
        unsigned generation = 0;
        QHash<QString, int> rows;
    };
    std::map<std::pair<int, bool>, Index> m_indexes;

    QString m_sortField;
    bool m_sortDescending = false;

    bool m_uniDirectional = false;
    int m_released = 0; // rows before this one were released by a forward-only walk

    int m_disableCount = 0;
    bool m_pendingNotify = false;
    DataSetState m_stateAtDisable = DataSetState::Inactive;
    std::vector<DataSource *> m_sources;
};

// DisableControls for the length of a scope: the controls come back on every
// way out.
class ControlsDisabled
{
public:
    explicit ControlsDisabled(DataSet &ds) : m_ds(ds) { m_ds.DisableControls(); }
    ~ControlsDisabled() { m_ds.EnableControls(); }
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    DataSet &m_ds;
};
