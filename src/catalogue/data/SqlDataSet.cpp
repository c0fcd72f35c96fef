/*
 * Links DataSet's cursor hooks to engine statements. ensureStatement prepares FinalSQL and keeps
 * it until the text or the connection's attachment id changes. openCursor binds parameters, opens
 * the cursor and registers a transaction-end listener, and fetchRow packs each fetched row through
 * the layout, leaving real BLOBs as BlobId for readBlob to load later. Write statements are cached
 * by text in m_writes and dropped together with the main statement whenever the attachment id
 * changes. The record count comes from a separate count statement, where -1 means it must be
 * counted by fetching.
 */
#include "catalogue/data/SqlDataSet.h"

#include "catalogue/fb/FbConnection.h"

#include "catalogue/data/SqlText.h"
#include "catalogue/fb/FbError.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"

namespace {

constexpr int kSqlBlob = 520; // the engine's BLOB type number

// Maps engine column types to field types; any type not listed becomes String.
FieldType fieldTypeOf(fb::ColumnType t)
{
    switch (t) {
    case fb::ColumnType::Integer:
        return FieldType::Integer;
    case fb::ColumnType::BigInt:
        return FieldType::LargeInt;
    case fb::ColumnType::Double:
        return FieldType::Float;
    case fb::ColumnType::Date:
        return FieldType::Date;
    case fb::ColumnType::Time:
        return FieldType::Time;
    case fb::ColumnType::Timestamp:
        return FieldType::DateTime;
    case fb::ColumnType::TextBlob:
        return FieldType::Memo;
    case fb::ColumnType::Blob:
        return FieldType::Blob;
    case fb::ColumnType::Boolean:
        return FieldType::Boolean;
    default:
        return FieldType::String;
    }
}

// Tests the raw sqlType rather than the mapped field type; clearing the low bit makes 520 and 521
// both match.
bool isRealBlob(const fb::Column &c)
{
    return (c.sqlType & ~1) == kSqlBlob;
}

} // namespace

SqlDataSet::SqlDataSet(fb::Transaction *transaction) : m_tr(transaction) {}

// The listener captures this, so it is removed here if one is still registered and the transaction
// pointer is set.
SqlDataSet::~SqlDataSet()
{
    if (m_listener && m_tr)
        m_tr->removeEndListener(m_listener);
}

// Allowed only while inactive. The same pointer keeps the prepared statements; a different one
// drops the main and cached write statements, which were prepared in the old transaction.
void SqlDataSet::SetTransaction(fb::Transaction *transaction)
{
    checkInactive();
    if (transaction == m_tr)
        return;
    m_stmt.reset();
    m_writes.clear();
    m_tr = transaction;
}

// Throws instead of returning null, so callers of transaction() can dereference it directly.
fb::Transaction &SqlDataSet::transaction() const
{
    if (!m_tr)
        throw DataError(QStringLiteral("Dataset '%1' has no transaction").arg(Name()));
    return *m_tr;
}

// While opening, Open() restarts with the new filter; while active, a close and reopen makes
// FinalSQL carry it; while closed, the filter simply waits for the next Open.
void SqlDataSet::SetFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    if (Opening()) {
        Open(); // starts the opening over with the filter
    } else if (Active()) {
        Close();
        Open();
    }
}

void SqlDataSet::ensureStatement()
{
    const QString sql = FinalSQL();
    const quint64 attachment = transaction().connection().attachmentId();
    if (attachment != m_stmtAttachment) {
        // The database was closed or another one opened: every prepared statement is gone.
        m_stmt.reset();
        m_writes.clear();
        m_stmtAttachment = attachment;
    }
    // Re-prepares only when the final text differs, for example after a filter change; otherwise
    // the same statement serves every opening.
    if (!m_stmt || m_stmtSql != sql) {
        m_stmt.reset();
        m_stmt = std::make_unique<fb::Statement>(transaction(), sql);
        m_stmtSql = sql;
    }
}

void SqlDataSet::Prepare()
{
    ensureStatement();
}

bool SqlDataSet::Prepared() const
{
    // Checks without preparing: a statement must exist, its text must equal the current FinalSQL,
    // and the attachment must be unchanged.
    return m_stmt && m_stmtSql == FinalSQL() && m_tr && m_tr->connection().attachmentId() == m_stmtAttachment;
}

void SqlDataSet::openCursor()
{
    // Must come first: it ensures m_stmt exists and defines the columns before parameters are
    // bound.
    prepareColumns();
    fb::Statement &st = *m_stmt;
    bindParams(st);
    st.open();
    // The generation is recorded so fetchRow can tell that the transaction ended after the cursor
    // opened.
    m_openGeneration = transaction().generation();
    if (!m_listener)
        m_listener = transaction().addEndListener([this] { onTransactionEnd(); });
}

