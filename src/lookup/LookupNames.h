#pragma once
// The names of one lookup table (authors, publishers, series, languages) read
// once and held by their match keys, so that filling many items costs one
// read per table.
#include <QHash>
#include <QString>

class TArc;

class LookupNames
{
public:
    enum class Table { Autori, Editori, Collane, Lingue };

    LookupNames(TArc &arc, Table table);

    // The ID of the row whose name matches NAME (NameKey::fold, or for
    // authors NameKey::words); 0 when there is none.
    int find(const QString &name) const;
    QString name(int id) const { return m_names.value(id); }
    // A row made after the read.
    void add(int id, const QString &name);

private:
    Table m_table;
    QHash<int, QString> m_names;
    QHash<QString, int> m_byKey;
};
