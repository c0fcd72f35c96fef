#pragma once
// Writes the ticked rows of a proposal into the item being edited, through
// the editor's own rules: publishers and series that do not exist are made as
// "Inserisci nuovo editore" / "collana" make them, authors as "Inserisci
// nuovo" does; existing ones are found regardless of case and accents. A
// ticked cover is downloaded and added as the image window adds a picture.
#include "lookup/ItemProposal.h"
#include "lookup/LookupNames.h"

#include <memory>
#include <optional>

class TArc;

class ItemFiller
{
public:
    explicit ItemFiller(TArc &arc);
    ~ItemFiller();

    // The values of the edit table's current item.
    ItemValues current();
    // Writes the ticked ROWS into the current item, which is put into edit
    // state and left there (the user confirms). Returns what could not be
    // written, one Italian line each.
    QStringList apply(const QList<ProposedField> &rows, const QString &isbn13);
    // Drops the names read so far (rows made by a write that was undone).
    void forgetNames();

private:
    LookupNames &names(LookupNames::Table table);
    int roleCode(const QString &roleName) const;
    QString applyAuthors(const ProposedField &row);
    QString applyLookup(const ProposedField &row);
    QString applyCover(const ProposedField &row, const QString &isbn13);

    TArc &m_arc;
    std::optional<LookupNames> m_authors, m_publishers, m_series, m_languages;
};
