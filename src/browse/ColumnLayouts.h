#pragma once
// Named column layouts of the browse grid and their section [Colonne] of the
// settings file: titles of the shown columns joined by "|", their widths as
// four upper-case hexadecimal digits each (FFFF: leave the width as it is).
#include "browse/logic/ListaCampi.h"

#include <QList>

class IniFile;

// A layout: one entry per browse-grid column position.
struct TImposta
{
    QString Nome;
    AListaCampi Colonne;
};

namespace columnlayouts {

// "Titolo"n and "Width"n of a layout: its visible entries with a title, in order.
QString TitlesText(const AListaCampi &entries);
QString WidthsText(const AListaCampi &entries);
// The width at piece K of a "Width"n text; -1 for FFFF, missing or unreadable digits.
int WidthAt(const QString &widths, int k);

// The stored layouts (1..Count) for a grid of COLUMNS columns whose built-in
// layout is TUTTI. A read failing part-way keeps the layouts read so far.
QList<TImposta> Load(const IniFile &ini, const AListaCampi &tutti, int columns);
// Writes Count and each layout's keys; false when the file could not be written.
bool Store(IniFile &ini, const QList<TImposta> &stored);

} // namespace columnlayouts
