/*
 * Loads every ID and trimmed name of one lookup table, in ID order, and indexes the names by match
 * key: authors by NameKey::words, the other tables by NameKey::fold.
 */
#include "lookup/LookupNames.h"

#include "catalogue/DataModule.h"
#include "catalogue/fb/FbStatement.h"
#include "lookup/NameKey.h"

namespace {

QString key(LookupNames::Table table, const QString &name)
{
    return table == LookupNames::Table::Autori ? NameKey::words(name) : NameKey::fold(name);
}

} // namespace

LookupNames::LookupNames(TArc &arc, Table table) : m_table(table)
{
    // The Autori query is the default, so the switch only replaces it for the other tables.
    const char *sql = "SELECT ID, NOME FROM AUTORI ORDER BY ID";
    switch (table) {
    case Table::Autori:
        break;
    case Table::Editori:
        sql = "SELECT ID, NOME FROM EDITORI ORDER BY ID";
        break;
    case Table::Collane:
        sql = "SELECT ID, NOME FROM COLLANE ORDER BY ID";
        break;
    case Table::Lingue:
        sql = "SELECT ID, NOME FROM LINGUE ORDER BY ID";
        break;
    }
    // The read runs in the catalogue's transaction, which is started here when it is not active.
    if (!arc.TransFB.isActive())
        arc.TransFB.start();
    fb::Statement st(arc.TransFB, QString::fromLatin1(sql));
    st.open();
    while (st.fetch())
        add(st.value(0).toInt(), st.value(1).toString().trimmed());
}

int LookupNames::find(const QString &name) const
{
    const QString k = key(m_table, name);
    // A name whose key is empty, such as blanks only, never matches; 0 is also the answer for no
    // match.
    return k.isEmpty() ? 0 : m_byKey.value(k, 0);
}

void LookupNames::add(int id, const QString &name)
{
    m_names.insert(id, name);
    const QString k = key(m_table, name);
    // The oldest row wins when two names fold alike.
    if (!k.isEmpty() && !m_byKey.contains(k))
        m_byKey.insert(k, id);
}
