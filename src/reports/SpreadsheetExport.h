#pragma once
// Writes the rows of a data set to an .xlsx workbook: one column per exported
// field, captions and widths from "FIELD=value" lists, number and date formats
// of the program, a cell-text hook, an optional month legend. Rows are written
// as they are read (the writer's constant-memory mode): a walk over a data set
// in forward-only mode holds about one row whatever the row count.
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

class DataSet;
class Field;

// A failure of the workbook writer (file not writable, disk full, ...).
class ExportError : public std::runtime_error
{
public:
    explicit ExportError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// Format codes as the workbook stores them; a spreadsheet shows them with the
// reader's separators (so "#,##0.00" reads "#.##0,00" in Italian).
struct ExportFormats
{
    QString integer = QStringLiteral("0");
    QString floating = QStringLiteral("0.00");
    QString currency = QStringLiteral("#,##0.00");
    QString date = QStringLiteral("dd/mm/yyyy");
    QString time = QStringLiteral("hh:mm");
    QString dateTime = QStringLiteral("dd/mm/yyyy hh:mm:ss");
    QString trueText = QStringLiteral("VERO");
    QString falseText = QStringLiteral("Falso");
};

class SpreadsheetExport
{
public:
    // Field names in export order, then "FIELD=caption" and "FIELD=width in characters".
    QStringList ExportedFields;
    QStringList Captions;
    QStringList Widths;

    ExportFormats Formats;
    // Fields written with the currency format (the others by their kind).
    QStringList CurrencyFields;
    // Positions in ExportedFields written as text whatever their kind.
    QSet<int> TextColumns;

    QString SheetName = QStringLiteral("Lista");
    QString FontName = QStringLiteral("Calibri");
    // Lines written above the captions, bold.
    QStringList Header = {QStringLiteral(" ")};
    QString PageFooter = QStringLiteral("Pagina &P di &N");
    double RowHeight = 12.75;
    // Column widths from the longest text of each column (a first pass over the rows).
    bool FitWidths = false;

    // The month legend above the captions; the caption row takes the fill of
    // CaptionMonth (0 = January, -1 = none).
    bool MonthLegend = false;
    int CaptionMonth = -1;

    // Called for every data cell written as text, with the column's position
    // in ExportedFields; it may change the text.
    std::function<void(int column, QString &text)> OnGetCellText;

    // The caption of FIELD: its entry in Captions, else the field's label.
    QString CaptionOf(const QString &field, const Field *f = nullptr) const;
    // The width of FIELD from Widths; -1 when it has none.
    double WidthOf(const QString &field) const;

    // Writes DS from its first row to PATH (nothing when DS is empty; false then).
    // Throws ExportError or the data layer's errors; a field that DS lacks is an error.
    bool Export(DataSet &ds, const QString &path);

    static const QStringList &MonthAbbreviations();
    // The legend's fill colours, 0xRRGGBB, January first.
    static const QList<unsigned> &MonthColours();
};
