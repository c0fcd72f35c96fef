#pragma once
// The export list of the browse list's spreadsheet export: the record shared
// with the column layouts, the default list, the items writer's initial
// content, how a composed list is applied to the writer, and the cell texts
// the program changes on the way.
#include <QString>
#include <QStringList>
#include <vector>

class SpreadsheetExport;

// One entry of an export list or of a column layout.
struct TListaCampi
{
    QString Campo;      // field name (filled only in the built-in tables)
    QString Titolo;     // column caption; empty = unused entry
    int Larghezza = 0;  // characters (export list) or pixels (layouts); -1 = take it from the grid
    bool Visibile = false;
};
using AListaCampi = std::vector<TListaCampi>;

// A browse-grid column as the export list and the column layouts see it.
struct GridColumnInfo
{
    QString field;
    QString title;
    int width = 0; // pixels
    bool visible = true;
};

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
