/*
 * Keeps an in-memory copy of one shop table and changes the server and the copy together.
 * openAll() loads rows and definitions for several tables in one round trip. Rows are addressed by
 * handles, their positions in m_rows; these never shift, because deleted rows stay in place,
 * flagged dead in m_alive. Each change is sent through execute() before the copy is touched, so a
 * statement that throws leaves the copy unchanged. Lookups use hash indexes built on first use and
 * kept current on every change. Inside a transaction each change is recorded so that
 * revertChanges() can restore the copy; that sends nothing to the server.
 */
#include "sync/remote/ShopTableMirror.h"

#include "sync/remote/ShopConnection.h"
#include "sync/remote/ShopError.h"
#include "sync/remote/SqlLiteral.h"

#include <QLocale>

#include <algorithm>

namespace {

// One text per value such that equal values give equal texts: numbers by
// value whatever their C++ type, text exactly, NULL apart from everything.
QString valueKey(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("\x01");
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        return QLatin1Char('n') + QString::number(v.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return QLatin1Char('n') + QString::number(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // Whole doubles within ±9e15, where every integer is exact in a double, share the integer
        // text: 5, 5u and 5.0 all give "n5", while 2.5 gives "n2.5". The text "5" gives "s5",
        // which is why values are coerced before they are compared.
        if (d == double(qint64(d)) && d > -9.0e15 && d < 9.0e15)
            return QLatin1Char('n') + QString::number(qint64(d));
        return QLatin1Char('n') + QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QByteArray:
        return QLatin1Char('b') + QString::fromLatin1(v.toByteArray().toHex());
    default:
        return QLatin1Char('s') + v.toString();
    }
}

} // namespace

ShopTableMirror::ShopTableMirror(const QString &tableName)
    : m_tableName(tableName)
{
}

void ShopTableMirror::open(ShopConnection &connection)
{
    openAll(connection, {this});
}

void ShopTableMirror::openAll(ShopConnection &connection, const QList<ShopTableMirror *> &tables)
{
    QStringList statements;
    for (ShopTableMirror *t : tables) {
        // There are three statements per table, so table i's results sit at 3i (rows), 3i+1
        // (columns) and 3i+2 (keys). Separate mode means they run without a transaction.
        statements.append(QStringLiteral("SELECT * FROM ") + SqlLiteral::identifier(t->m_tableName));
        statements.append(ShopTableDefinition::queries(t->m_tableName));
    }
    const QList<ShopResult> results = connection.executeBatch(statements, ShopConnection::Batch::Separate);
    for (int i = 0; i < tables.size(); ++i) {
        ShopTableMirror *t = tables.at(i);
        const ShopTableDefinition def =
            ShopTableDefinition::fromShow(t->m_tableName, results.at(3 * i + 1), results.at(3 * i + 2));
        // load() begins with close(), which clears m_connection, so the connection has to be set
        // afterwards.
        t->load(def, results.at(3 * i));
        t->m_connection = &connection;
    }
}

void ShopTableMirror::load(const ShopTableDefinition &definition, const ShopResult &rows)
{
    close();
    m_definition = definition;
    // Keep the definition's column order; the SELECT gives the same columns.
    QList<int> map;
    // map[i] holds the definition position of the SELECT's i-th column. A column the definition
    // lacks throws.
    for (const QString &name : rows.columns) {
        const int c = m_definition.columnIndex(name);
        if (c < 0)
            throw ShopError(QStringLiteral("Colonna %1 non descritta in %2").arg(name, m_tableName));
        map.append(c);
    }
    m_rows.reserve(rows.rows.size());
    for (const QVariantList &r : rows.rows) {
        // Columns that the SELECT did not return stay invalid, that is, NULL.
        QVariantList values(m_definition.columns.size());
        for (int i = 0; i < map.size(); ++i)
            values[map.at(i)] = r.value(i);
        m_rows.append(values);
        m_alive.append(true);
    }
    m_liveCount = int(m_rows.size());
}

void ShopTableMirror::close()
{
    m_connection = nullptr;
    m_rows.clear();
    m_alive.clear();
    m_liveCount = 0;
    m_undo.clear();
    m_indexes.clear();
    m_indexColumns.clear();
}

QList<int> ShopTableMirror::rowHandles() const
{
    QList<int> handles;
    handles.reserve(m_liveCount);
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_alive.at(i))
            handles.append(i);
    return handles;
}

int ShopTableMirror::column(const QString &name) const
{
    const int c = m_definition.columnIndex(name);
    if (c < 0)
        throw ShopError(QStringLiteral("Colonna sconosciuta in %1: %2").arg(m_tableName, name));
    return c;
}

