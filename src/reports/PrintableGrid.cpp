/*
 * Stores a grid's cell texts, sizes and per-cell options, and prints the grid across page bands.
 * TDBSGrid keeps widths and heights in vectors and keeps texts and options in hashes, each under
 * one 64-bit key that packs column and row, so only cells that were set take room.
 * TQRGrid::PrintPart is called once per band. It scales screen-pixel sizes to the device and the
 * room, draws the title row and as many data rows as fit, and keeps in m_nextRow where the next
 * call goes on. drawCell draws one cell's lines and a single line of text.
 */
#include "reports/PrintableGrid.h"

#include "reports/ReportCanvas.h"

#include <QTextLayout>
#include <cmath>

TDBSGrid::TDBSGrid()
{
    SetColCount(5);
    SetRowCount(5);
}

void TDBSGrid::SetColCount(int n)
{
    m_cols = n;
    // resize keeps the existing widths and gives new columns the DefaultColWidth of that moment.
    // Shrinking drops widths but leaves the cell texts in the hash.
    m_colWidths.resize(size_t(n), DefaultColWidth);
}

void TDBSGrid::SetRowCount(int n)
{
    m_rows = n;
    m_rowHeights.resize(size_t(n), DefaultRowHeight);
}

TCellOptions &TDBSGrid::CellOptions(int col, int row)
{
    if (col < 0 || row < 0 || col >= m_cols || row >= m_rows)
        throw EPrintGridException("Error during \"AddNewCellOptions\"");
    // operator[] inserts a null pointer for a new key, which is then filled, so later calls return
    // the same options object.
    std::shared_ptr<TCellOptions> &o = m_options[key(col, row)];
    if (!o)
        o = std::make_shared<TCellOptions>();
    return *o;
}

// Unlike CellOptions, this never creates an entry; it returns null outside the grid or for a cell
// never given options.
const TCellOptions *TDBSGrid::FindCellOptions(int col, int row) const
{
    if (col < 0 || row < 0 || col >= m_cols || row >= m_rows)
        return nullptr;
    const auto it = m_options.constFind(key(col, row));
    return it == m_options.constEnd() ? nullptr : it->get();
}

namespace {

// Turns a 0-based index into spreadsheet letters: 0 gives "A", 25 gives "Z", and 26 becomes 27,
// then 'A' with 27 → 1, then 'A' again, giving "AA".
QString columnLetters(int index)
{
    QString s;
    for (++index; index > 0; index = (index - 1) / 26)
        s.prepend(QChar(u'A' + (index - 1) % 26));
    return s;
}

} // namespace

void TQRGrid::drawCell(report::Canvas &canvas, int c, int row, const QRectF &cell, double margin, double pen,
                       const QFont &baseFont)
{
    const TDBSGrid &g = *Grid;
    if (g.VertLines) {
        canvas.drawLine(QLineF(cell.topLeft(), cell.bottomLeft()), pen);
        canvas.drawLine(QLineF(cell.topRight(), cell.bottomRight()), pen);
    }
    if (g.HorzLines) {
        canvas.drawLine(QLineF(cell.topLeft(), cell.topRight()), pen);
        canvas.drawLine(QLineF(cell.bottomLeft(), cell.bottomRight()), pen);
    }
    // The text area is inset by the pen width only on the sides where lines are drawn.
    const QRectF area =
        cell.adjusted(g.VertLines ? pen : 0, g.HorzLines ? pen : 0, g.VertLines ? -pen : 0, g.HorzLines ? -pen : 0);
    QString text = g.Cell(c, row);
    const TCellOptions *o = g.FindCellOptions(c, row);
    Qt::Alignment align = o ? o->Alignment : Qt::AlignLeft;
    const EVertAlign valign = o ? o->VertAlign : g.VertAlign;
    // Renumbering replaces the first row and column: column c of row 0 shows the letters of c - 1
    // (column 1 gives "A"), row r of column 0 shows r, and the corner stays empty.
    if (g.AutoRenumber && (row == 0 || c == 0)) {
        text = row == 0 ? (c == 0 ? QString() : columnLetters(c - 1)) : QString::number(row);
        align = Qt::AlignHCenter;
    }
    if (text.isEmpty())
        return;
    QFont f = baseFont;
    if (o) {
        f.setBold(o->Bold);
        f.setItalic(o->Italic);
        f.setUnderline(o->Underline);
    }
    // Only one line is created, so the text never wraps; that line's natural width and height
    // drive the alignment below.
    QTextLayout layout(text, f, canvas.metricsDevice());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    const double tw = line.naturalTextWidth(), th = line.height();
    double tx = area.left() + margin;
    if (align & Qt::AlignRight)
        tx = area.right() - margin - tw;
    else if (align & Qt::AlignHCenter)
        tx = area.left() + (area.width() - tw) / 2;
    // Top and bottom alignment keep a 2-pixel gap from the cell's edge.
    double ty = area.top() + 2;
    if (valign == EVertAlign::vaCenter)
        ty = area.top() + (area.height() - th) / 2;
    else if (valign == EVertAlign::vaBottom)
        ty = area.bottom() - th - 2;
    canvas.drawText(layout, 1, QPointF(tx, ty), area, true);
}

