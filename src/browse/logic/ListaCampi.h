#pragma once
// The entry record shared by the spreadsheet export list and the browse
// grid's column layouts, and a browse-grid column as both see it.
#include <QString>
#include <vector>

struct TListaCampi
{
    QString Campo;     // field name (filled only in the built-in tables)
    QString Titolo;    // column caption; empty = unused entry
    int Larghezza = 0; // characters (export list) or pixels (layouts); -1 = take it from the grid
    bool Visibile = false;
};
using AListaCampi = std::vector<TListaCampi>;

struct GridColumnInfo
{
    QString field;
    QString title;
    int width = 0; // pixels
    bool visible = true;
};
