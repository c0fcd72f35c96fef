#pragma once
// A query on the catalogue: SQL text with :Name parameters and &MACROs, a
// WHERE clause that can be removed and rebuilt, a replaceable ORDER BY, and
// optional statements that lock and update its rows (with :Old_FIELD for the
// row's values as read and :FIELD for the new ones). Without an update
// statement the query is read-only; rows are never inserted or deleted through it.
#include "catalogue/data/Macro.h"
#include "catalogue/data/Param.h"
#include "catalogue/data/SqlDataSet.h"

#include <memory>
#include <vector>

class SqlQuery : public SqlDataSet
{
public:
    explicit SqlQuery(fb::Transaction *transaction = nullptr, const QString &sql = QString());

    QString SQL() const { return m_sql; }
    // Closes the query; parameters and macros of the same name keep their values.
    void SetSQL(const QString &sql);

    const std::vector<std::unique_ptr<Param>> &Params() const { return m_params; }
    Param &ParamByName(const QString &name);
    Param *FindParam(const QString &name) const;
    Macro &MacroByName(const QString &name);
    Macro *FindMacro(const QString &name) const;

    // The WHERE clause of the text: removed, or extended with AND (closes the query).
    void DeleteWhere();
    void AddWhere(const QString &condition);
    QString WhereCondition() const;
    // Replaces the ORDER BY list; empty removes the clause (closes the query).
    void SetOrderBy(const QString &order);
    QString OrderBy() const;

    void SetLockSQL(const QString &sql) { m_lockSql = sql; }
    void SetUpdateSQL(const QString &sql) { m_updateSql = sql; }

    bool CanModify() const override;
    // Runs a statement that returns no rows; RowsAffected() tells how many it changed.
    void ExecSQL();
    qint64 RowsAffected() const { return m_rowsAffected; }

    // Macros expanded, the filter added.
    QString FinalSQL() const override;

protected:
    void bindParams(fb::Statement &st) const override;
    void insertRow(const std::vector<QVariant> &values, const std::vector<bool> &assigned, QByteArray &row) override;
    void updateRow(const QByteArray &oldRow, const std::vector<QVariant> &values, const std::vector<bool> &changed,
                   QByteArray &row) override;
    void deleteRow(const QByteArray &oldRow) override;

private:
    void parse();
    void textChanged();
    // Runs SQL with :FIELD from VALUES and :Old_FIELD from OLDVALUES; the rows it changed.
    qint64 runWrite(const QString &sql, const std::vector<QVariant> &values, const std::vector<QVariant> &oldValues,
                    bool lock);

    QString m_sql;
    std::vector<std::unique_ptr<Param>> m_params;
    std::vector<std::unique_ptr<Macro>> m_macros;
    QString m_lockSql, m_updateSql;
    qint64 m_rowsAffected = 0;
};
