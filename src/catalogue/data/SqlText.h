#pragma once
// Text surgery on SELECT statements: the WHERE clause removed or extended,
// the ORDER BY replaced, &MACROs expanded, a count statement derived. Only
// the outer statement is touched: parentheses, strings and comments are
// skipped.
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace sqltext {

// Removes the outer WHERE clause with its condition.
QString deleteWhere(const QString &sql);
// Adds COND to the outer WHERE clause with AND, or inserts "WHERE COND" after
// the FROM part (before GROUP BY, HAVING, PLAN, ORDER BY, ROWS, FOR UPDATE).
// Conditions holding an OR of their own are put in parentheses.
QString addWhere(const QString &sql, const QString &cond);
// The outer WHERE condition, empty when there is none.
QString whereCondition(const QString &sql);
// Replaces the ORDER BY clause with ORDER BY ORDER; an empty ORDER removes it.
QString setOrderBy(const QString &sql, const QString &order);
// The ORDER BY list, empty when there is none.
QString orderBy(const QString &sql);
// Names of the &MACROs, in order of first appearance, as written.
QStringList macroNames(const QString &sql);
// Replaces every &NAME whose upper-case NAME is a key of VALUES.
QString expandMacros(const QString &sql, const std::map<QString, QString> &values);
// Replaces the outer select list (after SELECT and DISTINCT/ALL) with LIST.
QString setSelectList(const QString &sql, const QString &list);
// The items of a comma-separated list (an ORDER BY list), split outside
// parentheses, strings and comments, trimmed.
QStringList splitList(const QString &list);
// A statement counting the rows SQL returns.
QString countStatement(const QString &sql);

struct SelectItem
{
    QString expression; // as written, e.g. "CLN.NOME" or "LIBRI.*"
    QString alias;      // the output name, upper case
};
// The items of the outer select list.
std::vector<SelectItem> selectItems(const QString &sql);

} // namespace sqltext
