#pragma once
// Merging two values of a lookup table (author, series, publisher, category):
// every use of the value to delete moves to the value to keep, the kept value
// is marked modified and, when asked, the other one is deleted. Work still
// pending is committed first; the merge is then one unit of its own, so a
// failing deletion takes the moved uses back and nothing else.
#include <QString>
#include <QVariant>

class SqlTable;
class TArc;

namespace LookupMerge {

enum class Kind { Autori, Collane, Editori, Categorie };

// The page caption and the singular of each kind ("Autore", ...).
QString PageCaption(Kind kind);
QString Singular(Kind kind);
// The kind's lookup table, the list for the drop-downs and its statistics view.
SqlTable &Table(TArc &arc, Kind kind);
SqlTable &ListTable(TArc &arc, Kind kind);
QString StatisticsView(Kind kind);

// Items using value ID (NUMERO of the statistics view), 0 when none.
int Count(TArc &arc, Kind kind, const QVariant &id);

// Runs the merge. Nothing happens (true) when a side is empty or both hold
// the same value. Author links that would become duplicates (same item and
// role) are dropped, and the discount rows of a merged publisher or series go
// to the kept one. On an error the merge is rolled back, the error shown in
// the "Merge" box, and false returned.
bool Merge(TArc &arc, Kind kind, const QVariant &keep, const QVariant &remove, bool deleteRemoved);

} // namespace LookupMerge
