/*
 * Reads a report's rows from a query one at a time, either straight through or by key. In the
 * keyed mode, first() reads every row's key in the query's order. loadBatch then fetches up to 256
 * rows at a time through an IN list, and next() hands them out in key order, skipping keys whose
 * row is gone. Without keys, the query's own statement is opened and fetched row by row. value,
 * text and number read the current row in either mode, using column indexes that column() resolves
 * by name.
 */
#include "reports/ReportQueryCursor.h"

#include "catalogue/data/Field.h"
#include "catalogue/data/FormatSettings.h"
#include "catalogue/data/SqlQuery.h"
#include "catalogue/data/SqlText.h"
#include "catalogue/fb/FbStatement.h"

namespace report {

QString displayText(const Field *field, const QVariant &value)
{
    // A null value prints as empty, whatever the format.
    if (value.isNull())
        return {};
    const QString format = field ? field->DisplayFormat() : QString();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        // Integers print plainly unless the field has a display format, which formats them as a
        // float.
        return format.isEmpty() ? QString::number(value.toLongLong()) : FormatFloat(format, value.toDouble());
    case QMetaType::Double:
    case QMetaType::Float:
        return format.isEmpty() ? FloatToStr(value.toDouble()) : FormatFloat(format, value.toDouble());
    case QMetaType::QDate:
        // Dates use the field's format, or else the shared short date format, at the start of the
        // day.
        return FormatDateTime(format.isEmpty() ? FormatSettings::global().ShortDateFormat : format,
                              value.toDate().startOfDay());
    default:
        return value.toString();
    }
}

namespace {

const size_t kBatch = 256;

// True when any ORDER BY item starts with a digit; for example, "NOME, 2" gives true. Such an
// order refers to result positions, which the single-column key statement does not have.
bool positionalOrder(const QString &order)
{
    for (const QString &item : order.split(QLatin1Char(',')))
        if (!item.trimmed().isEmpty() && item.trimmed().at(0).isDigit())
            return true;
    return false;
}

} // namespace

QueryCursor::QueryCursor(const SqlQuery &query, const QString &keyExpression, const QString &keyColumn)
    : m_query(query), m_keyExpression(keyExpression), m_keyColumn(keyColumn)
{
}

QueryCursor::~QueryCursor() = default;

std::unique_ptr<fb::Statement> QueryCursor::statement(const QString &sql) const
{
    // The statement runs in the query's transaction, with each query parameter that its SQL names;
    // the key and row statements may name fewer parameters than the query.
    auto st = std::make_unique<fb::Statement>(*m_query.Transaction(), sql);
    for (const auto &p : m_query.Params())
        if (st->hasParameter(p->Name()))
            st->setParam(p->Name(), p->Value());
    return st;
}

bool QueryCursor::readKeys(const QString &sql)
{
    const QString order = sqltext::orderBy(sql);
    const QString count = sqltext::countStatement(sql);
    const QString prefix = QStringLiteral("SELECT COUNT(*) ");
    // Orders by position, and statements that are not a plain select, are read whole.
    if (m_keyExpression.isEmpty() || positionalOrder(order) || !count.startsWith(prefix) ||
        count.mid(prefix.size()).startsWith(QLatin1String("FROM (")))
        return false;
    // Selects only the key, with everything after SELECT COUNT(*) in the count form (its FROM and
    // WHERE) and the query's order.
    const QString keySql =
        sqltext::setOrderBy(QStringLiteral("SELECT ") + m_keyExpression + QLatin1Char(' ') + count.mid(prefix.size()), order);
    try {
        auto st = statement(keySql);
        st->open();
        while (st->fetch())
            m_keys.push_back(st->value(0).toLongLong());
    } catch (const std::exception &) {
        // An order the key statement cannot run: the whole statement then.
        m_keys.clear();
        return false;
    }
    // Rows are fetched by key later, so the order is dropped from their statement; the order of
    // the keys decides the output.
    m_rowSql = sqltext::setOrderBy(sql, QString());
    return true;
}

