/*
 * Implements a cursor over rows kept as packed byte arrays in m_rows, decoded through m_layout,
 * with fields bound to columns when the result's columns are defined. Open calls openCursor and
 * fetches rows lazily through fetchRow; navigation, Locate and Lookup fetch only as far as they
 * need. m_generation is bumped whenever rows are added, removed, replaced or reordered, so the
 * blob cache, calculated values and hash indexes know when to rebuild. Editing unpacks the current
 * row into m_edit, writes pass through writeFieldValue, and Post packs the buffer back inside
 * checkOperation. Changes reach attached DataSource objects through notify, held back while
 * controls are disabled, and reach handlers through fire.
 */
#include "catalogue/data/DataSet.h"

#include "core/ScopedValue.h"

#include "catalogue/data/DataSource.h"

#include <QDate>
#include <algorithm>
#include <numeric>

namespace {

bool isTextType(FieldType t)
{
    return t == FieldType::String || t == FieldType::Memo;
}

// A text form of a value that equal values share (index keys).
QString keyText(const QVariant &v, bool fold)
{
    // Integers and whole doubles share one form, so an Int 3 and a Double 3.0 give the same key;
    // other doubles keep 17 significant digits so distinct values stay distinct; dates use the
    // Julian day; other values fold case only when fold is set.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // e.g. 3.0 gives "3", while 2.5 fails the test and gives "2.5".
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDate:
        return QString::number(v.toDate().toJulianDay());
    default:
        return fold ? v.toString().toCaseFolded() : v.toString();
    }
}

