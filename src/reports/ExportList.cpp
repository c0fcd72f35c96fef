/*
 * Holds the default export list and fills the spreadsheet writer's three parallel lists from it:
 * field names, "FIELD=caption" and "FIELD=width". SetInitialContent fills them from Defaults, and
 * Apply fills them from a composed list matched against the grid's columns; each adds to all three
 * lists in step. PadSeriesNumber and ItemCellText change cell texts as rows are written.
 * ItemCellText maps a column index to a field through the exported fields it was built with, and
 * carries the text after "~" from the CAUTORI cell to the ALTRI cell, so CAUTORI must precede
 * ALTRI in the row.
 */
#include "reports/ExportList.h"

#include "reports/SpreadsheetExport.h"

#include <algorithm>

namespace exportlist {

const AListaCampi &Defaults()
{
    // The static local is built once, on the first call, and every later call returns the same
    // list.
    static const AListaCampi list = [] {
        const struct
        {
            const char *field, *caption;
            int width;
        } rows[] = {
            {"CSTATO", "STATO", 5},
            {"CCOLLANA", "COLLANA", 20},
            {"NUMCOLL", "NUM", 7},
            {"TITOLO", "TITOLO", 44},
            {"CAUTORI", "AUTORI", 28},
            {"ALTRI", "ALTRI", 28},
            {"CEDITORE", "EDITORE", 20},
            {"ANNO", "ANNO", 5},
            {"LEM", "LEM", 6},
            {"PREZZO", "PREZZO", 6},
            {"CONDIZIONI", "CONDIZIONI", 45},
            {"CCATEGORIA", "CATEGORIA", 20},
            {"NOVITA", "NOVITA", 6},
            {"ISBN", "ISBN", 12},
            {"TIPO", "TIPO", 10},
            {"ID", "ID", 5},
        };
        AListaCampi out;
        for (const auto &r : rows)
            out.push_back({QString::fromLatin1(r.field), QString::fromLatin1(r.caption), r.width, true});
        return out;
    }();
    return list;
}

void SetInitialContent(SpreadsheetExport &writer)
{
    writer.ExportedFields.clear();
    writer.Captions.clear();
    writer.Widths.clear();
    for (const TListaCampi &e : Defaults()) {
        // The writer names the state column as the data module declares it.
        const QString field = e.Campo == QLatin1String("CSTATO") ? QStringLiteral("cSTATO") : e.Campo;
        writer.ExportedFields << field;
        writer.Captions << field + QLatin1Char('=') + e.Titolo;
        writer.Widths << field + QLatin1Char('=') + QString::number(e.Larghezza);
    }
    writer.CurrencyFields = {QStringLiteral("PREZZO"), QStringLiteral("COMPRAPREZZO")};
}

void Apply(const AListaCampi &list, const std::vector<GridColumnInfo> &grid, SpreadsheetExport &writer)
{
    writer.ExportedFields.clear();
    writer.Captions.clear();
    writer.Widths.clear();
    for (const TListaCampi &e : list) {
        if (e.Titolo.isEmpty())
            continue;
        const auto col = std::find_if(grid.begin(), grid.end(), [&](const GridColumnInfo &g) {
            return g.title.compare(e.Titolo, Qt::CaseInsensitive) == 0;
        });
        if (col == grid.end())
            continue;
        // A negative width takes the grid column's pixel width divided by ten and rounded: 147
        // pixels gives 14.7 + 0.5 = 15.2, truncated to 15.
        const int width = e.Larghezza >= 0 ? e.Larghezza : int(col->width / 10.0 + 0.5);
        writer.ExportedFields << col->field;
        writer.Captions << col->field + QLatin1Char('=') + e.Titolo;
        writer.Widths << col->field + QLatin1Char('=') + QString::number(width);
        // ALTRI follows the authors column directly, with the fixed width it has in the default
        // list.
        if (col->title.compare(QLatin1String("AUTORI"), Qt::CaseInsensitive) == 0) {
            writer.ExportedFields << QStringLiteral("ALTRI");
            writer.Captions << QStringLiteral("ALTRI=ALTRI");
            writer.Widths << QStringLiteral("ALTRI=28");
        }
    }
}

QString PadSeriesNumber(const QString &text)
{
    // An empty text is returned as it came.
    if (text.isEmpty())
        return text;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return trimmed; // a blank number stays an empty cell
    // p starts at the full length for an all-digit number; otherwise it is the index of the first
    // non-digit plus one. For example, "7" gives p = 1 and becomes "0007", "12b" gives p = 3 and
    // becomes "012b", and "12345" gives p = 5 and is left alone.
    qsizetype p = trimmed.size();
    for (qsizetype i = 0; i < trimmed.size(); ++i)
        if (!QStringLiteral("1234567890").contains(trimmed[i])) {
            p = i + 1;
            break;
        }
    // From four places on, the text is returned untrimmed, exactly as it came.
    if (p >= 4)
        return text;
    return QString(4 - p, QLatin1Char('0')) + trimmed;
}

} // namespace exportlist

ItemCellText::ItemCellText(const QStringList &exportedFields)
{
    for (const QString &f : exportedFields)
        m_fields << f.toUpper();
}

void ItemCellText::operator()(int column, QString &text)
{
    // value() returns an empty string for a column beyond the list, so such columns keep their
    // text.
    const QString field = m_fields.value(column);
    if (field == QLatin1String("NUMCOLL")) {
        text = exportlist::PadSeriesNumber(text);
    } else if (field == QLatin1String("CAUTORI")) {
        // The split is at the first "~". Clearing the stored text when there is no tilde stops the
        // previous row's contributors from reaching this row's ALTRI cell.
        const qsizetype tilde = text.indexOf(QLatin1Char('~'));
        if (tilde >= 0) {
            m_others = text.mid(tilde + 1);
            text.truncate(tilde);
        } else {
            m_others.clear();
        }
    } else if (field == QLatin1String("ALTRI")) {
        // The ALTRI cell is replaced completely by the text kept from the same row's authors cell.
        text = m_others;
    }
}
