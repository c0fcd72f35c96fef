#pragma once
// Orders a data set by one field for a title click: a query by its ORDER BY
// (the column's position in the select list, " DESC" for descending), which
// stays in its text across re-opens; other data sets in memory. When the
// ORDER BY cannot be run, the query re-opens without one.
#include <QString>
#include <QStringList>

class DataSet;

class GridSorter
{
public:
    enum class Mode { Auto, InMemory, Database };

    // False when the database order failed and the query went back to no order.
    // EXPRESSIONS, when given, are what a query is ordered by instead of the field's position.
    static bool sort(DataSet &dataSet, const QString &fieldName, bool descending, Mode mode = Mode::Auto,
                     const QStringList &expressions = {});
    // The ORDER BY list for FIELDNAME of DATASET ("3 DESC"); empty when the
    // field is not a column of the select list.
    static QString orderByPosition(const DataSet &dataSet, const QString &fieldName, bool descending);
};
