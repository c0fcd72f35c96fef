/*
 * Reads an .xlsx workbook by running an embedded script under the system python3 with openpyxl.
 * The script prints one JSON object describing the first sheet: cell values and styles, column
 * widths, merged ranges, footer and default row height. The constructor parses that output into
 * m_doc once. Every accessor afterwards only queries m_doc, so a failed read shows up through ok()
 * and error(), and accessors then return empty lists, zero or -1.
 */
#include "support/WorkbookReader.h"

#include <QJsonDocument>
#include <QProcess>

namespace {

// Only the first worksheet is examined. A fill colour keeps its last six hex digits, and a
// non-string colour gives "". The footer is cut from the raw sheet1.xml with a regex, so it is the
// XML text exactly as stored.
const char kScript[] = R"PY(
import json, re, sys, zipfile, datetime
import openpyxl
from openpyxl.utils import get_column_letter
path = sys.argv[1]
wb = openpyxl.load_workbook(path)
ws = wb.worksheets[0]
def val(v):
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
        return v.isoformat()
    return v
rows = []
for row in ws.iter_rows():
    cells = []
    for c in row:
        fill = ''
        if c.fill is not None and c.fill.fill_type == 'solid':
            rgb = c.fill.fgColor.rgb
            fill = rgb[-6:] if isinstance(rgb, str) else ''
        cells.append({'v': val(c.value), 'b': bool(c.font.b), 'fill': fill,
                      'fmt': c.number_format, 'font': c.font.name or ''})
    rows.append(cells)
widths = {}
for letter, dim in ws.column_dimensions.items():
    if dim.customWidth or dim.width:
        widths[letter] = dim.width
with zipfile.ZipFile(path) as z:
    sheet = z.read('xl/worksheets/sheet1.xml').decode('utf-8')
m = re.search(r'<oddFooter>(.*?)</oddFooter>', sheet)
print(json.dumps({'sheets': wb.sheetnames, 'rows': rows, 'widths': widths,
                  'merged': [str(r) for r in ws.merged_cells.ranges],
                  'footer': m.group(1) if m else '',
                  'rowHeight': ws.sheet_format.defaultRowHeight}))
)PY";

// Turns a 1-based column number into letters. For 28: (27 % 26) = 1 gives 'B', then c = 27 / 26 =
// 1 gives 'A', so the result is "AB". Zero or a negative number gives "".
QString columnLetters(int column)
{
    QString s;
    for (int c = column; c > 0; c = (c - 1) / 26)
        s.prepend(QChar('A' + (c - 1) % 26));
    return s;
}

} // namespace

WorkbookReader::WorkbookReader(const QString &path)
{
    QProcess p;
    // Debian's interpreter: the one first on PATH may lack the system's modules.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kScript), path});
    // The limit is 60 seconds. On timeout or a nonzero exit, the error is whatever python3 wrote
    // to stderr.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        m_error = QString::fromUtf8(p.readAllStandardError());
        if (m_error.isEmpty())
            m_error = QStringLiteral("python3 did not finish");
        return;
    }
    // Output that is not a JSON object parses to an empty object, which the next check reports.
    m_doc = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    if (m_doc.isEmpty())
        m_error = QStringLiteral("no answer from openpyxl");
}

QStringList WorkbookReader::sheetNames() const
{
    QStringList out;
    for (const QJsonValue &v : m_doc.value(QStringLiteral("sheets")).toArray())
        out << v.toString();
    return out;
}

int WorkbookReader::rowCount() const
{
    return int(m_doc.value(QStringLiteral("rows")).toArray().size());
}

WorkbookCell WorkbookReader::cell(int row, int column) const
{
    const QJsonArray cells = m_doc.value(QStringLiteral("rows")).toArray().at(row - 1).toArray();
    const QJsonObject o = cells.at(column - 1).toObject();
    WorkbookCell c;
    c.value = o.value(QStringLiteral("v"));
    c.bold = o.value(QStringLiteral("b")).toBool();
    c.fill = o.value(QStringLiteral("fill")).toString();
    c.format = o.value(QStringLiteral("fmt")).toString();
    c.font = o.value(QStringLiteral("font")).toString();
    return c;
}

QStringList WorkbookReader::rowTexts(int row) const
{
    QStringList out;
    const QJsonArray cells = m_doc.value(QStringLiteral("rows")).toArray().at(row - 1).toArray();
    for (const QJsonValue &c : cells) {
        const QJsonValue v = c.toObject().value(QStringLiteral("v"));
        // Numbers go through QString::number, so 3.0 becomes "3". Dates are already ISO text.
        // toString gives "" for null and boolean values.
        out << (v.isDouble() ? QString::number(v.toDouble()) : v.toString());
    }
    // Trailing empty texts are dropped, so the list ends at the last non-empty cell.
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

double WorkbookReader::columnWidth(int column) const
{
    const QJsonValue w = m_doc.value(QStringLiteral("widths")).toObject().value(columnLetters(column));
    // A width that openpyxl left null arrives as JSON null and also gives -1.
    return w.isDouble() ? w.toDouble() : -1;
}

QStringList WorkbookReader::mergedRanges() const
{
    QStringList out;
    for (const QJsonValue &v : m_doc.value(QStringLiteral("merged")).toArray())
        out << v.toString();
    return out;
}

QString WorkbookReader::footer() const
{
    return m_doc.value(QStringLiteral("footer")).toString();
}

double WorkbookReader::defaultRowHeight() const
{
    // 0 when the value is missing or null.
    return m_doc.value(QStringLiteral("rowHeight")).toDouble();
}