QVariant ShopTableMirror::value(int row, const QString &columnName) const
{
    return m_rows.at(row).at(column(columnName));
}

QVariantMap ShopTableMirror::row(int row) const
{
    QVariantMap out;
    for (int c = 0; c < m_definition.columns.size(); ++c)
        out.insert(m_definition.columns.at(c).name, m_rows.at(row).at(c));
    return out;
}

QVariantList ShopTableMirror::coerced(const QVariantMap &values, QList<int> *columns) const
{
    QVariantList out;
    // The output follows the map's sorted key order, and columns receives the matching positions
    // in parallel.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int c = column(it.key());
        columns->append(c);
        out.append(m_definition.coerce(c, it.value()));
    }
    return out;
}

QString ShopTableMirror::indexKey(const QList<int> &columns, const QVariantList &values) const
{
    QString key;
    for (int i = 0; i < columns.size(); ++i) {
        key += valueKey(values.at(i));
        // The separator keeps column boundaries apart. For example, columns (2, 5) with values 7
        // and "x" give "n7", NUL, "sx", NUL.
        key += QChar(0);
    }
    return key;
}

ShopTableMirror::Index &ShopTableMirror::index(const QList<int> &columns) const
{
    QString name;
    // The cache name depends on column order, so (5, 2) builds a separate index from (2, 5).
    for (int c : columns)
        name += QString::number(c) + QLatin1Char(',');
    auto it = m_indexes.find(name);
    if (it != m_indexes.end())
        return *it;
    Index idx;
    // The index is built from live rows only; later changes reach it through unindex() and
    // reindex().
    for (int r = 0; r < m_rows.size(); ++r) {
        if (!m_alive.at(r))
            continue;
        QVariantList values;
        for (int c : columns)
            values.append(m_rows.at(r).at(c));
        idx.insert(indexKey(columns, values), r);
    }
    m_indexColumns.insert(name, columns);
    return *m_indexes.insert(name, idx);
}

void ShopTableMirror::unindex(int row)
{
    // This must run while the row still holds its old values, because the key to remove is
    // recomputed from them.
    for (auto it = m_indexes.begin(); it != m_indexes.end(); ++it) {
        const QList<int> &columns = m_indexColumns.value(it.key());
        QVariantList values;
        for (int c : columns)
            values.append(m_rows.at(row).at(c));
        it->remove(indexKey(columns, values), row);
    }
}

void ShopTableMirror::reindex(int row)
{
    if (!m_alive.at(row))
        return;
    for (auto it = m_indexes.begin(); it != m_indexes.end(); ++it) {
        const QList<int> &columns = m_indexColumns.value(it.key());
        QVariantList values;
        for (int c : columns)
            values.append(m_rows.at(row).at(c));
        it->insert(indexKey(columns, values), row);
    }
}

