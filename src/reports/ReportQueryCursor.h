#pragma once
// The rows of a query as it stands (its macros, WHERE clause, filter, order
// and parameters) through a forward-only cursor of its own: each row is read
// once and none is kept, so a report over the whole catalogue stays small.
// Values are shown in the display format of the query's fields.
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
    explicit QueryCursor(const SqlQuery &query);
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
    const SqlQuery &m_query;
    std::unique_ptr<fb::Statement> m_st;
    std::vector<const Field *> m_fields;
};

// VALUE as FIELD shows it in a grid (its display format), or in the
// value's own plain form when there is no field.
QString displayText(const Field *field, const QVariant &value);

} // namespace report
