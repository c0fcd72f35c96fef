/*
 * Data set over a single table. FinalSQL builds SELECT * with the filter and order, and the key
 * columns, either given or read from the primary key at open, drive every write. Inserts, updates
 * and deletes are built as SQL with ? parameters and cached through writeStatement; a row is
 * matched by its key or, without keys, by all non-BLOB data columns with ROWS 1. m_insertedKeys
 * holds the key texts of rows cached outside the cursor (inserted or read by key), so
 * skipFetchedRow drops them when the cursor reaches them; openCursor and refreshRows clear it.
 */
#include "catalogue/data/SqlTable.h"

#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"

#include <QRegularExpression>
#include <memory>

namespace {

bool isIdentifier(const QString &s)
{
    // A letter followed by letters, digits, "_" or "$": "LIBRI" passes, "my table" and "1X" fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    return re.match(s).hasMatch();
}

QString quoted(const QString &name)
{
    // Inner double quotes are doubled: a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

} // namespace

SqlTable::SqlTable(fb::Transaction *transaction, const QString &tableName) : SqlDataSet(transaction)
{
    if (!tableName.isEmpty())
        SetTableName(tableName);
}

void SqlTable::SetTableName(const QString &name)
{
    // Allowed only while inactive; keys read from the primary key are dropped so the new table's
    // are read at open, while keys given by SetKeyFields stay.
    checkInactive();
    if (!isIdentifier(name))
        throw DataError(QStringLiteral("Invalid table name '%1'").arg(name));
    m_table = name.toUpper();
    if (!m_keysGiven)
        m_keys.clear();
}

void SqlTable::SetOrderFields(const QString &order)
{
    if (order == m_order)
        return;
    m_order = order;
    if (Active()) {
        Close();
        Open();
    }
}

void SqlTable::SetKeyFields(const QString &names)
{
    // Separated by ";", trimmed and upper-cased: "id; code" gives ID and CODE. An empty text
    // clears the keys, and the primary key is read again at the next open.
    m_keys = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString &k : m_keys)
        k = k.trimmed().toUpper();
    m_keysGiven = !m_keys.isEmpty();
}

void SqlTable::SetKeyGenerator(const QString &name)
{
    // An empty name turns the generator off; any other name is checked because it goes into the
    // SQL text unquoted.
    if (!name.isEmpty() && !isIdentifier(name))
        throw DataError(QStringLiteral("Invalid generator name '%1'").arg(name));
    m_generator = name.toUpper();
}