void SqlDataSet::prepareColumns()
{
    ensureStatement();
    fb::Statement &st = *m_stmt;
    if (!st.returnsRows())
        throw DataError(QStringLiteral("The statement of '%1' returns no rows").arg(Name()));

    // Select-list expressions, so filters can name a column's source.
    std::map<QString, QString> exprByAlias;
    // For an item "L.*" the prefix "L" is kept; a bare "*" (two characters or fewer) gives an
    // empty prefix.
    QStringList starPrefixes;
    for (const sqltext::SelectItem &item : sqltext::selectItems(m_stmtSql)) {
        if (item.expression.endsWith(QLatin1Char('*'))) {
            const QString e = item.expression;
            starPrefixes << (e.size() > 2 ? e.left(e.size() - 2) : QString());
        } else {
            // Aliases are upper-cased so the lookup by column name below ignores case.
            exprByAlias[item.alias.toUpper()] = item.expression;
        }
    }
    std::vector<ColumnDef> defs;
    for (const fb::Column &c : st.columns()) {
        ColumnDef d;
        d.name = c.name;
        d.type = fieldTypeOf(c.type);
        // Only String columns keep a length; every other type gets size 0.
        d.size = d.type == FieldType::String ? c.length : 0;
        // A field is required only when the subclass opts in, the column is NOT NULL and it comes
        // from a table (computed columns have no relation).
        d.required = requiredFromMetadata() && !c.nullable && !c.relation.isEmpty();
        d.originTable = c.relation;
        d.originField = c.field;
        const auto it = exprByAlias.find(c.name.toUpper());
        if (it != exprByAlias.end()) {
            d.originExpr = it->second;
        } else if (!c.field.isEmpty()) {
            QString prefix = c.relation;
            for (const QString &p : starPrefixes)
                if (p.compare(c.relation, Qt::CaseInsensitive) == 0 || starPrefixes.size() == 1)
                    prefix = p.isEmpty() ? c.relation : p;
            d.originExpr = prefix + QLatin1Char('.') + c.field;
        }
        defs.push_back(d);
    }
    defineColumns(defs);
}

void SqlDataSet::closeCursor()
{
    // Only the cursor closes; the prepared statement is kept for the next opening.
    if (m_stmt)
        m_stmt->close();
    if (m_listener && m_tr) {
        m_tr->removeEndListener(m_listener);
        m_listener = 0;
    }
}

void SqlDataSet::onTransactionEnd()
{
    // A hard commit or rollback closes the cursor: keep what it still had.
    if (Active() && m_stmt && m_stmt->isOpen())
        FetchAll();
}

std::vector<QVariant> SqlDataSet::statementValues(const fb::Statement &st) const
{
    // Real BLOB columns become a BlobId (a null BLOB stays null), so their contents are read only
    // when asked for; every other column takes the statement's value.
    std::vector<QVariant> values(size_t(st.columnCount()));
    for (int i = 0; i < st.columnCount(); ++i) {
        const fb::Column &c = st.column(i);
        if (isRealBlob(c))
            values[size_t(i)] = st.isNull(i) ? QVariant() : QVariant::fromValue(BlobId{st.blobId(i)});
        else
            values[size_t(i)] = st.value(i);
    }
    return values;
}

QByteArray SqlDataSet::packRow(const fb::Statement &st) const
{
    return layout().pack(statementValues(st));
}

bool SqlDataSet::fetchRow(QByteArray &row)
{
    if (!m_stmt || !m_stmt->isOpen())
        return false;
    // After the transaction's generation has changed, the cursor belongs to an ended transaction:
    // it is closed, and fetching stops with the rows already cached.
    if (!m_tr || m_tr->generation() != m_openGeneration) {
        m_stmt->close();
        return false;
    }
    for (;;) {
        if (!m_stmt->fetch())
            return false;
        std::vector<QVariant> values = statementValues(*m_stmt);
        // A row the subclass drops does not end the fetch; the loop moves on to the next one.
        if (skipFetchedRow(values))
            continue;
        row = layout().pack(values);
        return true;
    }
}

int SqlDataSet::countRows()
{
    try {
        // The count statement is built from FinalSQL and bound with the same parameters, so it
        // counts what the cursor would return.
        fb::Statement count(transaction(), sqltext::countStatement(FinalSQL()));
        bindParams(count);
        count.open();
        int n = -1;
        if (count.fetch())
            n = count.value(0).toInt();
        count.close();
        return n;
    } catch (const fb::Error &) {
        return -1; // counted by fetching instead
    }
}

QVariant SqlDataSet::readBlob(int column, quint64 id) const
{
    // Returns an empty QVariant when no statement exists or the column is past its last column;
    // otherwise the main statement reads the BLOB.
    if (!m_stmt || column >= m_stmt->columnCount())
        return QVariant();
    return m_stmt->readBlob(column, id);
}

std::vector<QVariant> SqlDataSet::rowValues(const QByteArray &row) const
{
    // Each BlobId is replaced by its contents, with one readBlob call per unread BLOB column.
    std::vector<QVariant> values = layout().unpack(row);
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i].userType() == qMetaTypeId<BlobId>())
            values[i] = readBlob(int(i), values[i].value<BlobId>().id);
    return values;
}

fb::Statement &SqlDataSet::writeStatement(const QString &sql)
{
    // The same attachment check as ensureStatement; the main statement is reset as well, so the
    // next opening prepares it again.
    if (transaction().connection().attachmentId() != m_stmtAttachment) {
        m_stmt.reset();
        m_writes.clear();
        m_stmtAttachment = transaction().connection().attachmentId();
    }
    auto it = m_writes.find(sql);
    // Each distinct SQL text is prepared once and kept; the returned reference stays valid until
    // m_writes is cleared.
    if (it == m_writes.end())
        it = m_writes.insert(sql, std::make_shared<fb::Statement>(transaction(), sql));
    return **it;
}

void SqlDataSet::checkAffected(const QString &operation, qint64 rows) const
{
    // With StrictUpdate off any count passes; with it on, exactly one row passes, zero rows throws
    // one error, and any other count (for example 3) throws another that names the count.
    if (!m_strictUpdate || rows == 1)
        return;
    if (rows == 0)
        throw DataError(
            QStringLiteral("%1 non riuscita: la riga non c'è più (cambiata o cancellata da un altro utente?)")
                .arg(operation));
    throw DataError(QStringLiteral("%1 non riuscita: %2 righe toccate invece di una.").arg(operation).arg(rows));
}
