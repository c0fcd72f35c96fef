/*
 * Writes the rows of a data set into an .xlsx workbook through libxlsxwriter, one column per name
 * in ExportedFields. Export sorts each column once into a cell kind and can measure widths in a
 * first pass over the rows. It then opens the workbook on a temporary file beside the target and
 * writes, in increasing row order, the header or month legend, the caption row and one row per
 * record. The Workbook wrapper closes the writer on every way out, and check turns writer errors
 * into ExportError. The temporary file is renamed over the target only after a clean close.
 */
#include "reports/SpreadsheetExport.h"

#include "catalogue/data/DataSet.h"
#include "catalogue/data/Field.h"
#include "core/FileReplacement.h"

#include <QFile>
#include <QFileInfo>
#include <xlsxwriter.h>

#include <algorithm>
#include <vector>

namespace {

// Looks up FIELD in a "FIELD=value" list, case-insensitively, and the first matching entry wins;
// the '=' in the prefix keeps "TITOLO" from matching "TITOLO2=...". With {"Titolo=30"} and field
// "TITOLO" it returns "30", and with no match it returns an empty string.
QString listValue(const QStringList &list, const QString &field)
{
    const QString prefix = field + QLatin1Char('=');
    for (const QString &entry : list)
        if (entry.startsWith(prefix, Qt::CaseInsensitive))
            return entry.mid(prefix.size());
    return QString();
}

enum class CellKind { Text, Integer, Float, Currency, Date, Time, DateTime, Boolean };

// A column forced to text stays text whatever its type. Float splits into Currency or Float by the
// currency flag, and any type not listed falls back to Text, so it is written in its string form.
CellKind kindOf(const Field &f, bool text, bool currency)
{
    if (text)
        return CellKind::Text;
    switch (f.DataType()) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        return CellKind::Integer;
    case FieldType::Float:
        return currency ? CellKind::Currency : CellKind::Float;
    case FieldType::Date:
        return CellKind::Date;
    case FieldType::Time:
        return CellKind::Time;
    case FieldType::DateTime:
        return CellKind::DateTime;
    case FieldType::Boolean:
        return CellKind::Boolean;
    default:
        return CellKind::Text;
    }
}

