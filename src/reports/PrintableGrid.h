#pragma once
// A string grid whose cells carry their own alignment and font style
// (TDBSGrid), and the report element that prints it inside a band, scaled
// to the page and continued over as many pages as its rows need (TQRGrid).
#include <QColor>
#include <QFont>
#include <QHash>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace report {
class Canvas;
}

enum class EVertAlign { vaTop, vaCenter, vaBottom };
enum class EWidthMode { ewmShrink, ewmFit, ewmClipCell, ewmClipTable };

class EPrintGridException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct TCellOptions
{
    EVertAlign VertAlign = EVertAlign::vaCenter;
    Qt::Alignment Alignment = Qt::AlignLeft;
    bool Bold = false, Italic = false, Underline = false;
    // Screen colours; printing ignores them.
    QColor Color, FontColor;
};

class TDBSGrid
{
public:
    TDBSGrid();

    int ColCount() const { return m_cols; }
    void SetColCount(int n);
    int RowCount() const { return m_rows; }
    void SetRowCount(int n);
    int ColWidth(int col) const { return m_colWidths[size_t(col)]; }
    void SetColWidth(int col, int width) { m_colWidths[size_t(col)] = width; }
    int RowHeight(int row) const { return m_rowHeights[size_t(row)]; }
    void SetRowHeight(int row, int height) { m_rowHeights[size_t(row)] = height; }
    int DefaultColWidth = 64;
    int DefaultRowHeight = 24;
    int GridLineWidth = 1;
    bool VertLines = true, HorzLines = true;
    QFont Font;

    QString Cell(int col, int row) const { return m_cells.value(key(col, row)); }
    void SetCell(int col, int row, const QString &text) { m_cells.insert(key(col, row), text); }
    // The options of a cell, created on first use; throws EPrintGridException
    // for a cell outside the grid.
    TCellOptions &CellOptions(int col, int row);
    const TCellOptions *FindCellOptions(int col, int row) const;

    bool AutoRenumber = true;
    bool PrintTitle = true;
    int MargineCella = 4;
    EVertAlign VertAlign = EVertAlign::vaCenter;
    std::function<void()> BeforePrint, AfterPrint;

private:
    // Column and row each keep 32 bits: any row count of a data set fits.
    static quint64 key(int col, int row) { return quint64(quint32(col)) << 32 | quint32(row); }
    int m_cols = 0, m_rows = 0;
    std::vector<int> m_colWidths, m_rowHeights;
    QHash<quint64, QString> m_cells;
    QHash<quint64, std::shared_ptr<TCellOptions>> m_options;
};

class TQRGrid
{
public:
    TDBSGrid *Grid = nullptr;
    EWidthMode WidthMode = EWidthMode::ewmShrink;
    bool AutoStretch = true;
    std::function<void()> OnPrint;
    // Screen pixels per inch: the grid's widths and heights are screen pixels.
    double ScreenDpi = 96;

    // Draws the rows from the next one to print into ROOM (device pixels);
    // DONE when every row is printed. Returns the height used.
    double PrintPart(report::Canvas &canvas, const QRectF &room, bool &done);
    // Starts again from the first row.
    void Reset() { m_nextRow = 0; }
    // The scale of the last page part.
    double Scale() const { return m_scale; }

private:
    void drawCell(report::Canvas &canvas, int col, int row, const QRectF &cell, double margin, double pen,
                  const QFont &baseFont);
    int m_nextRow = 0;
    double m_scale = 1;
};
