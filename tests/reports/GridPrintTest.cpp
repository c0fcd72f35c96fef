// The printable grid and the grid print report: scaling, title rows on
// every page, cell options, and printing a data grid.
#include "ReportFixture.h"

#include "reports/PrintableGrid.h"
#include "reports/ReportGrid.h"
#include "reports/ui/ReportGridPrint.h"
#include "reports/ReportList.h"
#include "widgets/DBGrid.h"

#include <QFile>
#include <cmath>

namespace {

// COLS columns of WIDTH screen pixels, a title row and ROWS rows "r<row>c<col>".
std::unique_ptr<TDBSGrid> makeGrid(int cols, int rows, int width)
{
    auto g = std::make_unique<TDBSGrid>();
    g->AutoRenumber = false;
    // A margin of 2 screen pixels, which CellOptionsAlignAndEmbolden measures as 2 × 25.4 / 96 mm.
    g->MargineCella = 2;
    g->Font = QFont(QStringLiteral("Arial"), 10);
    g->SetColCount(cols);
    g->SetRowCount(rows + 1);
    for (int c = 0; c < cols; ++c) {
        g->SetColWidth(c, width);
        g->SetCell(c, 0, QStringLiteral("Col%1").arg(c));
        // Only the title row is bold.
        g->CellOptions(c, 0).Bold = true;
        for (int r = 1; r <= rows; ++r)
            g->SetCell(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
    }
    return g;
}

// Renders the report into a page model built from the report's own page layout.
std::unique_ptr<report::PageModel> print(TqrGriglia &rep)
{
    auto model = std::make_unique<report::PageModel>(rep.Report().pageLayout);
    rep.Report().render(*model);
    return model;
}

TEST(PrintableGrid, TwoHundredRowsRepeatTheTitleRowOnEveryPage)
{
    auto grid = makeGrid(3, 200, 120);
    TqrGriglia rep;
    rep.Setup(QStringLiteral("Titolo"), QString(), QPageLayout::Portrait);
    rep.SetGrid(grid.get(), EWidthMode::ewmShrink);
    auto model = print(rep);
    const auto &pages = model->pages();
    // Rows of 24 screen pixels (6.35 mm) under an 11.4 mm header on 277 mm.
    const int perPage = int((277.0 - 11.4) / 6.35) - 1;
    ASSERT_EQ(int(pages.size()), (200 + perPage - 1) / perPage);
    int rows = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        const report::PageText *title = pages[p].find(QStringLiteral("Col0"));
        ASSERT_TRUE(title) << p;
        EXPECT_TRUE(title->font.bold());
        EXPECT_NEAR(title->cell.top(), 11.4, 0.3) << p; // inside the grid line
        EXPECT_TRUE(pages[p].find(QStringLiteral("Pagina: %1").arg(p + 1), true)) << p;
        // Data rows are counted by their first-column texts "r<row>c0", so each row is counted
        // once across all pages.
        for (const report::PageText &t : pages[p].texts)
            if (t.text().endsWith(QStringLiteral("c0")) && t.text().startsWith(QLatin1Char('r')))
                ++rows;
    }
    EXPECT_EQ(rows, 200);
    EXPECT_TRUE(pages.back().find(QStringLiteral("r200c2")));

    // The PDF has the same pages; printing again starts from the first row.
    TempDir dir;
    const QString path = dir.file(QStringLiteral("griglia.pdf"));
    ASSERT_TRUE(report::writePdf(rep.Report(), path));
    const PdfInfo info = pdfInfo(path);
    EXPECT_EQ(info.pages, int(pages.size()));
    // 595 x 842 points is A4 portrait.
    EXPECT_TRUE(info.pageSize.startsWith(QStringLiteral("595 x 842"))) << info.pageSize.toStdString();
    // The PDF is written after the page model has been rendered and still holds row 1.
    EXPECT_TRUE(pdfText(path).contains(QStringLiteral("r1c0")));
}

TEST(PrintableGrid, ShrinkScalesWideGridsToThePageAndKeepsNarrowOnes)
{
    const double pageMm = 190; // A4 portrait less the margins
    // 190 mm at 96 pixels per inch is about 718 screen pixels.
    const double pageScreenPx = pageMm / 25.4 * 96;
    const struct
    {
        int cols;
        double width; // screen pixels per column
        double scale;
    } cases[] = {
        {6, pageScreenPx * 3 / 6, 1.0 / 3}, // three times the page
        {4, pageScreenPx * 2 / 4, 0.5},     // twice the page
        {3, 100, 1.0},                      // narrower: kept
    };
    for (const auto &c : cases) {
        auto grid = makeGrid(c.cols, 3, int(std::round(c.width)));
        TqrGriglia rep;
        rep.Setup(QStringLiteral("T"), QString(), QPageLayout::Portrait);
        rep.SetGrid(grid.get(), EWidthMode::ewmShrink);
        auto model = print(rep);
        ASSERT_EQ(model->pages().size(), 1u);
        EXPECT_NEAR(rep.QRGrid().Scale(), c.scale, 0.01) << c.cols;
        double right = 0;
        const report::PageText *first = nullptr;
        for (const report::PageText &t : model->pages()[0].texts)
            if (t.text().startsWith(QStringLiteral("Col")) || t.text().startsWith(QLatin1Char('r'))) {
                right = std::max(right, t.cell.right());
                if (!first)
                    first = &t;
            }
        ASSERT_TRUE(first);
        // The rightmost cell edge stays within the 190 mm of the page.
        EXPECT_LE(right, pageMm + 0.1) << c.cols;
        // Fonts shrink with the table.
        EXPECT_NEAR(first->font.pointSizeF(), 10 * c.scale, 0.05) << c.cols;
        if (c.scale == 1.0) {
            // At scale 1 the column is 100 × 25.4 / 96 ≈ 26.46 mm wide. The cell is narrower by
            // round(1200 / 96) = 13 dots of 1/1200 inch on each side, about 0.55 mm in all.
            EXPECT_NEAR(first->cell.width() + 2 * 25.4 / 1200.0 * std::round(1200.0 / 96), c.width * 25.4 / 96, 0.3);
        }
    }
}

TEST(PrintableGrid, CellOptionsAlignAndEmbolden)
{
    auto grid = makeGrid(2, 1, 150);
    grid->CellOptions(1, 1).Alignment = Qt::AlignRight;
    grid->CellOptions(0, 1).VertAlign = EVertAlign::vaTop;
    TqrGriglia rep;
    rep.SetGrid(grid.get(), EWidthMode::ewmShrink);
    auto model = print(rep);
    const report::Page &page = model->pages()[0];
    const report::PageText *left = page.find(QStringLiteral("r1c0"));
    const report::PageText *right = page.find(QStringLiteral("r1c1"));
    ASSERT_TRUE(left && right);
    EXPECT_FALSE(left->font.bold());
    // Right-aligned text ends a margin before the cell's edge; left text starts a margin after it.
    EXPECT_GT(right->origin.x(), right->cell.left() + 10);
    // Left text starts 2 screen pixels (about 0.53 mm) into the cell, and the top-aligned cell
    // puts it 2 dots of 1/1200 inch (about 0.04 mm) below the cell top.
    EXPECT_NEAR(left->origin.x() - left->cell.left(), 2 * 25.4 / 96, 0.05);
    EXPECT_NEAR(left->origin.y() - left->cell.top(), 2 * 25.4 / 1200, 0.01);
    EXPECT_GT(right->origin.y() - right->cell.top(), 0.5); // centred

    // Column 65536 is out of range. The try block then checks the message raised for row 70000.
    EXPECT_THROW(grid->CellOptions(65536, 0), EPrintGridException);
    try {
        grid->CellOptions(0, 70000);
    } catch (const EPrintGridException &e) {
        EXPECT_STREQ(e.what(), "Error during \"AddNewCellOptions\"");
    }
}

TEST(PrintableGrid, RowsBeyondSixteenBitsKeepTheirOwnCells)
{
    TDBSGrid grid;
    grid.SetColCount(2);
    grid.SetRowCount(70002);
    // With a key of column × 65536 + row, (0, 70000) gives 65536 + 4464, the same key as (1,
    // 4464); both cells must keep their own text.
    grid.SetCell(1, 4464, QStringLiteral("b"));
    grid.SetCell(0, 70000, QStringLiteral("a")); // once the same key as (1, 4464)
    grid.CellOptions(0, 70001).Alignment = Qt::AlignRight;
    EXPECT_EQ(grid.Cell(1, 4464), QStringLiteral("b"));
    EXPECT_EQ(grid.Cell(0, 70000), QStringLiteral("a"));
    EXPECT_EQ(grid.FindCellOptions(0, 70001)->Alignment, Qt::AlignRight);
    // (1, 4465) is the same kind of twin of (0, 70001) and must not pick up its options.
    EXPECT_EQ(grid.FindCellOptions(1, 4465), nullptr);
    // Column 2 is past the grid's two columns.
    EXPECT_THROW(grid.CellOptions(2, 0), EPrintGridException);
}

TEST(PrintableGrid, TitleAndCommentInTheHeader)
{
    auto grid = makeGrid(1, 1, 100);
    TqrGriglia rep;
    rep.Setup(QStringLiteral("Vendite"), QStringLiteral("Nota"), QPageLayout::Landscape);
    rep.SetGrid(grid.get(), EWidthMode::ewmShrink);
    auto model = print(rep);
    const report::Page &page = model->pages()[0];
    ASSERT_TRUE(page.find(QStringLiteral("Vendite")));
    // The header title prints at 14 pt.
    EXPECT_EQ(page.find(QStringLiteral("Vendite"))->font.pointSizeF(), 14.0);
    EXPECT_TRUE(page.find(QStringLiteral("Nota")));
    const report::PageText *date = page.find(QStringLiteral("  -  Pagina: 1"), true);
    ASSERT_TRUE(date);
    EXPECT_TRUE(date->text().startsWith(report::todayText()));
    // The date and page text end at the right edge, 277 mm.
    EXPECT_NEAR(date->cell.right(), 277, 0.05);

    // Calling Setup again with no comment removes "Nota" from the header.
    rep.Setup(QStringLiteral("Vendite"), QString(), QPageLayout::Landscape);
    EXPECT_FALSE(print(rep)->pages()[0].find(QStringLiteral("Nota")));
}

class DataGridPrint : public ReportFixture
{
};

TEST_F(DataGridPrint, CopiesColumnsTitlesAndRowsOfTheScreenGrid)
{
    open();
    DBGrid grid;
    grid.SetDataSource(&arc->DSTipoAut);
    DBGridColumn id(QStringLiteral("ID"), QStringLiteral("Codice"), 50);
    id.Alignment = Qt::AlignRight;
    grid.SetColumns({id, DBGridColumn(QStringLiteral("DESCR"), QStringLiteral("DESCR"), 200)});
    // The copy takes the DBGrid's captions as row 0 and its widths in pixels, and adds one row per
    // record.
    auto g = reports::PrintableGridOf(&grid);
    ASSERT_EQ(g->ColCount(), 2);
    // The extra row is the title row.
    EXPECT_EQ(g->RowCount(), arc->TTipoAut.RecordCount() + 1);
    EXPECT_EQ(g->Cell(0, 0), QStringLiteral("Codice"));
    EXPECT_TRUE(g->FindCellOptions(1, 0)->Bold);
    EXPECT_EQ(g->ColWidth(1), 200);
    for (int r = 1; r < g->RowCount(); ++r)
        arc->TTipoAut.WithRecord(r, [&] {
            EXPECT_EQ(g->Cell(1, r), arc->TTipoAut.FieldByName(QStringLiteral("DESCR")).DisplayText()) << r;
            EXPECT_EQ(g->Cell(0, r), arc->TTipoAut.FieldByName(QStringLiteral("ID")).DisplayText()) << r;
        });
    // The ID column's right alignment reaches its data cells.
    EXPECT_EQ(g->FindCellOptions(0, 2)->Alignment, Qt::AlignRight);
    EXPECT_FALSE(g->AutoRenumber);
    EXPECT_EQ(g->MargineCella, 2);

    reports::PrintDataGrid(QStringLiteral("Ruoli"), QString(), EWidthMode::ewmShrink, QPageLayout::Landscape, &grid);
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0]->layout().orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(previews[0]->pages()[0].find(QStringLiteral("Ruoli")));
    EXPECT_TRUE(previews[0]->pages()[0].find(QStringLiteral("Lettore")));
    // The table's controls are enabled again after printing.
    EXPECT_FALSE(arc->TTipoAut.ControlsDisabled());
}

