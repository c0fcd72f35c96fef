#pragma once
// The rows of a query as it stands (its macros, WHERE clause, filter, order
// and parameters) through cursors of its own, read once and not kept, so a
// report over the whole catalogue stays small. Given the query's key, the
// order is found first on the keys alone (the engine then sorts small
// records) and the rows are read a batch of keys at a time.
#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class Field;
class SqlQuery;

namespace fb {
class Statement;
}

namespace report {

class QueryCursor
{
public:
    // KEYEXPRESSION ("LIBRI.ID") and KEYCOLUMN ("ID") name the row key; without
    // them the statement is read as it is.
    explicit QueryCursor(const SqlQuery &query, const QString &keyExpression = {}, const QString &keyColumn = {});
    ~QueryCursor();

    // Runs the statement again; false when it has no row.
    bool first();
    bool next();
    // Column of NAME in the select list (case-insensitive), -1 when absent.
    int column(const QString &name) const;
    // The current row's value of COLUMN as its field displays it; empty when null or absent.
    QString text(int column) const;
    // The value as a number, 0 when null or absent.
    double number(int column) const;

private:
    std::unique_ptr<fb::Statement> statement(const QString &sql) const;
    // The keys in the statement's order; false when the statement does not allow it.
    bool readKeys(const QString &sql);
    bool loadBatch();
    QVariant value(int column) const;

    const SqlQuery &m_query;
    QString m_keyExpression, m_keyColumn;
    std::unique_ptr<fb::Statement> m_st; // the whole statement, or the last batch's
    std::vector<const Field *> m_fields;
    QStringList m_names;
    // Keys first: the keys in order, the next one to read, the batch in memory.
    bool m_keyed = false;
    QString m_rowSql;
    std::vector<qint64> m_keys;
    size_t m_nextKey = 0;
    std::vector<std::vector<QVariant>> m_batch;
    std::vector<int> m_batchOrder; // rows of m_batch in key order (-1: row gone)
    size_t m_batchPos = 0;
    const std::vector<QVariant> *m_row = nullptr;
};

// VALUE as FIELD shows it in a grid (its display format), or in the
// value's own plain form when there is no field.
QString displayText(const Field *field, const QVariant &value);

} // namespace report