double TQRGrid::PrintPart(report::Canvas &canvas, const QRectF &room, bool &done)
{
    done = true;
    // An empty or missing grid reports done with no height and calls neither print hook.
    if (!Grid || Grid->RowCount() == 0 || Grid->ColCount() == 0)
        return 0;
    TDBSGrid &g = *Grid;
    if (g.BeforePrint)
        g.BeforePrint();
    if (OnPrint)
        OnPrint();

    // Scale: the grid's width in device pixels against the room.
    const double rx = canvas.dpiX() / ScreenDpi, ry = canvas.dpiY() / ScreenDpi;
    // Each column is rounded on its own, as it will be drawn. For example, at 600 dpi against 96,
    // rx = 6.25, so a 64-pixel column measures 400.
    double measured = 0;
    for (int c = 0; c < g.ColCount(); ++c)
        measured += std::round(g.ColWidth(c) * rx);
    double s = 1;
    // Fit scales to the room in both directions, and Shrink only when the grid is wider; the clip
    // modes keep the scale at 1. For example, measured 4000 against a room 3000 wide gives s =
    // 0.75.
    if (WidthMode == EWidthMode::ewmFit || (WidthMode == EWidthMode::ewmShrink && measured > room.width()))
        s = measured > 0 ? room.width() / measured : 1;
    m_scale = s;
    const double x = rx * s, y = ry * s;
    const double margin = std::round(g.MargineCella * x);
    // The grid lines are at least one device pixel wide at any scale.
    const double pen = std::max(1.0, std::round(std::min(x, y) * g.GridLineWidth));
    QFont baseFont = g.Font;
    baseFont.setPointSizeF(baseFont.pointSizeF() * s);
    baseFont.setHintingPreference(QFont::PreferNoHinting);
    baseFont.setStyleStrategy(QFont::PreferNoShaping);

    // With a title, row 0 is printed at the top of every part, so the data never start before row
    // 1.
    const int from = g.PrintTitle ? std::max(m_nextRow, 1) : m_nextRow;
    const double right = room.right(), bottom = room.bottom();
    auto rowHeight = [&](int row) { return std::trunc(g.RowHeight(row) * y); };
    double top = room.top();
    auto drawRow = [&](int row) {
        const double h = rowHeight(row);
        double left = room.left();
        for (int c = 0; c < g.ColCount(); ++c) {
            double w = std::trunc(g.ColWidth(c) * x + 0.5);
            // The 0.5 allows for rounding. ClipCell stops at the first column that overflows,
            // ClipTable narrows it to the room left, and the other modes draw past the right edge.
            if (left + w > right + 0.5) {
                if (WidthMode == EWidthMode::ewmClipCell)
                    break;
                if (WidthMode == EWidthMode::ewmClipTable)
                    w = right - left;
            }
            drawCell(canvas, c, row, QRectF(left, top, w, h), margin, pen, baseFont);
            left += w;
        }
        top += h;
    };

    // The title row goes only where a row of data follows it.
    const bool titleFits =
        !g.PrintTitle || (top + rowHeight(0) + (from < g.RowCount() ? rowHeight(from) : 0) <= bottom);
    int next = from;
    if (titleFits) {
        if (g.PrintTitle)
            drawRow(0);
        // A row is drawn only when all of its height fits above the bottom; the first one that
        // does not is where the next part starts.
        for (; next < g.RowCount() && top + rowHeight(next) <= bottom; ++next)
            drawRow(next);
    }
    m_nextRow = next;
    // Without AutoStretch a single part is printed, and any rows left over are not printed. Once
    // done, the position goes back to row 0, so a later print starts from the top.
    done = !AutoStretch || m_nextRow >= g.RowCount();
    if (done)
        m_nextRow = 0;
    if (g.AfterPrint)
        g.AfterPrint();
    // The height used is the sum of the rows drawn, or 0 when the title did not fit.
    return top - room.top();
}