TEST_F(DataGridPrint, AGridOfMoreThan65536RowsPrintsEveryRow)
{
    open();
    // The recursive CTE yields 1 to 300. The cross join makes 90000 pairs numbered (A − 1) × 300 +
    // B, and those up to 70000 become items with IDs 1 to 70000 and titles "T<id>", all in one
    // statement.
    exec(QStringLiteral(
        "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO) "
        "WITH RECURSIVE N AS (SELECT 1 AS I FROM RDB$DATABASE UNION ALL SELECT I + 1 FROM N WHERE I < 300) "
        "SELECT (A.I - 1) * 300 + B.I, 'T' || ((A.I - 1) * 300 + B.I), 0, 0, 0 FROM N A CROSS JOIN N B "
        "WHERE (A.I - 1) * 300 + B.I <= 70000"));
    arc->ReopenBrowse();
    DBGrid grid;
    grid.SetDataSource(&arc->DSLibriBrowse);
    DBGridColumn id(QStringLiteral("ID"), QStringLiteral("Num"), 60);
    id.Alignment = Qt::AlignRight;
    grid.SetColumns({id, DBGridColumn(QStringLiteral("TITOLO"), QStringLiteral("Titolo"), 200)});
    reports::PrintDataGrid(QStringLiteral("Tutti"), QString(), EWidthMode::ewmShrink, QPageLayout::Portrait, &grid);
    // Printing shows no message.
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(previews.size(), 1u);
    const report::Page &last = previews[0]->pages().back();
    const report::PageText *row = last.find(QStringLiteral("T70000"));
    ASSERT_TRUE(row);
    // The number beside the last title is the last item's, right-aligned.
    bool number = false;
    for (const report::PageText &t : last.texts)
        number = number || (t.text() == QStringLiteral("70000") && std::abs(t.cell.top() - row->cell.top()) < 0.01);
    EXPECT_TRUE(number);
}

} // namespace
