#pragma once
// Finds catalogue lookup values (authors, publishers, series, ...) by name
// ignoring case and stores the missing ones, inside the caller's transaction.
// The names are read once; values stored since the last accept() are
// forgotten by discard(), for when the caller rolls its transaction back.
#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>

namespace fb {
class Statement;
class Transaction;
} // namespace fb

class LookupResolver
{
public:
    // TABLE's key ID and text column NAMECOLUMN; new rows take their key from
    // TABLE_ID_GEN and, when MARKCHANGED, MODIFICATO = 1 (as the table's own
    // save rule does, so the shop learns of them).
    LookupResolver(fb::Transaction &tr, const QString &table, const QString &nameColumn, bool markChanged);
    ~LookupResolver();

    // The ID of the row named NAME (without leading and trailing blanks),
    // stored first when there is none; an empty NAME only where the column may be empty.
    // EXTRA gives one more column's value for a new row (e.g. LINK), when set.
    int resolve(const QString &name, const QString &extraColumn = {}, const QVariant &extraValue = {});
    // The ID of NAME, or -1 when there is none; nothing is stored.
    int find(const QString &name);

    // The values stored so far stay (the transaction was committed).
    void accept();
    // The values stored since accept() are gone (the transaction was rolled back).
    void discard();

    QString table() const { return m_table; }

private:
    void load();
    static QString key(const QString &name) { return name.trimmed().toCaseFolded(); }

    fb::Transaction &m_tr;
    QString m_table, m_name;
    bool m_mark;
    bool m_loaded = false;
    bool m_nameRequired = true;
    QHash<QString, int> m_ids;
    QList<QString> m_pending;
    std::unique_ptr<fb::Statement> m_insert;
    QString m_insertExtra;
};
