/*
 * Keeps the script as lines that are joined with newlines when read; Execute passes the joined
 * text and the BeforeExecute callback to fb::Script::run, and throws if no transaction is set.
 */
#include "catalogue/data/Script.h"

#include "catalogue/data/DataError.h"
#include "catalogue/fb/FbScript.h"

Script::Script(fb::Transaction *transaction, const QString &sql) : m_tr(transaction)
{
    if (!sql.isEmpty())
        SetSQL(sql);
}

void Script::SetLine(int index, const QString &text)
{
    if (index < 0 || index >= m_lines.size())
        throw DataError(QStringLiteral("Line %1 out of range").arg(index));
    m_lines[index] = text;
}

void Script::Execute()
{
    if (!m_tr)
        throw DataError(QStringLiteral("Script '%1' has no transaction").arg(m_name));
    fb::Script::run(*m_tr, SQL(), BeforeExecute);
}
