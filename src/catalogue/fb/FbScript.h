#pragma once
// Runs SQL scripts: statements ended by ';' (or the SET TERM terminator),
// COMMIT and ROLLBACK inside, quotes and comments respected.
#include <QString>
#include <QStringList>
#include <functional>

namespace fb {

class Transaction;

class Script
{
public:
    // Splits TEXT into statements; SET TERM lines change the terminator and are not returned.
    static QStringList split(const QString &text);
    // Runs every statement in TR; COMMIT/ROLLBACK end TR (it restarts on the next statement).
    // Stops at the first error and throws it. BEFORE, when set, sees each statement first.
    static void run(Transaction &tr, const QString &text,
                    const std::function<void(const QString &)> &before = {});
    // Runs one statement without parameters or result rows.
    static void executeImmediate(Transaction &tr, const QString &sql);
};

} // namespace fb
