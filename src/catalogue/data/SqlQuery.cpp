/*
 * Keeps SQL text, parameters and macros in step: each text change goes through parse, which
 * rebuilds both lists and moves objects of the same name over so their values survive. FinalSQL
 * expands the macros with their current values and adds the filter; bindParams sets only the
 * parameters the prepared statement has. Rows change only through the update statement, whose
 * :FIELD and :OLD_FIELD parameters runWrite fills from the new values and the values as read;
 * insertRow and deleteRow always throw.
 */
#include "catalogue/data/SqlQuery.h"

#include "catalogue/data/SqlText.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"

SqlQuery::SqlQuery(fb::Transaction *transaction, const QString &sql) : SqlDataSet(transaction)
{
    SetSQL(sql);
}

void SqlQuery::SetSQL(const QString &sql)
{
    // Closing first ensures an open cursor never outlives the text it was opened with.
    Close();
    m_sql = sql;
    parse();
}

void SqlQuery::parse()
{
    QStringList names;
    // Macros are expanded with an empty value map before the parameter names are collected.
    fb::translateParameters(sqltext::expandMacros(m_sql, {}), names);
    std::vector<std::unique_ptr<Param>> params;
    for (const QString &n : names) {
        if (n.isEmpty())
            continue;
        // Names compare case-insensitively, so ":A" and ":a" in the text give one parameter.
        bool seen = false;
        for (const auto &p : params)
            seen = seen || p->Name().compare(n, Qt::CaseInsensitive) == 0;
        if (seen)
            continue;
        std::unique_ptr<Param> keep;
        // A parameter of the same name from the previous list is moved over with its value;
        // moved-from entries become null, hence the p check.
        for (auto &p : m_params)
            if (p && p->Name().compare(n, Qt::CaseInsensitive) == 0)
                keep = std::move(p);
        params.push_back(keep ? std::move(keep) : std::make_unique<Param>(n));
    }
    m_params = std::move(params);

    std::vector<std::unique_ptr<Macro>> macros;
    for (const QString &n : sqltext::macroNames(m_sql)) {
        std::unique_ptr<Macro> keep;
        for (auto &m : m_macros)
            if (m && m->Name().compare(n, Qt::CaseInsensitive) == 0)
                keep = std::move(m);
        if (!keep)
            keep = std::make_unique<Macro>(n);
        // Every macro, old or new, is rebound so that a change of its value closes the query, and
        // the next opening uses the new expansion.
        keep->m_changed = [this] { Close(); };
        macros.push_back(std::move(keep));
    }
    m_macros = std::move(macros);
}

