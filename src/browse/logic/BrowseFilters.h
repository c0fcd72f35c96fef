#pragma once
// The texts the browse list's filters are made of: the status condition of
// each status entry, the keyword filter's macro and condition, the row colour
// of each item state and the item number a search text stands for.
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace BrowseFilters {

// Entries of cbFiltroStato; entry 1 is renamed in commerce mode.
QStringList StatusEntries(bool commerce);
// The condition of status entry INDEX ("" for "Tutti" and anything below it).
QString StatusCondition(int index);

struct KeywordFilter
{
    QString macro;     // the text of the macro PAROLE
    QString condition; // KeywordCondition
};
// The filter for the keyword IDS in list order; ALL: every word ("tutte"),
// otherwise at least one ("almeno una").
KeywordFilter KeywordFilterFor(const QList<int> &ids, bool all);
// What the macro holds when no keyword filter is applied.
inline QString NoKeywordMacro()
{
    return QStringLiteral(" ");
}

// Background of a browse row in STATE; invalid (grid default) for 0 and unknown states.
QColor RowColor(int state);

// The item number typed into the search box; 0 when the text is not a positive integer.
int SearchNumber(const QString &text);

} // namespace BrowseFilters