QList<int> ShopTableMirror::locateAll(const QVariantMap &values) const
{
    QList<int> columns;
    // Values are coerced to column kinds first, so "7" finds 7 in an integer column. An empty map
    // yields the empty key that every live row shares, and so it matches every live row.
    const QVariantList wanted = coerced(values, &columns);
    QList<int> rows = index(columns).values(indexKey(columns, wanted));
    // Sorting makes locate() return the lowest handle among duplicates.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int ShopTableMirror::locate(const QVariantMap &values) const
{
    const QList<int> rows = locateAll(values);
    return rows.isEmpty() ? -1 : rows.first();
}

QString ShopTableMirror::insertStatement(const QVariantMap &values) const
{
    QStringList names;
    QStringList literals;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int c = column(it.key());
        names.append(SqlLiteral::identifier(m_definition.columns.at(c).name));
        literals.append(SqlLiteral::quote(m_definition.coerce(c, it.value())));
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(SqlLiteral::identifier(m_tableName), names.join(QLatin1Char(',')), literals.join(QLatin1Char(',')));
}

QString ShopTableMirror::whereClause(int row) const
{
    QStringList terms;
    const QVariantList &values = m_rows.at(row);
    // Key values come from the copy, that is, from the row as the server holds it before this
    // change.
    if (m_definition.hasKey()) {
        for (const QString &name : m_definition.keyColumns) {
            const int c = column(name);
            terms.append(SqlLiteral::identifier(m_definition.columns.at(c).name) + QLatin1Char('=')
                         + SqlLiteral::quote(values.at(c)));
        }
        return QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    }
    // No key: the row is the one with all these values; of identical rows
    // exactly one is touched.
    for (int c = 0; c < m_definition.columns.size(); ++c)
        terms.append(SqlLiteral::identifier(m_definition.columns.at(c).name) + QStringLiteral("<=>")
                     + SqlLiteral::quote(values.at(c)));
    // <=> is MySQL's null-safe equality, so a NULL column matches NULL; MySQL also accepts LIMIT
    // in UPDATE and DELETE.
    return QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND ")) + QStringLiteral(" LIMIT 1");
}

void ShopTableMirror::write(const QString &statement)
{
    if (!m_connection)
        throw ShopError(QStringLiteral("Tabella %1 non aperta").arg(m_tableName));
    // Inside a transaction execute() only queues the statement, so the copy changes at once while
    // the server changes at commit().
    m_connection->execute(statement);
}

// This is only called after write() succeeded, so m_connection is set.
void ShopTableMirror::record(Undo::Kind kind, int row, const QVariantList &before)
{
    // Outside a transaction the server has the change for good.
    if (m_connection->inTransaction())
        m_undo.append(Undo{kind, row, before});
}

int ShopTableMirror::insertRow(const QVariantMap &values)
{
    QList<int> columns;
    const QVariantList given = coerced(values, &columns);
    QVariantList newRow;
    // Columns left out start from the default that SHOW COLUMNS reported, or NULL when there is
    // none.
    for (const ShopColumn &c : m_definition.columns)
        newRow.append(c.defaultValue);
    for (int i = 0; i < columns.size(); ++i)
        newRow[columns.at(i)] = given.at(i);
    // The INSERT is sent before the copy grows, so a failing INSERT adds no row.
    write(insertStatement(values));
    m_rows.append(newRow);
    m_alive.append(true);
    ++m_liveCount;
    const int row = int(m_rows.size()) - 1;
    reindex(row);
    record(Undo::Inserted, row, {});
    return row;
}

bool ShopTableMirror::updateRow(int row, const QVariantMap &values)
{
    if (row < 0 || row >= m_rows.size() || !m_alive.at(row))
        throw ShopError(QStringLiteral("Riga non valida in %1").arg(m_tableName));
    QList<int> columns;
    const QVariantList given = coerced(values, &columns);
    QVariantList after = m_rows.at(row);
    QStringList sets;
    for (int i = 0; i < columns.size(); ++i) {
        const int c = columns.at(i);
        // Columns whose coerced value already equals the stored one are skipped, so storing "5"
        // over 5 writes nothing. If no column differs, the method returns false without a round
        // trip.
        if (valueKey(after.at(c)) == valueKey(given.at(i)))
            continue;
        after[c] = given.at(i);
        sets.append(SqlLiteral::identifier(m_definition.columns.at(c).name) + QLatin1Char('=')
                    + SqlLiteral::quote(given.at(i)));
    }
    if (sets.isEmpty())
        return false;
    // The WHERE clause is built before m_rows[row] is replaced, so it matches the row as the
    // server still has it.
    write(QStringLiteral("UPDATE ") + SqlLiteral::identifier(m_tableName) + QStringLiteral(" SET ")
          + sets.join(QLatin1Char(',')) + whereClause(row));
    const QVariantList before = m_rows.at(row);
    unindex(row);
    m_rows[row] = after;
    reindex(row);
    record(Undo::Updated, row, before);
    return true;
}

void ShopTableMirror::deleteRow(int row)
{
    if (row < 0 || row >= m_rows.size() || !m_alive.at(row))
        throw ShopError(QStringLiteral("Riga non valida in %1").arg(m_tableName));
    write(QStringLiteral("DELETE FROM ") + SqlLiteral::identifier(m_tableName) + whereClause(row));
    unindex(row);
    // The row stays in m_rows so that other handles keep their positions.
    m_alive[row] = false;
    --m_liveCount;
    record(Undo::Deleted, row, {});
}

void ShopTableMirror::revertChanges()
{
    // Changes are undone newest first, so a row updated twice ends with the values it had before
    // the first update.
    while (!m_undo.isEmpty()) {
        const Undo u = m_undo.takeLast();
        switch (u.kind) {
        case Undo::Inserted:
            unindex(u.row);
            m_alive[u.row] = false;
            --m_liveCount;
            break;
        case Undo::Updated:
            unindex(u.row);
            m_rows[u.row] = u.before;
            reindex(u.row);
            break;
        case Undo::Deleted:
            m_alive[u.row] = true;
            ++m_liveCount;
            reindex(u.row);
            break;
        }
    }
}

qint64 ShopTableMirror::highest(const QString &name) const
{
    const int c = column(name);
    // The maximum starts at 0, so an empty table, or one holding only NULL or negative values,
    // gives 0; NULL reads as 0.
    qint64 top = 0;
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_alive.at(r))
            top = std::max(top, m_rows.at(r).at(c).toLongLong());
    return top;
}