QString SqlTable::FinalSQL() const
{
    if (m_table.isEmpty())
        throw DataError(QStringLiteral("Dataset '%1' has no table name").arg(Name()));
    // The filter and order are pasted in as text; only the table name is quoted.
    QString sql = QStringLiteral("SELECT * FROM ") + quoted(m_table);
    if (!Filter().trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + Filter();
    if (!m_order.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + m_order;
    return sql;
}

// Reads the primary key's column names from the system tables in key position order; values are
// trimmed because those system columns are fixed-length. A table without a primary key gives an
// empty list.
QStringList SqlTable::readPrimaryKey()
{
    fb::Statement st(transaction(), QStringLiteral("SELECT s.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS rc "
                                                   "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
                                                   "WHERE rc.RDB$RELATION_NAME = :T "
                                                   "AND rc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                                   "ORDER BY s.RDB$FIELD_POSITION"));
    st.setParam(QStringLiteral("T"), m_table);
    st.open();
    QStringList keys;
    while (st.fetch())
        keys << st.value(0).toString().trimmed();
    return keys;
}

void SqlTable::openCursor()
{
    // Keys are read before the base opening defines the fields; the loop after it looks up each
    // key name once the fields exist.
    if (!m_keysGiven)
        m_keys = readPrimaryKey();
    m_insertedKeys.clear();
    SqlDataSet::openCursor();
    for (const QString &k : m_keys)
        FieldByName(k);
}

void SqlTable::refreshRows()
{
    m_insertedKeys.clear();
    SqlDataSet::refreshRows();
}

std::vector<int> SqlTable::keyColumns() const
{
    std::vector<int> cols;
    for (const QString &k : m_keys)
        cols.push_back(FieldByName(k).Index());
    return cols;
}

QString SqlTable::keyText(const std::vector<QVariant> &values) const
{
    QString t;
    for (const QString &k : m_keys) {
        const Field &f = FieldByName(k);
        // Each key value is followed by the separator 0x1F, so key (5, "A") gives "5\x1fA\x1f".
        t += values[size_t(f.Index())].toString() + QLatin1Char('\x1f');
    }
    return t;
}

bool SqlTable::skipFetchedRow(const std::vector<QVariant> &values) const
{
    // The emptiness test spares building a key text for every fetched row when nothing was
    // inserted.
    return !m_insertedKeys.isEmpty() && m_insertedKeys.contains(keyText(values));
}

void SqlTable::prepareWrite()
{
    // Acts only in Insert state, with a generator, a single key column and a null key, so a key
    // the user entered is kept.
    if (State() != DataSetState::Insert || m_generator.isEmpty() || m_keys.size() != 1)
        return;
    Field &key = FieldByName(m_keys[0]);
    if (!key.IsNull())
        return;
    // GEN_ID(..., 1) advances the generator and returns the new value, which becomes the key
    // field's edit value before the insert is built.
    fb::Statement &st = writeStatement(QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(m_generator));
    st.open();
    if (!st.fetch())
        throw DataError(QStringLiteral("Generator %1 gave no value").arg(m_generator));
    const QVariant id = st.value(0);
    st.close();
    setEditValue(key, id);
}

QString SqlTable::rowCondition(const std::vector<QVariant> &oldValues, QVariantList &params) const
{
    QStringList parts;
    // With keys, each key column matches its old value; parameters are appended after any already
    // in PARAMS, in the same order as the ? marks.
    if (!m_keys.isEmpty()) {
        for (const QString &k : m_keys) {
            const Field &f = FieldByName(k);
            parts << quoted(f.FieldName()) + QStringLiteral(" = ?");
            params << oldValues[size_t(f.Index())];
        }
        return parts.join(QStringLiteral(" AND "));
    }
    for (Field *f : Fields()) {
        if (f->Kind() != FieldKind::Data || f->IsBlob())
            continue;
        const QVariant &v = oldValues[size_t(f->Index())];
        // Without keys every non-BLOB data field is compared; a null takes IS NULL, since "= ?"
        // with a null never matches.
        if (v.isNull()) {
            parts << quoted(f->FieldName()) + QStringLiteral(" IS NULL");
        } else {
            parts << quoted(f->FieldName()) + QStringLiteral(" = ?");
            params << v;
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

bool SqlTable::reread(const QVariantList &key, QByteArray &row)
{
    QStringList parts;
    for (const QString &k : m_keys)
        parts << quoted(k) + QStringLiteral(" = ?");
    fb::Statement &st = writeStatement(QStringLiteral("SELECT * FROM ") + quoted(m_table) + QStringLiteral(" WHERE ") +
                                       parts.join(QStringLiteral(" AND ")));
    for (int i = 0; i < key.size(); ++i)
        st.setParamAt(i, key[i]);
    st.open();
    const bool found = st.fetch();
    // The row is replaced only when found and the column count equals the layout's; otherwise the
    // caller's row stays as built.
    if (found && st.columnCount() == layout().count())
        row = packRow(st);
    st.close();
    return found;
}

bool SqlTable::readByKey(const QVariant &key, QByteArray &row)
{
    const QString sql = QStringLiteral("SELECT * FROM ") + quoted(m_table) + QStringLiteral(" WHERE ");
    const QString byKey = quoted(m_keys[0]) + QStringLiteral(" = ?");
    // Kept prepared without a filter; filters change too often to keep one per text.
    std::unique_ptr<fb::Statement> once;
    // With a filter, the key row must also pass it, so a row outside the filter is never pulled
    // in; that statement is built once and freed after use.
    if (!Filter().trimmed().isEmpty())
        once = std::make_unique<fb::Statement>(transaction(), sql + QLatin1Char('(') + Filter() +
                                                                  QStringLiteral(") AND ") + byKey);
    fb::Statement &st = once ? *once : writeStatement(sql + byKey);
    st.setParamAt(0, key);
    st.open();
    const bool found = st.fetch() && st.columnCount() == layout().count();
    if (found)
        row = packRow(st);
    st.close();
    return found;
}

int SqlTable::findRowFast(const std::vector<Field *> &fields, const QVariantList &values, unsigned options)
{
    // An unordered table with rows still unread: a row wanted by its key is
    // read by that key instead of walking the cursor up to it (the cursor
    // skips it later). Read rows, and everything else, the data set finds.
    if (m_fetchedAll || m_keys.size() != 1 || !m_order.trimmed().isEmpty() || fields.size() != 1 || values.isEmpty() ||
        (options & PartialKey) || UniDirectional() || State() != DataSetState::Browse)
        return -2;
    Field *f = fields[0];
    if (f->Kind() != FieldKind::Data || f->FieldName().compare(m_keys[0], Qt::CaseInsensitive) != 0 ||
        (f->DataType() != FieldType::Integer && f->DataType() != FieldType::LargeInt))
        return -2;
    bool ok = false;
    const qint64 key = values[0].toLongLong(&ok);
    // The value must convert to an integer: "42" works, "abc" and null give -2.
    if (!ok || values[0].isNull())
        return -2;
    // Rows already cached are searched first, so a row is never read by key twice.
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const QVariant v = valueAt(r, f);
        if (!v.isNull() && v.toLongLong() == key)
            return r;
    }
    QByteArray row;
    if (!readByKey(key, row))
        return -1;
    appendRow(row);
    // The key is recorded so the cursor skips this row when it reaches it.
    m_insertedKeys.insert(keyText(layout().unpack(m_rows.back())));
    return int(m_rows.size()) - 1;
}

void SqlTable::insertRow(const std::vector<QVariant> &values, const std::vector<bool> &, QByteArray &row)
{
    if (m_table.isEmpty())
        throw DataError(QStringLiteral("Dataset '%1' has no table name").arg(Name()));
    QStringList cols, marks;
    QVariantList params;
    for (Field *f : Fields()) {
        if (f->Kind() != FieldKind::Data)
            continue;
        const QVariant &v = values[size_t(f->Index())];
        // Null values and unread BLOBs are left out so those columns take their defaults; with no
        // column at all, DEFAULT VALUES is used.
        if (v.isNull() || v.userType() == qMetaTypeId<BlobId>())
            continue;
        cols << quoted(f->FieldName());
        marks << QStringLiteral("?");
        params << v;
    }
    QString sql = QStringLiteral("INSERT INTO ") + quoted(m_table);
    sql += cols.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                          : QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (!m_keys.isEmpty()) {
        QStringList ret;
        for (const QString &k : m_keys)
            ret << quoted(k);
        // RETURNING gives the key values as stored by the engine, read below with st.value after
        // execute.
        sql += QStringLiteral(" RETURNING ") + ret.join(QStringLiteral(", "));
    }
    fb::Statement &st = writeStatement(sql);
    for (int i = 0; i < params.size(); ++i)
        st.setParamAt(i, params[i]);
    st.execute();

    std::vector<QVariant> stored = values;
    QVariantList key;
    for (int i = 0; i < m_keys.size(); ++i) {
        const QVariant k = st.value(i);
        key << k;
        // The returned keys replace the values sent, so the cached row carries the key the engine
        // assigned.
        stored[size_t(FieldByName(m_keys[i]).Index())] = k;
    }
    row = layout().pack(stored);
    if (!m_keys.isEmpty()) {
        // Recording the key keeps the cursor from delivering this row a second time.
        m_insertedKeys.insert(keyText(stored));
        if (m_refreshAfterWrite)
            reread(key, row);
    }
}

void SqlTable::updateRow(const QByteArray &oldRow, const std::vector<QVariant> &values, const std::vector<bool> &changed,
                         QByteArray &row)
{
    QStringList sets;
    QVariantList params;
    for (Field *f : Fields()) {
        // Only changed data fields go into SET; with none changed, no statement runs and the old
        // row is kept.
        if (f->Kind() != FieldKind::Data || !changed[size_t(f->Index())])
            continue;
        sets << quoted(f->FieldName()) + QStringLiteral(" = ?");
        params << values[size_t(f->Index())];
    }
    if (sets.isEmpty()) {
        row = oldRow;
        return;
    }
    const std::vector<QVariant> old = layout().unpack(oldRow);
    // SET parameters are already in PARAMS, so the WHERE parameters follow them in ? order.
    const QString where = rowCondition(old, params);
    QString sql = QStringLiteral("UPDATE ") + quoted(m_table) + QStringLiteral(" SET ") +
                  sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where;
    // Without keys several identical rows can match, and ROWS 1 limits the statement to one of
    // them.
    if (m_keys.isEmpty())
        sql += QStringLiteral(" ROWS 1");
    fb::Statement &st = writeStatement(sql);
    for (int i = 0; i < params.size(); ++i)
        st.setParamAt(i, params[i]);
    st.execute();
    checkAffected(QStringLiteral("Modifica"), st.affectedRows());

    row = layout().pack(values);
    if (m_refreshAfterWrite && !m_keys.isEmpty()) {
        QVariantList key;
        for (const QString &k : m_keys)
            key << values[size_t(FieldByName(k).Index())];
        reread(key, row);
    }
}

void SqlTable::deleteRow(const QByteArray &oldRow)
{
    QVariantList params;
    // Matched like updateRow: by key, or by every non-BLOB data column with ROWS 1.
    const QString where = rowCondition(layout().unpack(oldRow), params);
    QString sql = QStringLiteral("DELETE FROM ") + quoted(m_table) + QStringLiteral(" WHERE ") + where;
    if (m_keys.isEmpty())
        sql += QStringLiteral(" ROWS 1");
    fb::Statement &st = writeStatement(sql);
    for (int i = 0; i < params.size(); ++i)
        st.setParamAt(i, params[i]);
    st.execute();
    checkAffected(QStringLiteral("Cancellazione"), st.affectedRows());
}