int compareValues(const QVariant &a, const QVariant &b)
{
    // Null sorts before any value, and two nulls are equal; the type of a picks the comparison, so
    // b is converted to it, and strings compare without case.
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (a.typeId()) {
    case QMetaType::QString:
        return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool: {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime: {
        const QPartialOrdering o = QVariant::compare(a, b);
        return o == QPartialOrdering::Less ? -1 : (o == QPartialOrdering::Greater ? 1 : 0);
    }
    default: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
}

} // namespace

QString ErrorText(const std::exception &e)
{
    // A DataError keeps its QString text, avoiding a round trip through the UTF-8 what() text.
    if (auto *d = dynamic_cast<const DataError *>(&e))
        return d->text();
    return QString::fromUtf8(e.what());
}

DataSet::DataSet() = default;

DataSet::~DataSet()
{
    // Each attached source is told through forgetDataSet before the dataset goes away.
    for (DataSource *s : m_sources)
        s->forgetDataSet();
}

// ---------------------------------------------------------------- fields

Field *DataSet::FindField(const QString &name) const
{
    // Bound fields are searched first; while closed, declared fields are also searched, skipping
    // automatic ones left from an earlier opening. Names compare case-insensitively.
    for (Field *f : m_fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    if (!Active()) // declared fields are known before opening
        for (const auto &f : m_owned)
            if (!f->m_autoCreated && f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
                return f.get();
    return nullptr;
}

Field &DataSet::FieldByName(const QString &name) const
{
    Field *f = FindField(name);
    if (!f)
        throw DataError(QStringLiteral("Field '%1' not found").arg(name));
    return *f;
}

Field &DataSet::AddField(std::unique_ptr<Field> field)
{
    checkInactive();
    // Names compare without case, so "Titolo" and "TITOLO" clash.
    for (auto it = m_owned.begin(); it != m_owned.end(); ++it)
        if ((*it)->FieldName().compare(field->FieldName(), Qt::CaseInsensitive) == 0) {
            if (!(*it)->m_autoCreated)
                throw DataError(QStringLiteral("Duplicate field name '%1'").arg(field->FieldName()));
            // An automatic field of an earlier opening gives way to the declared one.
            m_owned.erase(it);
            break;
        }
    field->m_dataSet = this;
    m_owned.push_back(std::move(field));
    // The returned reference points at the heap object, so it stays valid as m_owned grows.
    return *m_owned.back();
}

Field &DataSet::AddLookupField(const QString &name, FieldType type, int size, const QString &keyFields,
                               DataSet &lookup, const QString &lookupKeyFields, const QString &resultField)
{
    Field &f = AddField(std::make_unique<Field>(name, type, size));
    f.SetKind(FieldKind::Lookup);
    f.SetKeyFields(keyFields);
    f.SetLookupDataSet(&lookup);
    f.SetLookupKeyFields(lookupKeyFields);
    f.SetLookupResultField(resultField);
    return f;
}

Field &DataSet::AddCalcField(const QString &name, FieldType type, int size)
{
    Field &f = AddField(std::make_unique<Field>(name, type, size));
    f.SetKind(FieldKind::Calculated);
    return f;
}

void DataSet::defineColumns(const std::vector<ColumnDef> &columns)
{
    // Rebuilds the field list for a new set of result columns: each column binds to an unbound
    // data field of its name or to a new automatic field and gets a slot in m_layout; declared
    // calculated and lookup fields follow after all columns.
    m_layout.clear();
    m_fields.clear();
    m_calcFields.clear();
    // Every field starts unbound, so a field bound earlier in this pass is skipped and two columns
    // of one name take two fields.
    for (auto &f : m_owned)
        f->m_column = -1;
    for (const ColumnDef &c : columns) {
        Field *f = nullptr;
        for (auto &o : m_owned)
            if (o->Kind() == FieldKind::Data && o->m_column < 0 && o->FieldName().compare(c.name, Qt::CaseInsensitive) == 0)
                f = o.get();
        if (f && f->m_autoCreated && f->DataType() != c.type) {
            // The column changed type since the last opening: a fresh field.
            f->m_name += QStringLiteral("\x01old");
            f = nullptr;
        }
        if (!f) {
            auto nf = std::make_unique<Field>(c.name, c.type, c.size);
            nf->m_autoCreated = true;
            nf->m_required = c.required;
            nf->m_dataSet = this;
            f = nf.get();
            m_owned.push_back(std::move(nf));
        }
        // A declared size of 0 takes the column's size; a nonzero declared size is kept.
        if (f->m_size == 0)
            f->m_size = c.size;
        f->m_originTable = c.originTable;
        f->m_originField = c.originField;
        f->m_originExpr = c.originExpr;
        f->m_column = m_layout.add(f->DataType());
        f->m_index = int(m_fields.size());
        m_fields.push_back(f);
    }
    // A declared data field that matched no column makes the whole definition fail; calculated
    // fields get a slot in m_calcValues by position, lookup fields only an index.
    for (auto &o : m_owned) {
        if (o->m_autoCreated)
            continue;
        if (o->Kind() == FieldKind::Data) {
            if (o->m_column < 0)
                throw DataError(QStringLiteral("Field '%1' not found").arg(o->FieldName()));
            continue;
        }
        if (o->Kind() == FieldKind::Calculated) {
            o->m_column = int(m_calcFields.size());
            m_calcFields.push_back(o.get());
        }
        o->m_index = int(m_fields.size());
        m_fields.push_back(o.get());
    }
}

std::vector<Field *> DataSet::declaredDataFields() const
{
    std::vector<Field *> out;
    for (const auto &f : m_owned)
        if (!f->m_autoCreated && f->Kind() == FieldKind::Data)
            out.push_back(f.get());
    return out;
}

void DataSet::setEditValue(Field &f, const QVariant &v)
{
    // Stores a converted value without the ReadOnly check, OnValidate or OnChange that
    // writeFieldValue applies.
    if (!m_editing || f.Kind() != FieldKind::Data)
        throw DataError(QStringLiteral("Dataset not in edit or insert mode"));
    m_edit[size_t(f.m_column)] = f.convert(v);
    m_editSet[size_t(f.m_column)] = true;
    m_modified = true;
    m_calcRow = -1;
    notify(DataEvent::FieldChange, &f);
}

void DataSet::appendRow(QByteArray row)
{
    m_rows.push_back(std::move(row));
    ++m_generation;
}

Field *DataSet::fieldOfColumn(int column) const
{
    for (Field *f : m_fields)
        if (f->Kind() == FieldKind::Data && f->m_column == column)
            return f;
    return nullptr;
}

std::vector<Field *> DataSet::fieldList(const QString &names) const
{
    std::vector<Field *> out;
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out.push_back(&FieldByName(n.trimmed()));
    return out;
}

// ---------------------------------------------------------------- values

QVariant DataSet::fieldValue(const Field &f) const
{
    if (f.Kind() == FieldKind::Lookup)
        return f.lookupValue();
    const int r = readRow();
    if (f.Kind() == FieldKind::Calculated) {
        if (!Active() || !hasRow(r) || f.m_column < 0)
            return QVariant();
        ensureCalc(r);
        return m_calcValues[size_t(f.m_column)];
    }
    if (!Active() || f.m_column < 0 || !hasRow(r))
        return QVariant();
    // Only the current row while editing reads from the edit buffer; any other row reads from its
    // packed data.
    const bool fromEdit = m_editing && r == m_cur;
    QVariant v = fromEdit ? m_edit[size_t(f.m_column)] : m_layout.value(rowData(r), f.m_column);
    // A BlobId in the row is read on demand: one blob is cached per row, column and generation,
    // and a blob read while editing is stored in the edit buffer so later reads skip the fetch.
    if (v.userType() == qMetaTypeId<BlobId>()) {
        if (m_blobRow == r && m_blobColumn == f.m_column && m_blobGeneration == m_generation && !fromEdit)
            return m_blobValue;
        const QVariant data = readBlob(f.m_column, v.value<BlobId>().id);
        if (fromEdit) {
            const_cast<DataSet *>(this)->m_edit[size_t(f.m_column)] = data;
        } else {
            m_blobRow = r;
            m_blobColumn = f.m_column;
            m_blobGeneration = m_generation;
            m_blobValue = data;
        }
        return data;
    }
    return v;
}

QVariant DataSet::oldFieldValue(const Field &f) const
{
    // While inserting there is no earlier value; while editing, the packed row still holds the
    // value from before the edit.
    if (f.Kind() != FieldKind::Data || !Active() || !hasRow(m_cur) || m_state == DataSetState::Insert)
        return QVariant();
    if (!m_editing)
        return fieldValue(f);
    QVariant v = m_layout.value(rowData(m_cur), f.m_column);
    if (v.userType() == qMetaTypeId<BlobId>())
        v = readBlob(f.m_column, v.value<BlobId>().id);
    return v;
}

QVariant DataSet::readBlob(int column, quint64 id) const
{
    (void)column;
    (void)id;
    return QVariant();
}

void DataSet::writeFieldValue(Field &f, const QVariant &v)
{
    // Lookup fields hand the value to the field; calculated ones accept writes only inside
    // OnCalcFields or while editing, and only OnCalcFields writes go without a FieldChange.
    if (f.Kind() == FieldKind::Lookup) {
        f.setLookupValue(v);
        return;
    }
    if (f.Kind() == FieldKind::Calculated) {
        if (m_state != DataSetState::CalcFields && !m_editing)
            throw DataError(QStringLiteral("Dataset not in edit or insert mode"));
        ensureCalc(readRow());
        m_calcValues[size_t(f.m_column)] = v;
        if (m_state != DataSetState::CalcFields)
            notify(DataEvent::FieldChange, &f);
        return;
    }
    if (!m_editing || m_state == DataSetState::CalcFields)
        throw DataError(QStringLiteral("Dataset not in edit or insert mode"));
    if (f.ReadOnly())
        throw DataError(QStringLiteral("Il campo '%1' non si può modificare.").arg(f.DisplayName()));
    const size_t col = size_t(f.m_column);
    // The old value is put back if OnValidate throws, so a rejected value never stays in the
    // buffer; m_editSet and m_modified change only after validation passes.
    const QVariant before = m_edit[col];
    m_edit[col] = v;
    if (f.OnValidate) {
        try {
            f.OnValidate(f);
        } catch (...) {
            m_edit[col] = before;
            throw;
        }
    }
    m_editSet[col] = true;
    m_modified = true;
    m_calcRow = -1;
    if (f.OnChange)
        f.OnChange(f);
    notify(DataEvent::FieldChange, &f);
    // Lookup fields keyed by this field show another value now.
    for (Field *l : m_fields)
        if (l->Kind() == FieldKind::Lookup &&
            l->KeyFields().split(QLatin1Char(';')).contains(f.FieldName(), Qt::CaseInsensitive))
            notify(DataEvent::FieldChange, l);
}

void DataSet::ensureCalc(int r) const
{
    // Calculated values are kept for one row until the row or the generation changes.
    if (m_calcFields.empty() || (m_calcRow == r && m_calcGeneration == m_generation))
        return;
    auto *self = const_cast<DataSet *>(this);
    m_calcValues.assign(m_calcFields.size(), QVariant());
    // m_calcRow is set before the handler runs, so a calculated field read inside it returns the
    // values so far instead of recursing; every value starts as null.
    m_calcRow = r;
    m_calcGeneration = m_generation;
    if (!OnCalcFields)
        return;
    const DataSetState saved = m_state;
    const int savedOverride = m_readOverride;
    // CalcFields state lets the handler's writes through quietly; state and read override are
    // restored even when the handler throws.
    self->m_state = DataSetState::CalcFields;
    self->m_readOverride = r;
    try {
        OnCalcFields(*self);
    } catch (...) {
        self->m_state = saved;
        self->m_readOverride = savedOverride;
        throw;
    }
    self->m_state = saved;
    self->m_readOverride = savedOverride;
}

QVariant DataSet::valueAt(int r, Field *f)
{
    QVariant v;
    const int saved = m_readOverride;
    // m_readOverride holds r only for this one AsVariant call and is restored even on exception.
    m_readOverride = r;
    try {
        v = f->AsVariant();
    } catch (...) {
        m_readOverride = saved;
        throw;
    }
    m_readOverride = saved;
    return v;
}

void DataSet::WithRecord(int recNo, const std::function<void()> &fn)
{
    checkActive();
    // recNo is one-based: WithRecord(3, fn) fetches at least three rows and runs fn with the
    // override at row index 2.
    FetchTo(recNo);
    if (!hasRow(recNo - 1))
        throw DataError(QStringLiteral("Record %1 out of range").arg(recNo));
    const int saved = m_readOverride;
    m_readOverride = recNo - 1;
    try {
        fn();
    } catch (...) {
        m_readOverride = saved;
        throw;
    }
    m_readOverride = saved;
}

// ---------------------------------------------------------------- open, close, fetch

void DataSet::checkActive() const
{
    if (!Active())
        throw DataError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void DataSet::checkInactive() const
{
    if (Active())
        throw DataError(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void DataSet::dropCache()
{
    // Forgets every cached row, the count, indexes, blob and calculated values; bumping the
    // generation invalidates anything keyed to the old one.
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_released = 0;
    m_fetchedAll = false;
    m_count = -1;
    m_indexes.clear();
    m_calcRow = -1;
    m_blobRow = -1;
    m_blobValue = QVariant();
    ++m_generation;
}

void DataSet::Open()
{
    // A call while the cursor is still opening goes to interruptOpening instead of reentering.
    if (m_opening) {
        interruptOpening(true);
        return;
    }
    if (Active())
        return;
    fire(BeforeOpen);
    dropCache();
    m_stale = false;
    try {
        // m_opening stays set only while the cursor opens and the first rows arrive, which keeps
        // refreshIfStale from running then.
        const ScopedMark opening(m_opening, true);
        openCursor();
        m_cur = 0;
        // Only the first row is fetched unless fetchAllOnOpen asks for all or a sort needs every
        // row.
        fetchNext();
        if (fetchAllOnOpen())
            FetchAll();
        if (!m_sortField.isEmpty())
            applySort();
    } catch (...) {
        // State changes to Browse only after success, so a failed Open leaves the dataset inactive
        // with an empty cache.
        closeCursor();
        dropCache();
        throw;
    }
    m_bof = true;
    m_eof = m_rows.empty();
    m_editing = false;
    m_modified = false;
    setState(DataSetState::Browse);
    notify(DataEvent::DataSetChange);
    fire(AfterOpen);
    // AfterScroll fires only when there is a row to be on.
    if (!m_rows.empty())
        fire(AfterScroll);
}

void DataSet::Close()
{
    if (m_opening) {
        interruptOpening(false);
        return;
    }
    if (!Active())
        return;
    fire(BeforeClose);
    m_editing = false;
    m_modified = false;
    m_stale = false;
    closeCursor();
    dropCache();
    m_cur = 0;
    m_bof = m_eof = true;
    setState(DataSetState::Inactive);
    notify(DataEvent::DataSetChange);
    fire(AfterClose);
}

bool DataSet::fetchNext()
{
    // Once fetchRow reports the end, m_fetchedAll stops any further call to it.
    if (m_fetchedAll)
        return false;
    QByteArray row;
    if (!fetchRow(row)) {
        m_fetchedAll = true;
        return false;
    }
    m_rows.push_back(std::move(row));
    ++m_generation;
    return true;
}

void DataSet::checkNotReleased(int r) const
{
    if (r < m_released)
        throw DataError(QStringLiteral("Operation not allowed on a unidirectional dataset"));
}

void DataSet::releasePassedRows()
{
    // An empty array gives the row's memory back; the slot keeps row numbers stable.
    for (; m_released < m_cur; ++m_released)
        m_rows[size_t(m_released)] = QByteArray();
}

bool DataSet::FetchTo(int count)
{
    // count is a number of rows: FetchTo(5) makes rows 0 to 4 available and returns false if fewer
    // exist.
    while (int(m_rows.size()) < count)
        if (!fetchNext())
            return false;
    return true;
}

void DataSet::FetchAll()
{
    while (fetchNext()) {
    }
}

int DataSet::RecordCount()
{
    if (!Active())
        return 0;
    refreshIfStale();
    // While inserting, the unposted placeholder sits in m_rows and is not counted.
    const int placeholder = m_state == DataSetState::Insert ? 1 : 0;
    if (m_fetchedAll)
        return int(m_rows.size()) - placeholder;
    if (m_count < 0) {
        m_count = countRows();
        // A negative countRows means no count is available, so every row is fetched instead.
        if (m_count < 0) {
            FetchAll();
            return int(m_rows.size()) - placeholder;
        }
        // Rows posted or deleted before the count ran are already in it.
    }
    // The larger of the counted and cached numbers, e.g. a count of 100 with 40 rows fetched gives
    // 100.
    return std::max(m_count, int(m_rows.size()) - placeholder);
}

// ---------------------------------------------------------------- navigation

bool DataSet::IsEmpty()
{
    if (!Active())
        return true;
    refreshIfStale();
    if (m_rows.empty())
        fetchNext();
    return m_rows.empty();
}

int DataSet::RecNo() const
{
    if (!Active() || m_rows.empty())
        return 0;
    return m_cur + 1;
}

void DataSet::SetRecNo(int recNo)
{
    checkActive();
    // The move is relative, e.g. from RecNo 3, SetRecNo(7) moves by 4.
    MoveBy(recNo - RecNo());
}

void DataSet::First()
{
    checkActive();
    CheckBrowseMode();
    refreshIfStale();
    // On a unidirectional dataset whose first row was released, First throws.
    checkNotReleased(0);
    fire(BeforeScroll);
    FetchTo(1);
    m_cur = 0;
    m_bof = true;
    m_eof = m_rows.empty();
    notify(DataEvent::DataSetScroll);
    fire(AfterScroll);
}

void DataSet::Last()
{
    checkActive();
    CheckBrowseMode();
    refreshIfStale();
    fire(BeforeScroll);
    FetchAll();
    m_cur = m_rows.empty() ? 0 : int(m_rows.size()) - 1;
    m_eof = true;
    m_bof = m_rows.empty();
    notify(DataEvent::DataSetScroll);
    fire(AfterScroll);
}

int DataSet::MoveBy(int distance)
{
    checkActive();
    CheckBrowseMode();
    refreshIfStale();
    if (distance == 0)
        return 0;
    if (distance < 0)
        checkNotReleased(std::max(0, m_cur + distance));
    fire(BeforeScroll);
    int moved = 0;
    // Jumps rather than steps, so that positioning by row number costs the same anywhere.
    if (distance > 0) {
        m_bof = false;
        // At row 2, moving 5 needs 8 rows; if only 6 exist, moved is 3 and eof is set.
        const bool reached = FetchTo(m_cur + distance + 1);
        moved = reached ? distance : std::max(0, int(m_rows.size()) - 1 - m_cur);
        m_cur += moved;
        if (!reached)
            m_eof = true;
        else if (moved > 0)
            m_eof = false;
        if (m_uniDirectional)
            releasePassedRows();
    } else {
        m_eof = m_rows.empty();
        // Backward moves stop at row 0: at row 2, MoveBy(-5) moves -2 and sets bof.
        moved = std::max(distance, -m_cur);
        m_cur += moved;
        if (moved > distance)
            m_bof = true;
        else if (moved < 0)
            m_bof = false;
    }
    if (moved != 0)
        notify(DataEvent::DataSetScroll);
    fire(AfterScroll);
    return moved;
}

bool DataSet::rowMatches(int r, const std::vector<Field *> &fields, const QVariantList &values, unsigned options)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        Field *f = fields[i];
        const QVariant want = i < size_t(values.size()) ? values[qsizetype(i)] : QVariant();
        const QVariant have = valueAt(r, f);
        // A missing, null or invalid wanted value, or an empty string for a non-text field,
        // matches only null.
        if (want.isNull() || !want.isValid() || (want.typeId() == QMetaType::QString && want.toString().isEmpty() &&
                                                  !isTextType(f->DataType()))) {
            if (!have.isNull())
                return false;
            continue;
        }
        if (have.isNull())
            return false;
        // Text fields, non-data fields and string values compare as strings, honouring
        // CaseInsensitive and PartialKey (prefix match); other values are converted to the field's
        // type first, and a failed conversion is a mismatch.
        if (isTextType(f->DataType()) || f->Kind() != FieldKind::Data || have.typeId() == QMetaType::QString) {
            const QString h = have.toString(), w = want.toString();
            const Qt::CaseSensitivity cs = (options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if ((options & PartialKey) ? !h.startsWith(w, cs) : h.compare(w, cs) != 0)
                return false;
            continue;
        }
        QVariant w;
        try {
            w = f->convert(want);
        } catch (const DataError &) {
            return false;
        }
        if (compareValues(have, w) != 0)
            return false;
    }
    return true;
}

int DataSet::findRow(const std::vector<Field *> &fields, const QVariantList &values, unsigned options)
{
    // findRowFast returns -2 when it has no answer; any other value is final.
    if (const int fast = findRowFast(fields, values, options); fast != -2)
        return fast;
    // One data field, whole values, every row cached: a hash index answers.
    if (fields.size() == 1 && !(options & PartialKey) && fields[0]->Kind() == FieldKind::Data && m_fetchedAll &&
        m_rows.size() > 16 && !values.isEmpty() && !values[0].isNull()) {
        Field *f = fields[0];
        const bool fold = (options & CaseInsensitive) && isTextType(f->DataType());
        QVariant want = values[0];
        // Non-text wanted values are converted to the field's type first, so the string "7" finds
        // an integer 7.
        if (!isTextType(f->DataType())) {
            try {
                want = f->convert(want);
            } catch (const DataError &) {
                return -1;
            }
        }
        // There is one index per column and fold flag, rebuilt when the generation has moved on;
        // null and blob values are left out.
        Index &ix = m_indexes[{f->m_column, fold}];
        if (ix.generation != m_generation) {
            ix.rows.clear();
            for (int r = int(m_rows.size()) - 1; r >= m_released; --r) {
                const QVariant v = m_layout.value(rowData(r), f->m_column);
                if (!v.isNull() && v.userType() != qMetaTypeId<BlobId>())
                    ix.rows.insert(keyText(v, fold), r);
            }
            ix.generation = m_generation;
        }
        const auto it = ix.rows.constFind(keyText(want, fold));
        if (it == ix.rows.constEnd())
            return -1;
        // The row being edited shows its edit buffer, which the index does not know.
        if (m_editing && *it == m_cur && !rowMatches(*it, fields, values, options))
            return -1;
        return *it;
    }
    for (int r = 0;; ++r) {
        if (!hasRow(r) && !FetchTo(r + 1))
            return -1;
        if (rowMatches(r, fields, values, options))
            return r;
    }
}

bool DataSet::Locate(const QString &fieldNames, const QVariant &values, unsigned options)
{
    checkActive();
    CheckBrowseMode();
    refreshIfStale();
    const std::vector<Field *> fields = fieldList(fieldNames);
    // A single value is wrapped in a list so one-field and multi-field searches share findRow.
    const QVariantList list = values.typeId() == QMetaType::QVariantList ? values.toList() : QVariantList{values};
    const int r = findRow(fields, list, options);
    if (r < 0)
        return false;
    fire(BeforeScroll);
    // Locate stays put when nothing matches; a successful move clears both bof and eof.
    m_cur = r;
    m_bof = m_eof = false;
    notify(DataEvent::DataSetScroll);
    fire(AfterScroll);
    return true;
}

QVariant DataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    if (!Active())
        return QVariant();
    refreshIfStale();
    const std::vector<Field *> fields = fieldList(keyFields);
    const QVariantList list = keyValues.typeId() == QMetaType::QVariantList ? keyValues.toList() : QVariantList{keyValues};
    const std::vector<Field *> results = fieldList(resultFields);
    const int r = findRow(fields, list, 0);
    if (r < 0)
        return QVariant();
    // One result field gives its value; several give a list in the order named.
    if (results.size() == 1)
        return valueAt(r, results[0]);
    QVariantList out;
    for (Field *f : results)
        out << valueAt(r, f);
    return out;
}

// ---------------------------------------------------------------- editing

void DataSet::refreshIfStale()
{
    // A row being written is the user's: it is re-read once back in browse state.
    if (!m_stale || m_state != DataSetState::Browse || m_opening)
        return;
    Refresh();
}

void DataSet::setState(DataSetState s)
{
    // Setting the same state again sends no StateChange.
    if (s == m_state)
        return;
    m_state = s;
    notify(DataEvent::StateChange);
}

void DataSet::checkOperation(const std::function<void()> &op, const ErrorEvent &handler)
{
    // op is retried in a loop: the handler may leave the action at Fail to rethrow, choose Abort
    // to turn the error into a silent EAbort, or choose any other action to run op again. An
    // EAbort passes without consulting the handler.
    for (;;) {
        try {
            op();
            return;
        } catch (const EAbort &) {
            throw;
        } catch (const std::exception &e) {
            DataAction action = DataAction::Fail;
            if (handler)
                handler(*this, e, action);
            if (action == DataAction::Fail)
                throw;
            if (action == DataAction::Abort)
                Abort();
        }
    }
}

void DataSet::CheckBrowseMode()
{
    checkActive();
    if (!m_editing)
        return;
    // UpdateRecord lets controls push pending input before m_modified decides between Post and
    // Cancel.
    notify(DataEvent::UpdateRecord);
    if (m_modified)
        Post();
    else
        Cancel();
}

void DataSet::Append()
{
    beginInsert(true);
}

void DataSet::Insert()
{
    beginInsert(false);
}

void DataSet::beginInsert(bool append)
{
    checkActive();
    CheckBrowseMode();
    if (!CanModify())
        throw DataError(QStringLiteral("Questi dati sono di sola lettura."));
    fire(BeforeInsert);
    fire(BeforeScroll);
    const int oldCur = m_cur;
    if (m_rows.empty())
        FetchTo(1);
    // Append puts the placeholder after the cached rows, Insert at the current row, e.g. at row 3
    // Insert makes it row 3 and shifts the old row to 4.
    const int at = append || m_rows.empty() ? int(m_rows.size()) : m_cur;
    m_rows.insert(m_rows.begin() + at, m_layout.emptyRow());
    ++m_generation;
    m_cur = at;
    m_edit.assign(size_t(m_layout.count()), QVariant());
    m_editSet.assign(size_t(m_layout.count()), false);
    m_editing = true;
    m_calcRow = -1;
    setState(DataSetState::Insert);
    // If OnNewRecord throws, the placeholder is removed and the cursor returns to its old row,
    // clamped to the rows left.
    try {
        fire(OnNewRecord);
    } catch (...) {
        m_rows.erase(m_rows.begin() + at);
        ++m_generation;
        m_cur = std::min(oldCur, std::max(0, int(m_rows.size()) - 1));
        m_editing = false;
        setState(DataSetState::Browse);
        throw;
    }
    m_modified = false;
    m_bof = m_eof = false;
    notify(DataEvent::DataSetChange);
    fire(AfterInsert);
    fire(AfterScroll);
}

void DataSet::Edit()
{
    checkActive();
    if (m_editing)
        return;
    // Editing an empty dataset starts an append instead.
    if (IsEmpty()) {
        Append();
        return;
    }
    if (!CanModify())
        throw DataError(QStringLiteral("Questi dati sono di sola lettura."));
    fire(BeforeEdit);
    checkOperation(
        [&] {
            m_edit = m_layout.unpack(rowData(m_cur));
            m_editSet.assign(m_edit.size(), false);
        },
        OnEditError);
    m_editing = true;
    m_modified = false;
    m_calcRow = -1;
    setState(DataSetState::Edit);
    notify(DataEvent::RecordChange);
    fire(AfterEdit);
}

void DataSet::insertRow(const std::vector<QVariant> &values, const std::vector<bool> &, QByteArray &row)
{
    row = m_layout.pack(values);
}

void DataSet::updateRow(const QByteArray &, const std::vector<QVariant> &values, const std::vector<bool> &,
                        QByteArray &row)
{
    row = m_layout.pack(values);
}

void DataSet::endEdit()
{
    m_editing = false;
    m_modified = false;
    m_edit.clear();
    m_editSet.clear();
    m_calcRow = -1;
    ++m_generation;
}

void DataSet::Post()
{
    checkActive();
    if (!m_editing)
        return;
    notify(DataEvent::UpdateRecord);
    fire(BeforePost);
    // A BeforePost handler may cancel, which ends editing.
    if (!m_editing) // a handler cancelled
        return;
    const bool inserting = m_state == DataSetState::Insert;
    // An edit that leaves an indexed column as it was keeps that index valid.
    struct KeptIndex
    {
        Index *index;
        int column;
        bool fold;
        QVariant before;
    };
    // Each index that was valid before the post records the current row's old key; after posting,
    // an index whose key for this row is unchanged is marked current again instead of being
    // rebuilt.
    std::vector<KeptIndex> kept;
    if (!inserting)
        for (auto &[key, ix] : m_indexes)
            if (ix.generation == m_generation)
                kept.push_back({&ix, key.first, key.second, m_layout.value(m_rows[size_t(m_cur)], key.first)});
    checkOperation(
        [&] {
            prepareWrite();
            // The required check reads through fieldValue, so it sees the edit buffer; read-only
            // fields are exempt.
            for (Field *f : m_fields)
                if (f->Kind() == FieldKind::Data && f->Required() && !f->ReadOnly() && fieldValue(*f).isNull())
                    throw DataError(QStringLiteral("Il campo '%1' è obbligatorio.").arg(f->DisplayName()));
            QByteArray row;
            if (inserting)
                insertRow(m_edit, m_editSet, row);
            else
                updateRow(rowData(m_cur), m_edit, m_editSet, row);
            // The cached row is replaced only when the write succeeded.
            m_rows[size_t(m_cur)] = row;
        },
        OnPostError);
    if (inserting && m_count >= 0)
        ++m_count;
    endEdit();
    for (const KeptIndex &k : kept) {
        const QVariant now = m_layout.value(m_rows[size_t(m_cur)], k.column);
        if (now.isNull() == k.before.isNull() && keyText(now, k.fold) == keyText(k.before, k.fold))
            k.index->generation = m_generation;
    }
    setState(DataSetState::Browse);
    notify(DataEvent::RecordChange);
    fire(AfterPost);
}

void DataSet::Cancel()
{
    checkActive();
    if (!m_editing)
        return;
    fire(BeforeCancel);
    if (m_state == DataSetState::Insert) {
        // Cancelling an insert removes the placeholder; if it was the last cached row, the next
        // row is fetched or the cursor steps back.
        m_rows.erase(m_rows.begin() + m_cur);
        if (m_cur >= int(m_rows.size()) && !FetchTo(m_cur + 1))
            m_cur = std::max(0, int(m_rows.size()) - 1);
    }
    endEdit();
    m_bof = m_eof = m_rows.empty();
    setState(DataSetState::Browse);
    notify(DataEvent::DataSetChange);
    fire(AfterCancel);
}

void DataSet::Delete()
{
    checkActive();
    if (m_state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (IsEmpty())
        throw DataError(QStringLiteral("Non c'è nessuna riga su cui operare."));
    if (!CanModify())
        throw DataError(QStringLiteral("Questi dati sono di sola lettura."));
    notify(DataEvent::UpdateRecord);
    fire(BeforeDelete);
    fire(BeforeScroll);
    // The row leaves the cache only after deleteRow succeeded.
    checkOperation([&] { deleteRow(rowData(m_cur)); }, OnDeleteError);
    m_rows.erase(m_rows.begin() + m_cur);
    if (m_count > 0)
        --m_count;
    if (m_editing)
        endEdit();
    else
        ++m_generation;
    // After the last cached row is deleted, the next is fetched if any; otherwise the cursor steps
    // back, e.g. deleting row 4 of 5 with none left leaves it at row 3.
    if (m_cur >= int(m_rows.size()) && !FetchTo(m_cur + 1))
        m_cur = std::max(0, int(m_rows.size()) - 1);
    m_bof = m_rows.empty();
    m_eof = m_rows.empty();
    setState(DataSetState::Browse);
    notify(DataEvent::DataSetChange);
    fire(AfterDelete);
    fire(AfterScroll);
}

void DataSet::refreshRows()
{
    closeCursor();
    dropCache();
    openCursor();
}

void DataSet::Refresh()
{
    checkActive();
    CheckBrowseMode();
    m_stale = false;
    fire(BeforeRefresh);
    // Key values of the current row are saved before the rows are dropped, so positionAfterRefresh
    // can find the same record; without keys or a match it falls back to the old row number.
    const QStringList keyNames = keyFieldNames();
    QVariantList key;
    if (hasRow(m_cur))
        for (const QString &k : keyNames)
            key << FieldByName(k).AsVariant();
    const int oldIndex = m_cur;
    refreshRows();
    if (!m_sortField.isEmpty())
        applySort();
    positionAfterRefresh(key, keyNames, oldIndex);
    notify(DataEvent::DataSetChange);
    fire(AfterRefresh);
}

void DataSet::positionAfterRefresh(const QVariantList &key, const QStringList &keyNames, int oldIndex)
{
    m_cur = 0;
    bool found = false;
    if (!key.isEmpty() && !key[0].isNull()) {
        std::vector<Field *> fields;
        for (const QString &k : keyNames)
            fields.push_back(&FieldByName(k));
        const int r = findRow(fields, key, 0);
        if (r >= 0) {
            m_cur = r;
            found = true;
        }
    }
    if (!found) {
        FetchTo(oldIndex + 1);
        // The old position is clamped to the rows there are now.
        m_cur = std::min(oldIndex, std::max(0, int(m_rows.size()) - 1));
    }
    m_bof = m_cur == 0;
    m_eof = m_rows.empty();
    m_calcRow = -1;
}

// ---------------------------------------------------------------- sorting

void DataSet::SortBy(const QString &fieldName, bool descending)
{
    checkActive();
    CheckBrowseMode();
    // An unknown name throws before anything is stored; an empty name drops the sort and reloads
    // through Refresh.
    if (!fieldName.isEmpty())
        FieldByName(fieldName);
    m_sortField = fieldName;
    m_sortDescending = descending;
    if (fieldName.isEmpty()) {
        Refresh();
        return;
    }
    applySort();
    notify(DataEvent::DataSetChange);
}

void DataSet::applySort()
{
    Field *f = FindField(m_sortField);
    if (!f)
        return;
    // Sorting needs every row; keys are read once per row through valueAt, so calculated and
    // lookup fields can sort too, and stable_sort keeps equal keys in their previous order in
    // either direction.
    FetchAll();
    const int n = int(m_rows.size());
    std::vector<QVariant> keys(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        keys[size_t(r)] = valueAt(r, f);
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    const bool desc = m_sortDescending;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = compareValues(keys[size_t(a)], keys[size_t(b)]);
        return desc ? c > 0 : c < 0;
    });
    std::vector<QByteArray> sorted(static_cast<size_t>(n));
    int newCur = 0;
    for (int i = 0; i < n; ++i) {
        sorted[size_t(i)] = std::move(m_rows[size_t(order[size_t(i)])]);
        // The cursor follows its record to the new position; order[i] is the old index of new row
        // i, which rowsReordered also receives.
        if (order[size_t(i)] == m_cur)
            newCur = i;
    }
    m_rows = std::move(sorted);
    m_cur = newCur;
    ++m_generation;
    rowsReordered(order);
}

// ---------------------------------------------------------------- controls

void DataSet::notify(DataEvent event, Field *field)
{
    if (m_disableCount > 0) {
        m_pendingNotify = true;
        return;
    }
    // A copy is iterated, so sources added or removed during delivery do not change this pass.
    const auto sources = m_sources;
    for (DataSource *s : sources)
        s->deliver(event, field);
}

void DataSet::DisableControls()
{
    // Calls nest; only the outermost records the state and clears the pending flag.
    if (m_disableCount++ == 0) {
        m_stateAtDisable = m_state;
        m_pendingNotify = false;
    }
}

void DataSet::EnableControls()
{
    // Only the call that brings the count to zero delivers: one DataSetChange stands for every
    // held-back event, plus StateChange if the state differs; extra calls at zero do nothing.
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    if (m_state != m_stateAtDisable)
        notify(DataEvent::StateChange);
    if (m_pendingNotify)
        notify(DataEvent::DataSetChange);
    m_pendingNotify = false;
}
