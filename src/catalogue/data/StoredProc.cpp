/*
 * Runs a stored procedure by name. Prepare reads its parameters from the system table once per
 * name. ExecProc then builds "EXECUTE PROCEDURE NAME(?, ...)" with one mark per input and binds
 * each input from the Param of that name. Finally it copies each output column back into the Param
 * named like the column.
 */
#include "catalogue/data/StoredProc.h"

#include "catalogue/data/DataError.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"

#include <QRegularExpression>

StoredProc::StoredProc(fb::Transaction *transaction, const QString &name) : m_tr(transaction)
{
    if (!name.isEmpty())
        SetStoredProcName(name);
}

void StoredProc::SetStoredProcName(const QString &name)
{
    // The name is pasted into the SQL text, so only a letter followed by letters, digits, _ or $
    // is accepted.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!re.match(name).hasMatch())
        throw DataError(QStringLiteral("Invalid procedure name '%1'").arg(name));
    m_proc = name.toUpper();
    m_prepared = false;
    m_inputs.clear();
}

void StoredProc::Prepare()
{
    if (m_prepared)
        return;
    if (!m_tr)
        throw DataError(QStringLiteral("Stored procedure '%1' has no transaction").arg(m_name));
    fb::Statement st(*m_tr, QStringLiteral("SELECT RDB$PARAMETER_NAME, RDB$PARAMETER_TYPE FROM RDB$PROCEDURE_PARAMETERS "
                                           "WHERE RDB$PROCEDURE_NAME = :P ORDER BY RDB$PARAMETER_TYPE, RDB$PARAMETER_NUMBER"));
    st.setParam(QStringLiteral("P"), m_proc);
    st.open();
    m_inputs.clear();
    while (st.fetch()) {
        const QString n = st.value(0).toString().trimmed();
        // Rows come ordered by type, then by number, and type 0 marks inputs, so m_inputs follows
        // the positions of the ? marks that ExecProc builds.
        if (st.value(1).toInt() == 0)
            m_inputs << n;
        bool known = false;
        for (const auto &p : m_params)
            known = known || p->Name().compare(n, Qt::CaseInsensitive) == 0;
        // A Param already present under the same name, e.g. from before a rename, is kept together
        // with its value.
        if (!known)
            m_params.push_back(std::make_unique<Param>(n));
    }
    m_prepared = true;
}

Param &StoredProc::ParamByName(const QString &name)
{
    Prepare();
    for (const auto &p : m_params)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return *p;
    throw DataError(QStringLiteral("Parameter '%1' not found").arg(name));
}

void StoredProc::ExecProc()
{
    Prepare();
    QStringList marks;
    for (int i = 0; i < m_inputs.size(); ++i)
        marks << QStringLiteral("?");
    QString sql = QStringLiteral("EXECUTE PROCEDURE ") + m_proc;
    if (!marks.isEmpty())
        sql += QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    fb::Statement st(*m_tr, sql);
    for (int i = 0; i < m_inputs.size(); ++i)
        st.setParamAt(i, ParamByName(m_inputs[i]).Value());
    st.execute();
    for (int i = 0; i < st.columnCount(); ++i)
        ParamByName(st.column(i).name).SetValue(st.value(i));
}
