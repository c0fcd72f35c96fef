/*
 * Maps names to the row IDs of one lookup table inside a caller's transaction. load() reads the
 * whole table once into a hash keyed by the case-folded, trimmed name. find() answers from that
 * hash, and resolve() adds a missing name through a prepared INSERT ... RETURNING statement and
 * records the new key. Keys added since the last accept() stay in a pending list, so that
 * discard() can drop them from the hash after a rollback. The column's NOT NULL flag, read once by
 * load(), decides whether empty names are skipped and refused.
 */
#include "import/LookupResolver.h"

#include "catalogue/data/DataError.h"
#include "catalogue/fb/FbStatement.h"

LookupResolver::LookupResolver(fb::Transaction &tr, const QString &table, const QString &nameColumn, bool markChanged)
    : m_tr(tr), m_table(table), m_name(nameColumn), m_mark(markChanged)
{
}

LookupResolver::~LookupResolver() = default;

void LookupResolver::load()
{
    // The hash is filled only once. Rows that other code adds to the table after the first call
    // are not seen unless they come through resolve().
    if (m_loaded)
        return;
    {
        // Whether the schema lets a value have no name (CATEGORIE.NOME may be empty).
        fb::Statement nn(m_tr, QStringLiteral("SELECT COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) "
                                              "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F "
                                              "ON (F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE) "
                                              "WHERE RF.RDB$RELATION_NAME = :T AND RF.RDB$FIELD_NAME = :C"));
        nn.setParam(QStringLiteral("T"), m_table);
        nn.setParam(QStringLiteral("C"), m_name);
        nn.open();
        // The name counts as required when no schema row matches or when the flag is non-zero. The
        // column's own flag comes before its domain's: a NULL column flag with a domain flag of 1
        // gives 1, so the name is required.
        m_nameRequired = !nn.fetch() || nn.value(0).toInt() != 0;
    }
    // Rows arrive in ID order, so among names that fold to the same key the lowest ID is kept.
    fb::Statement st(m_tr, QStringLiteral("SELECT ID, %1 FROM %2 ORDER BY ID").arg(m_name, m_table));
    st.open();
    while (st.fetch()) {
        // When the name is optional, a NULL name is not skipped: it is stored under the same key
        // as an empty name.
        if (st.isNull(1) && m_nameRequired)
            continue;
        // The first of several equal names wins, as a search from the top finds it.
        const QString k = key(st.isNull(1) ? QString() : st.value(1).toString());
        if (!m_ids.contains(k))
            m_ids.insert(k, st.value(0).toInt());
    }
    m_loaded = true;
}

int LookupResolver::find(const QString &name)
{
    load();
    // A name that is absent gives -1. The key is built the same way as in load(), so "  ROSSI"
    // finds a row stored as "Rossi".
    return m_ids.value(key(name.trimmed()), -1);
}

int LookupResolver::resolve(const QString &given, const QString &extraColumn, const QVariant &extraValue)
{
    // " Mario Rossi" is no second author.
    const QString name = given.trimmed();
    const int found = find(name);
    if (found >= 0)
        return found;
    // A required column refuses an empty name as the data layer refuses it.
    if (name.isEmpty() && m_nameRequired)
        throw DataError(QStringLiteral("Il campo '%1' è obbligatorio.").arg(m_name));
    // The prepared statement is reused for as long as the extra column stays the same. A call that
    // names a different extra column, or none after one, rebuilds it.
    if (!m_insert || m_insertExtra != extraColumn) {
        QString cols = QStringLiteral("ID, ") + m_name;
        // The key comes from the generator named after the table plus "_ID_GEN", moved on by 1 for
        // each row.
        QString vals = QStringLiteral("GEN_ID(%1_ID_GEN, 1), :NAME").arg(m_table);
        if (m_mark) {
            cols += QStringLiteral(", MODIFICATO");
            vals += QStringLiteral(", 1");
        }
        if (!extraColumn.isEmpty()) {
            cols += QStringLiteral(", ") + extraColumn;
            vals += QStringLiteral(", :EXTRA");
        }
        m_insert = std::make_unique<fb::Statement>(
            m_tr, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING ID").arg(m_table, cols, vals));
        m_insertExtra = extraColumn;
    }
    m_insert->setParam(QStringLiteral("NAME"), name);
    if (!extraColumn.isEmpty())
        m_insert->setParam(QStringLiteral("EXTRA"), extraValue);
    m_insert->execute();
    // The RETURNING clause makes the new ID readable from the statement right after execute().
    const int id = m_insert->value(0).toInt();
    // Later calls with the same name, in any case, find this row instead of inserting it again.
    m_ids.insert(key(name), id);
    // Only names that resolve() actually inserted are queued, because found names return earlier.
    // So discard() never removes rows that load() read.
    m_pending << key(name);
    return id;
}

void LookupResolver::accept()
{
    // The stored IDs stay in the hash; only the list of what a rollback would remove is emptied.
    m_pending.clear();
}

void LookupResolver::discard()
{
    // Each name inserted since accept() is dropped, so a later resolve() inserts it again instead
    // of returning an ID the rollback removed.
    for (const QString &k : m_pending)
        m_ids.remove(k);
    m_pending.clear();
}
