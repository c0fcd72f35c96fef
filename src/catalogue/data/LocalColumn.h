#pragma once
// A column of a key-first query's statement whose values the program holds
// itself, so that the key statement can filter and order on it without the
// engine computing it for every row (KeyFirstQuery::SetLocalColumn).
#include <QString>
#include <vector>

namespace fb {
class Transaction;
}
class SqlQuery;

class LocalColumn
{
public:
    virtual ~LocalColumn() = default;
    // The column as the statement writes it, e.g. "COMBINA_AUTORI.CAUTORI".
    virtual QString expression() const = 0;
    // Whether the values held are those of QUERY as it is bound now; when
    // not, the engine computes the column as written.
    virtual bool serves(const SqlQuery &query) const = 0;
    // Drops values that are out of date, through TR, before the keys are read.
    virtual void prepare(fb::Transaction &tr) = 0;
    // Makes the values of the rows of KEYS available, through TR.
    virtual void require(fb::Transaction &tr, const std::vector<qint64> &keys) = 0;
    // The column's value for the row of KEY, once required, as the engine gives it (never null).
    virtual QString value(qint64 key) const = 0;
    // An engine condition met by every row whose value in upper case is LIKE
    // UPPERPATTERN (and by others), so that fewer rows reach the sort; empty
    // when there is none.
    virtual QString narrowingCondition(fb::Transaction &tr, const QString &upperPattern) = 0;
};