bool QueryCursor::first()
{
    // All state from an earlier run is cleared, so first() can start again.
    m_st.reset();
    m_keys.clear();
    m_batch.clear();
    m_batchOrder.clear();
    m_nextKey = m_batchPos = 0;
    m_row = nullptr;
    const QString sql = m_query.FinalSQL();
    m_keyed = readKeys(sql);
    // The columns come from the statement as the query has it.
    m_st = statement(m_keyed ? sqltext::addWhere(m_rowSql, QStringLiteral("1 = 0")) : sql);
    m_fields.clear();
    m_names.clear();
    for (const fb::Column &c : m_st->columns()) {
        // displayText accepts a missing field and then applies no format.
        m_fields.push_back(m_query.FindField(c.name));
        m_names << c.name;
    }
    if (!m_keyed) {
        m_st->open();
        // Unkeyed: the first row is fetched directly from the query.
        return m_st->fetch();
    }
    return next();
}

bool QueryCursor::loadBatch()
{
    m_batch.clear();
    m_batchOrder.clear();
    m_batchPos = 0;
    if (m_nextKey >= m_keys.size())
        return false;
    // For example, 600 keys with m_nextKey at 512 give a batch of 88 keys, 512 to 599.
    const size_t end = std::min(m_keys.size(), m_nextKey + kBatch);
    QStringList list;
    QHash<qint64, int> wanted;
    for (size_t i = m_nextKey; i < end; ++i) {
        list << QString::number(m_keys[i]);
        // Every key starts as missing (-1); each fetched row fills in its index in m_batch.
        wanted.insert(m_keys[i], -1);
    }
    m_st = statement(sqltext::addWhere(m_rowSql, m_keyExpression + QStringLiteral(" IN (") +
                                                     list.join(QLatin1Char(',')) + QLatin1Char(')')));
    // The key column's index in the result, used to match fetched rows back to their keys.
    const int key = int(m_names.indexOf(m_keyColumn));
    m_st->open();
    while (m_st->fetch()) {
        std::vector<QVariant> row(size_t(m_st->columnCount()));
        for (int c = 0; c < m_st->columnCount(); ++c) {
            const fb::ColumnType t = m_st->column(c).type;
            // Reports print no BLOBs: reading them would cost a round trip each.
            if (t != fb::ColumnType::Blob && t != fb::ColumnType::TextBlob)
                row[size_t(c)] = m_st->value(c);
        }
        wanted[row[size_t(key)].toLongLong()] = int(m_batch.size());
        m_batch.push_back(std::move(row));
    }
    // m_batchOrder lists batch indexes in the keys' order, because the IN statement returns rows
    // in no set order.
    for (size_t i = m_nextKey; i < end; ++i)
        m_batchOrder.push_back(wanted.value(m_keys[i], -1));
    m_nextKey = end;
    return true;
}

bool QueryCursor::next()
{
    if (!m_keyed)
        return m_st && m_st->isOpen() && m_st->fetch();
    for (;;) {
        // Keys whose index is -1 are skipped. When the batch runs out, the next one is loaded,
        // until no keys remain.
        while (m_batchPos < m_batchOrder.size()) {
            const int r = m_batchOrder[m_batchPos++];
            if (r >= 0) { // a row deleted since the keys were read is passed over
                m_row = &m_batch[size_t(r)];
                return true;
            }
        }
        if (!loadBatch()) {
            m_row = nullptr;
            return false;
        }
    }
}

int QueryCursor::column(const QString &name) const
{
    // Matches result column names without regard to case; -1 when none matches.
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant QueryCursor::value(int column) const
{
    // A column out of range reads as null.
    if (column < 0 || column >= m_names.size())
        return {};
    if (m_keyed)
        return m_row ? (*m_row)[size_t(column)] : QVariant();
    return m_st && !m_st->isNull(column) ? m_st->value(column) : QVariant();
}

QString QueryCursor::text(int column) const
{
    // A column of -1 prints empty instead of indexing m_fields.
    return column < 0 ? QString() : displayText(m_fields[size_t(column)], value(column));
}

double QueryCursor::number(int column) const
{
    const QVariant v = value(column);
    // Null reads as 0, so a missing price adds nothing to a total.
    return v.isNull() ? 0 : v.toDouble();
}

} // namespace report
