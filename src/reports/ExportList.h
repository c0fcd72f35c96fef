#pragma once
// The export list of the browse list's spreadsheet export: the record shared
// with the column layouts, the default list, the items writer's initial
// content, how a composed list is applied to the writer, and the cell texts
// the program changes on the way.
#include "browse/logic/ListaCampi.h"

#include <QStringList>

class SpreadsheetExport;

namespace exportlist {

// The sixteen entries of the default list (fields, captions, widths in characters).
const AListaCampi &Defaults();
// The items writer as the program starts: the default list's three lists and
// its formats (prices as currency).
void SetInitialContent(SpreadsheetExport &writer);
// Applies LIST to the writer: each entry whose caption names a grid column
// (ignoring case) adds that column's field; "AUTORI" brings ALTRI after it.
void Apply(const AListaCampi &list, const std::vector<GridColumnInfo> &grid, SpreadsheetExport &writer);
// Series number padded to four places before its first non-digit.
QString PadSeriesNumber(const QString &text);

} // namespace exportlist

// The cell texts of the items export: series numbers padded, the combined
// authors split at "~" into AUTORI and ALTRI. One object per run (it keeps
// the other contributors of the row being written).
class ItemCellText
{
public:
    explicit ItemCellText(const QStringList &exportedFields);
    void operator()(int column, QString &text);

private:
    QStringList m_fields; // upper case
    QString m_others;
};