// Milliseconds travel as the fraction of the seconds field, so 12:30:15.250 becomes second 15.25.
lxw_datetime toLxw(const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

// The workbook, closed (and its temporary files removed) on every way out.
class Workbook
{
public:
    // Written at FILE; messages name SHOWN, the file the user chose.
    Workbook(const QString &file, const QString &shown) : m_shown(shown)
    {
        // In constant-memory mode the writer flushes a row once a later row is started, so every
        // cell must be written in increasing row order; Export's order of header, captions and
        // data keeps to that.
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        m_path = QFile::encodeName(file);
        m_book = workbook_new_opt(m_path.constData(), &options);
        // A null writer means the file could not be created, and the message names the user's
        // chosen path, not the temporary one.
        if (!m_book)
            throw ExportError(QStringLiteral("Impossibile creare il file %1").arg(shown));
    }
    // m_book is still set here only when close was never called, as when an exception unwinds; the
    // result of this close is ignored.
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    lxw_workbook *get() const { return m_book; }
    // m_book is cleared before the error check, so the destructor does not close the workbook a
    // second time after a failed close.
    void close()
    {
        const lxw_error e = workbook_close(m_book);
        m_book = nullptr;
        if (e != LXW_NO_ERROR)
            throw ExportError(QStringLiteral("Impossibile scrivere il file %1 (disco pieno o non scrivibile?): %2")
                                  .arg(m_shown, QString::fromUtf8(lxw_strerror(e))));
    }

private:
    QString m_shown;
    QByteArray m_path;
    lxw_workbook *m_book = nullptr;
};

// Any writer error other than an out-of-range cell becomes an ExportError. Writes beyond the
// sheet's row or column limit are skipped silently, so an export larger than the sheet still ends
// normally, with the excess left out.
void check(lxw_error e)
{
    if (e != LXW_NO_ERROR && e != LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
        throw ExportError(QString::fromUtf8(lxw_strerror(e)));
}

} // namespace

const QStringList &SpreadsheetExport::MonthAbbreviations()
{
    static const QStringList names = {QStringLiteral("Gen"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                      QStringLiteral("Apr"), QStringLiteral("Mag"), QStringLiteral("Giu"),
                                      QStringLiteral("Lug"), QStringLiteral("Ago"), QStringLiteral("Set"),
                                      QStringLiteral("Ott"), QStringLiteral("Nov"), QStringLiteral("Dic")};
    return names;
}

const QList<unsigned> &SpreadsheetExport::MonthColours()
{
    // Bright green, tan, rose, yellow, turquoise, gold, rose, teal, pale blue, red, lavender, 25 % grey.
    static const QList<unsigned> colours = {0x00FF00, 0xFFCC99, 0xFF99CC, 0xFFFF00, 0x00FFFF, 0xFFCC00,
                                            0xFF99CC, 0x008080, 0x99CCFF, 0xFF0000, 0xCC99FF, 0xC0C0C0};
    return colours;
}

// Uses the same lookup as listValue, over Captions. With no entry it falls back to the field's
// DisplayName, or to FIELD itself when F is null.
QString SpreadsheetExport::CaptionOf(const QString &field, const Field *f) const
{
    const QString prefix = field + QLatin1Char('=');
    for (const QString &entry : Captions)
        if (entry.startsWith(prefix, Qt::CaseInsensitive))
            return entry.mid(prefix.size());
    return f ? f->DisplayName() : field;
}

// Surrounding spaces are ignored, so " 25 " gives 25. A negative, unparsable or missing width
// gives -1, which Export reads as leaving the column at the sheet's default width.
double SpreadsheetExport::WidthOf(const QString &field) const
{
    bool ok = false;
    const double w = listValue(Widths, field).trimmed().toDouble(&ok);
    return ok && w >= 0 ? w : -1;
}

bool SpreadsheetExport::Export(DataSet &ds, const QString &path)
{
    // An inactive or empty data set returns false before any file is touched, so the target stays
    // as it was.
    if (!ds.Active() || ds.IsEmpty())
        return false;
    std::vector<Field *> fields;
    // Each name is resolved once, before any file is created, and fields keeps the pointers in
    // ExportedFields order.
    for (const QString &name : ExportedFields)
        fields.push_back(&ds.FieldByName(name));
    const int columns = int(fields.size());

    std::vector<CellKind> kinds;
    // TextColumns is matched by position and CurrencyFields by name, case-insensitively, so kinds
    // lines up with fields index for index.
    for (int c = 0; c < columns; ++c)
        kinds.push_back(kindOf(*fields[size_t(c)], TextColumns.contains(c),
                               CurrencyFields.contains(ExportedFields[c], Qt::CaseInsensitive)));

    // Builds the text for Text and Boolean cells only. A boolean becomes trueText or falseText, or
    // empty when null, and OnGetCellText sees every such text and may change it before it is
    // written.
    auto textOf = [&](int c) {
        const Field &f = *fields[size_t(c)];
        QString text = kinds[size_t(c)] == CellKind::Boolean ? (f.IsNull()      ? QString()
                                                                : f.AsBoolean() ? Formats.trueText
                                                                                : Formats.falseText)
                                                             : f.AsString();
        if (OnGetCellText)
            OnGetCellText(c, text);
        return text;
    };

    std::vector<double> widths;
    for (int c = 0; c < columns; ++c)
        widths.push_back(WidthOf(ExportedFields[c]));
    // Fitting replaces any Widths entry. Each column starts at its caption length plus one and
    // grows to its longest DisplayText plus one: a "Titolo" caption gives 7, and a 20-character
    // longest value takes it to 21. This pass walks every row before the workbook is opened, and
    // it measures DisplayText, not the hook's text.
    if (FitWidths) {
        for (int c = 0; c < columns; ++c)
            widths[size_t(c)] = CaptionOf(ExportedFields[c], fields[size_t(c)]).size() + 1;
        for (ds.First(); !ds.Eof(); ds.Next())
            for (int c = 0; c < columns; ++c)
                widths[size_t(c)] = std::max(widths[size_t(c)], double(fields[size_t(c)]->DisplayText().size() + 1));
    }

    // Written beside the target and renamed over it at the end: a failure
    // leaves the old workbook as it was. A folder that cannot take the file
    // fails before any row is read.
    FileReplacement target(path);
    // An empty temporary path means the replacement could not be prepared, and the message pairs
    // the target with the replacement's own error text.
    if (target.temporaryPath().isEmpty())
        throw ExportError(QStringLiteral("%1: %2").arg(path, target.error()));

    Workbook book(target.temporaryPath(), path);
    lxw_workbook *wb = book.get();
    // The writer returns null for a sheet name it rejects, and that becomes an error naming the
    // sheet.
    lxw_worksheet *ws = workbook_add_worksheet(wb, SheetName.toUtf8().constData());
    if (!ws)
        throw ExportError(QStringLiteral("Nome di foglio non valido: %1").arg(SheetName));

    const QByteArray font = FontName.toUtf8();
    // Every format shares the chosen font and top alignment.
    auto newFormat = [&] {
        lxw_format *f = workbook_add_format(wb);
        format_set_font_name(f, font.constData());
        format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        return f;
    };
    lxw_format *headerFormat = newFormat();
    format_set_bold(headerFormat);
    lxw_format *captionFormat = newFormat();
    format_set_bold(captionFormat);
    // The caption fill applies only in legend mode and only for a month from 0 to 11, which also
    // keeps the MonthColours index in range. CaptionMonth -1 leaves the captions plain bold.
    const bool monthFill = MonthLegend && CaptionMonth >= 0 && CaptionMonth < 12;
    if (monthFill) {
        format_set_pattern(captionFormat, LXW_PATTERN_SOLID);
        format_set_bg_color(captionFormat, MonthColours()[CaptionMonth]);
    }
    // Data cells wrap their text, and an empty code leaves the writer's general number format.
    auto dataFormat = [&](const QString &numFormat) {
        lxw_format *f = newFormat();
        format_set_text_wrap(f);
        if (!numFormat.isEmpty())
            format_set_num_format(f, numFormat.toUtf8().constData());
        return f;
    };
    lxw_format *textFormat = dataFormat(QString());
    lxw_format *intFormat = dataFormat(Formats.integer);
    lxw_format *floatFormat = dataFormat(Formats.floating);
    lxw_format *currencyFormat = dataFormat(Formats.currency);
    lxw_format *dateFormat = dataFormat(Formats.date);
    lxw_format *timeFormat = dataFormat(Formats.time);
    lxw_format *dateTimeFormat = dataFormat(Formats.dateTime);

    // LXW_FALSE keeps unused rows visible; only the default height changes.
    worksheet_set_default_row(ws, RowHeight, LXW_FALSE);
    check(worksheet_set_footer(ws, PageFooter.toUtf8().constData()));
    // Only columns with a known width are set, and -1 leaves the sheet default.
    for (int c = 0; c < columns; ++c)
        if (widths[size_t(c)] >= 0)
            check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[size_t(c)], nullptr));

    lxw_row_t row = 0;
    // In legend mode only the first Header line is written, merged across the twelve legend
    // columns, and it is empty when Header is empty. The next row holds the twelve month
    // abbreviations, each with its own fill. Otherwise every Header line takes a row of its own in
    // column 0.
    if (MonthLegend) {
        const QByteArray title = Header.value(0).toUtf8();
        check(worksheet_merge_range(ws, row, 0, row, 11, title.constData(), headerFormat));
        ++row;
        for (int m = 0; m < 12; ++m) {
            lxw_format *f = newFormat();
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, MonthColours()[m]);
            check(worksheet_write_string(ws, row, lxw_col_t(m), MonthAbbreviations()[m].toUtf8().constData(), f));
        }
        ++row;
    } else {
        for (const QString &line : Header)
            check(worksheet_write_string(ws, row++, 0, line.toUtf8().constData(), headerFormat));
    }
    // The caption row follows the header rows. With the default one-line Header it is row 1, and
    // in legend mode it is row 2.
    for (int c = 0; c < columns; ++c)
        check(worksheet_write_string(ws, row, lxw_col_t(c),
                                     CaptionOf(ExportedFields[c], fields[size_t(c)]).toUtf8().constData(),
                                     captionFormat));
    ++row;

    // Controls are disabled for the walk and enabled again on both the normal path and any
    // exception, which is rethrown unchanged.
    ds.DisableControls();
    try {
        for (ds.First(); !ds.Eof(); ds.Next(), ++row) {
            for (int c = 0; c < columns; ++c) {
                const Field &f = *fields[size_t(c)];
                const lxw_col_t col = lxw_col_t(c);
                const CellKind kind = kinds[size_t(c)];
                // Text and boolean cells go through textOf, and an empty text leaves the cell
                // blank instead of writing an empty string.
                if (kind == CellKind::Text || kind == CellKind::Boolean) {
                    const QString text = textOf(c);
                    if (!text.isEmpty())
                        check(worksheet_write_string(ws, row, col, text.toUtf8().constData(), textFormat));
                    continue;
                }
                // Null numbers and dates leave the cell blank.
                if (f.IsNull())
                    continue;
                switch (kind) {
                case CellKind::Integer:
                    check(worksheet_write_number(ws, row, col, double(f.AsLargeInt()), intFormat));
                    break;
                case CellKind::Float:
                case CellKind::Currency:
                    check(worksheet_write_number(ws, row, col, f.AsFloat(),
                                                 kind == CellKind::Float ? floatFormat : currencyFormat));
                    break;
                case CellKind::Date:
                case CellKind::Time:
                case CellKind::DateTime: {
                    QDateTime dt = f.AsDateTime();
                    lxw_format *fmt = kind == CellKind::Date   ? dateFormat
                                      : kind == CellKind::Time ? timeFormat
                                                               : dateTimeFormat;
                    // With the date set to 1899-12-31, day zero of the spreadsheet calendar, the
                    // stored serial is the day fraction alone, so 06:00 gives 0.25.
                    lxw_datetime value = toLxw(dt);
                    if (kind == CellKind::Time)
                        value.year = 1899, value.month = 12, value.day = 31; // a time of day without a date
                    check(worksheet_write_datetime(ws, row, col, &value, fmt));
                    break;
                }
                // Text and Boolean never get here, because they continued above.
                default:
                    break;
                }
            }
        }
    } catch (...) {
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
    // Closing writes the workbook out. A failure throws before commit, so the temporary file never
    // replaces the target; after a clean close it is renamed over PATH.
    book.close();
    if (!target.commit())
        throw ExportError(QStringLiteral("%1: %2").arg(path, target.error()));
    return true;
}