Param *SqlQuery::FindParam(const QString &name) const
{
    // Case-insensitive; returns null when absent, whereas ParamByName throws.
    for (const auto &p : m_params)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

Param &SqlQuery::ParamByName(const QString &name)
{
    Param *p = FindParam(name);
    if (!p)
        throw DataError(QStringLiteral("Parameter '%1' not found").arg(name));
    return *p;
}

Macro *SqlQuery::FindMacro(const QString &name) const
{
    for (const auto &m : m_macros)
        if (m->Name().compare(name, Qt::CaseInsensitive) == 0)
            return m.get();
    return nullptr;
}

Macro &SqlQuery::MacroByName(const QString &name)
{
    Macro *m = FindMacro(name);
    if (!m)
        throw DataError(QStringLiteral("Macro '%1' not found").arg(name));
    return *m;
}

void SqlQuery::textChanged()
{
    Close();
}

void SqlQuery::DeleteWhere()
{
    textChanged();
    m_sql = sqltext::deleteWhere(m_sql);
    // Re-parsed because the removed or added condition can hold parameters or macros.
    parse();
}

void SqlQuery::AddWhere(const QString &condition)
{
    textChanged();
    m_sql = sqltext::addWhere(m_sql, condition);
    parse();
}

QString SqlQuery::WhereCondition() const
{
    return sqltext::whereCondition(m_sql);
}

void SqlQuery::SetOrderBy(const QString &order)
{
    textChanged();
    // Unlike the WHERE methods this does not re-parse, so the parameter and macro lists stay as
    // they are.
    m_sql = sqltext::setOrderBy(m_sql, order);
}

QString SqlQuery::OrderBy() const
{
    return sqltext::orderBy(m_sql);
}

QString SqlQuery::FinalSQL() const
{
    std::map<QString, QString> values;
    // Macro values are keyed by upper-case name; m_sql itself is never changed.
    for (const auto &m : m_macros)
        values[m->Name().toUpper()] = m->Value();
    QString sql = sqltext::expandMacros(m_sql, values);
    // A blank filter adds nothing; otherwise it is added as AddWhere would add it, but only to the
    // text sent.
    if (!Filter().trimmed().isEmpty())
        sql = sqltext::addWhere(sql, Filter());
    return sql;
}

void SqlQuery::bindParams(fb::Statement &st) const
{
    for (const auto &p : m_params)
        if (st.hasParameter(p->Name()))
            st.setParam(p->Name(), p->Value());
}

bool SqlQuery::CanModify() const
{
    // A lock statement alone does not make the query modifiable; an update statement is needed.
    return !ReadOnly() && !m_updateSql.isEmpty();
}

void SqlQuery::ExecSQL()
{
    Close();
    // A one-off statement, not cached; m_rowsAffected changes only after execute succeeds.
    fb::Statement st(transaction(), FinalSQL());
    bindParams(st);
    st.execute();
    m_rowsAffected = st.affectedRows();
    st.close();
}

qint64 SqlQuery::runWrite(const QString &sql, const std::vector<QVariant> &values, const std::vector<QVariant> &oldValues,
                          bool lock)
{
    fb::Statement &st = writeStatement(sql);
    for (const QString &name : st.parameterNames()) {
        // A prefix OLD_ in any case is stripped to find the field, and the value comes from
        // oldValues: ":OLD_TITOLO" reads field TITOLO as read, ":TITOLO" its new value.
        const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        Field &f = FieldByName(old ? name.mid(4) : name);
        if (f.Kind() != FieldKind::Data)
            throw DataError(QStringLiteral("Field '%1' is not a data field").arg(f.FieldName()));
        const std::vector<QVariant> &src = old ? oldValues : values;
        // An empty source vector binds null to every parameter taken from it.
        st.setParam(name, src.empty() ? QVariant() : src[size_t(f.Index())]);
    }
    // A lock statement that returns rows is opened and fetched, giving 1 if a row came back and 0
    // otherwise; every other statement reports its affected rows.
    if (lock && st.returnsRows()) {
        st.open();
        const bool found = st.fetch();
        st.close();
        return found ? 1 : 0;
    }
    st.execute();
    return st.affectedRows();
}

void SqlQuery::insertRow(const std::vector<QVariant> &, const std::vector<bool> &, QByteArray &)
{
    throw DataError(QStringLiteral("Questi dati sono di sola lettura."));
}

void SqlQuery::updateRow(const QByteArray &oldRow, const std::vector<QVariant> &values, const std::vector<bool> &,
                         QByteArray &row)
{
    if (m_updateSql.isEmpty())
        throw DataError(QStringLiteral("Questi dati sono di sola lettura."));
    const std::vector<QVariant> old = rowValues(oldRow);
    std::vector<QVariant> now = values;
    // An unread BLOB (still a BlobId) takes its old value, which rowValues has filled with the
    // contents, so the statements get data rather than an id.
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i].userType() == qMetaTypeId<BlobId>())
            now[i] = old[i];
    if (!m_lockSql.isEmpty())
        runWrite(m_lockSql, now, old, true);
    checkAffected(QStringLiteral("Modifica"), runWrite(m_updateSql, now, old, false));
    // Packed from VALUES, so unread BLOBs keep their BlobId in the cached row.
    row = layout().pack(values);
}

void SqlQuery::deleteRow(const QByteArray &)
{
    throw DataError(QStringLiteral("Questi dati sono di sola lettura."));
}
