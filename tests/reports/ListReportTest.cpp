// The list report: bands, positions, total, pages and the PDF it writes.
#include "ReportFixture.h"

#include "support/SmallDisk.h"

#include "reports/ReportList.h"
#include "reports/ui/ReportListCommands.h"

#include <QFile>
#include <cmath>

namespace {

class ListReport : public ReportFixture
{
protected:
    // The title is quoted and the price is inserted as raw SQL, so "NULL" leaves it empty. extra
    // is "COLUMN=VALUE": for example, "EDITORE=1" adds ", EDITORE" to the column list and ", 1" to
    // the values.
    void item(int id, const QString &title, const QString &price, const QString &extra = {})
    {
        exec(QStringLiteral(
                 "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, PREZZO, MODIFICATO%1) VALUES (%2, '%3', 0, 0, %4, 0%5)")
                 .arg(extra.isEmpty() ? QString() : QStringLiteral(", ") + extra.section(QLatin1Char('='), 0, 0))
                 .arg(id)
                 .arg(title)
                 .arg(price)
                 .arg(extra.isEmpty() ? QString() : QStringLiteral(", ") + extra.section(QLatin1Char('='), 1)));
    }
    // The page model of the list of the browse query.
    std::unique_ptr<report::PageModel> render(bool total)
    {
        // The list runs over the browse query; total switches the total band on or off.
        TqrElenco1 list(arc->Varnok);
        list.SetShowTotal(total);
        auto model = std::make_unique<report::PageModel>(list.Report().pageLayout);
        list.Render(*model);
        return model;
    }
};

TEST_F(ListReport, PdfIsA4LandscapeWithHeaderCaptionsAndRowsInOrder)
{
    open();
    exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (1, 'Adelphi')"));
    item(2, QStringLiteral("Siddharta"), QStringLiteral("12.5"), QStringLiteral("EDITORE=1"));
    item(1, QStringLiteral("Il nome della rosa"), QStringLiteral("NULL"));
    // Only item 2 gets a series number, a condition and a LEM, so item 1's row prints just its ID
    // and title.
    exec(QStringLiteral("UPDATE LIBRI SET NUMCOLL = 7, CONDIZIONI = 'Ottime', LEM = 3 WHERE ID = 2"));
    arc->ReopenBrowse();
    const QString path = dir.file(QStringLiteral("elenco.pdf"));
    TqrElenco1 list(arc->Varnok);
    ASSERT_TRUE(list.WritePdf(path));

    const PdfInfo info = pdfInfo(path);
    EXPECT_EQ(info.pages, 1);
    // 842 x 595 points is A4 landscape.
    EXPECT_TRUE(info.pageSize.startsWith(QStringLiteral("842 x 595 pts"))) << info.pageSize.toStdString();
    const QStringList lines = pdfText(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].trimmed().startsWith(QStringLiteral("Pagina 1")));
    EXPECT_TRUE(lines[0].trimmed().endsWith(QStringLiteral("03/03/2031")));
    EXPECT_TRUE(lines[1].simplified() == QStringLiteral("Num Titolo Autore Editore Collana N° Condizioni € lem"))
        << lines[1].toStdString();
    // Browse order: publisher, series, number; the item without a publisher first.
    EXPECT_EQ(lines[2].simplified(), QStringLiteral("1 Il nome della rosa"));
    // Numbers use a decimal comma: the price 12.5 prints as "12,50" and the LEM 3 as "3,00".
    EXPECT_EQ(lines[3].simplified(), QStringLiteral("2 Siddharta Adelphi 7 Ottime 12,50 3,00"));
}

TEST_F(ListReport, BandsSitWhereTheLayoutPutsThem)
{
    open();
    item(1, QStringLiteral("Uno"), QStringLiteral("1"));
    arc->ReopenBrowse();
    auto model = render(false);
    ASSERT_EQ(model->pages().size(), 1u);
    const report::Page &page = model->pages()[0];
    const struct
    {
        const char *text;
        double left, top, width;
    } at[] = {
        {"Pagina 1", 0, 0, 60},  {"03/03/2031", 246.6, 0, 29.9}, {"Num", 0, 5.3, 8.7},      {"Titolo", 9.5, 5.3, 61.6},
        {"N°", 189.4, 5.3, 7.7}, {"lem", 269.9, 5.3, 6.6},       {"Uno", 9.5, 11.65, 61.6}, {"1,00", 259.3, 11.65, 9.8},
    };
    for (const auto &a : at) {
        const report::PageText *t = page.find(QString::fromUtf8(a.text));
        ASSERT_TRUE(t) << a.text;
        EXPECT_NEAR(t->cell.left(), a.left, 0.05) << a.text;
        EXPECT_NEAR(t->cell.top(), a.top, 0.05) << a.text;
        EXPECT_NEAR(t->cell.width(), a.width, 0.05) << a.text;
    }
    EXPECT_EQ(page.find(QStringLiteral("Num"))->font.family(), QStringLiteral("Calibri"));
    EXPECT_TRUE(page.find(QStringLiteral("Num"))->font.bold());
    EXPECT_EQ(page.find(QStringLiteral("Uno"))->font.pointSizeF(), 8.0);
    // The rule under the column header.
    ASSERT_EQ(page.rules.size(), 1u);
    // The rule sits at the first row's top and runs to 277 mm, the right edge.
    EXPECT_NEAR(page.rules[0].line.y1(), 11.65, 0.05);
    EXPECT_NEAR(page.rules[0].line.x2(), 277, 0.05);
}

TEST_F(ListReport, LongTitleGrowsTheBandLongPublisherStaysInIt)
{
    open();
    // Fourteen copies of "parola" for the publisher and twenty-five of "titolo" for the title.
    const QString longText = QStringLiteral("parola ").repeated(14).trimmed();
    const QString longTitle = QStringLiteral("titolo ").repeated(25).trimmed();
    exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (1, '%1')").arg(longText));
    item(1, longTitle, QStringLiteral("1"));
    item(2, QStringLiteral("Breve"), QStringLiteral("1"), QStringLiteral("EDITORE=1"));
    item(3, QStringLiteral("Dopo"), QStringLiteral("1"), QStringLiteral("EDITORE=1"));
    arc->ReopenBrowse();
    auto model = render(false);
    const report::Page &page = model->pages()[0];

    const report::PageText *title = page.find(longTitle);
    ASSERT_TRUE(title);
    // More than two lines, and taller than two 4.8 mm rows.
    EXPECT_GT(title->lines.size(), 2);
    EXPECT_GT(title->cell.height(), 4.8 * 2);
    // The next row starts under the whole title.
    const report::PageText *breve = page.find(QStringLiteral("Breve"));
    ASSERT_TRUE(breve);
    EXPECT_GE(breve->cell.top(), title->cell.bottom() - 0.01);

    // The publisher wraps inside the fixed band: its first line only, and the band keeps its height.
    const report::PageText *publisher = nullptr;
    // The publisher cell is found by its column, which starts at 121.7 mm, and by sharing Breve's
    // row top.
    for (const report::PageText &t : page.texts)
        if (std::abs(t.cell.left() - 121.7) < 0.01 && std::abs(t.cell.top() - breve->cell.top()) < 0.01)
            publisher = &t;
    ASSERT_TRUE(publisher);
    EXPECT_EQ(publisher->lines.size(), 1);
    EXPECT_TRUE(longText.startsWith(publisher->lines[0]));
    EXPECT_LT(publisher->lines[0].size(), longText.size());
    // The rows of Breve and Dopo are one fixed 4.8 mm band apart, whatever the publisher's length.
    EXPECT_NEAR(std::abs(page.find(QStringLiteral("Dopo"))->cell.top() - breve->cell.top()), 4.8, 0.01);
}

TEST_F(ListReport, TheWidestNumbersPrintWholeOnOneLineInsideTheirColumns)
{
    open();
    // The widest value of each number column, and the prices that came out cut.
    exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO, NUMCOLL, PREZZO, LEM) "
                        "VALUES (2147483647, 'Largo', 0, 0, 0, '88888888', -999999999999.99, -999999999999.99)"));
    exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO, NUMCOLL, PREZZO, LEM) "
                        "VALUES (1, 'Solito', 0, 0, 0, '7', 1234.5, 104.48)"));
    exec(QStringLiteral(
        "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO, PREZZO) VALUES (2, 'Caro', 0, 0, 0, 12345.67)"));
    arc->ReopenBrowse();
    auto model = render(true);
    ASSERT_EQ(model->pages().size(), 1u);
    const report::Page &page = model->pages()[0];
    const struct
    {
        const char *text;
        double left, width;
    } numbers[] = {
        {"2147483647", 0, 8.7},
        {"88888888", 189.4, 7.7},
        {"-999.999.999.999,99", 259.3, 9.8},
        {"-999999999999,99", 269.9, 6.6},
        {"1.234,50", 259.3, 9.8},
        {"104,48", 269.9, 6.6},
        {"12.345,67", 259.3, 9.8},
        {"-999.999.986.419,82", 219.1, 50.0},
    };
    // Each number stays on one line and its drawn width stays within its column. The font may
    // shrink to achieve this, but it stays above 2 pt.
    for (const auto &n : numbers) {
        SCOPED_TRACE(n.text);
        const report::PageText *t = page.find(QString::fromUtf8(n.text));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->lines.size(), 1);
        EXPECT_NEAR(t->cell.left(), n.left, 0.05);
        EXPECT_LE(t->textWidth, n.width + 0.01);
        EXPECT_GT(t->font.pointSizeF(), 2.0);
    }
    // A number that fits keeps the column's size.
    EXPECT_EQ(page.find(QStringLiteral("7"))->font.pointSizeF(), 8.0);

    const QString path = dir.file(QStringLiteral("numeri.pdf"));
    TqrElenco1 list(arc->Varnok);
    ASSERT_TRUE(list.WritePdf(path));
    const QString text = pdfText(path);
    for (const auto &n : numbers) {
        // This WritePdf is called without SetShowTotal, so the total is left out of the check.
        if (std::string(n.text) != "-999.999.986.419,82") { // no total in the PDF
            EXPECT_TRUE(text.contains(QString::fromUtf8(n.text))) << n.text;
        }
    }
}

TEST_F(ListReport, TotalCountsEmptyPricesAsZeroAndOnlyWhenAsked)
{
    open();
    item(1, QStringLiteral("A"), QStringLiteral("1234.5"));
    item(2, QStringLiteral("B"), QStringLiteral("10"));
    item(3, QStringLiteral("C"), QStringLiteral("NULL"));
    arc->ReopenBrowse();
    reports::PrintList(*arc, true);
    reports::PrintList(*arc, false);
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previewTitles, QStringList({QStringLiteral("Elenco libri"), QStringLiteral("Elenco libri")}));
    const report::Page &withTotal = previews[0]->pages().back();
    // 1234.5 + 10, plus the empty price counted as 0, gives 1.244,50.
    const report::PageText *total = withTotal.find(QStringLiteral("1.244,50"));
    ASSERT_TRUE(total);
    EXPECT_NEAR(total->cell.right(), 269.1, 0.05);
    EXPECT_EQ(withTotal.rules.size(), 2u); // under the captions, over the total
    // The second preview, printed without the total, lacks it.
    EXPECT_FALSE(previews[1]->pages().back().find(QStringLiteral("1.244,50")));
    EXPECT_EQ(previews[1]->pages().back().rules.size(), 1u);
}

TEST_F(ListReport, ManyRowsRunOverPagesWithHeadersOnEach)
{
    open();
    addItems(200);
    arc->ReopenBrowse();
    auto model = render(true);
    const int pages = int(model->pages().size());
    ASSERT_GT(pages, 3);
    int rows = 0;
    for (int p = 0; p < pages; ++p) {
        const report::Page &page = model->pages()[size_t(p)];
        EXPECT_TRUE(page.find(QStringLiteral("Pagina %1").arg(p + 1))) << p;
        EXPECT_TRUE(page.find(QStringLiteral("Titolo"))) << p;
        for (const report::PageText &t : page.texts) {
            // Data rows are counted in the title column at 9.5 mm by texts starting with T,
            // skipping the caption "Titolo".
            if (std::abs(t.cell.left() - 9.5) < 0.01 && t.text().startsWith(QLatin1Char('T')) &&
                t.text() != QStringLiteral("Titolo"))
                ++rows;
            // No text reaches below 190 mm.
            EXPECT_LE(t.cell.bottom(), 190.01) << p;
        }
    }
    EXPECT_EQ(rows, 200);
    // The total on the last page reads 0,00.
    EXPECT_TRUE(model->pages().back().find(QStringLiteral("0,00")));

    const QString path = dir.file(QStringLiteral("molti.pdf"));
    TqrElenco1 list(arc->Varnok);
    list.SetShowTotal(true);
    ASSERT_TRUE(list.WritePdf(path));
    EXPECT_EQ(pdfInfo(path).pages, pages);
    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Pagina %1").arg(pages)));
    // In the extracted PDF text, T199 comes before T200.
    EXPECT_LT(text.indexOf(QStringLiteral("T199")), text.indexOf(QStringLiteral("T200")));
}

TEST_F(ListReport, PdfCommandAsksForTheFileAndWritesTheListWithoutTotal)
{
    open();
    item(1, QStringLiteral("Primo"), QStringLiteral("5"));
    arc->ReopenBrowse();
    const QString path = dir.file(QStringLiteral("lista.pdf"));
    // queueFile answers the next file dialog. The second PrintListPdf call finds nothing queued,
    // which counts as cancelling.
    dialogs.queueFile(path);
    reports::PrintListPdf(*arc);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Scegli il nome con cui salvare il PDF"));
    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Primo")));
    // "5,00" occurs once, because no total is written.
    EXPECT_EQ(text.count(QStringLiteral("5,00")), 1); // the price, and no total under it

    // Cancelling the dialog writes nothing.
    QFile::remove(path);
    reports::PrintListPdf(*arc);
    EXPECT_FALSE(QFile::exists(path));
    // Varnok's controls are enabled again after cancelling.
    EXPECT_FALSE(arc->Varnok.ControlsDisabled());
}

TEST_F(ListReport, PdfThatCannotBeWrittenIsToldAndAnEarlierFileStays)
{
    open();
    addItems(300);
    arc->ReopenBrowse();
    SmallDisk disk(dir.file(QStringLiteral("small")), 16);
    const QByteArray earlier(8 * 1024, 'x');
    // The first target lies in a directory that does not exist. The second is added only when
    // SmallDisk is available: it is a file on the small disk that already holds 8 KiB.
    QStringList targets{dir.file(QStringLiteral("nessuna/lista.pdf"))};
    if (disk.available()) {
        QFile f(disk.file(QStringLiteral("lista.pdf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(earlier), earlier.size());
        targets << f.fileName();
    }
    for (const QString &path : targets) {
        SCOPED_TRACE(path.toStdString());
        dialogs.clear();
        dialogs.queueFile(path);
        reports::PrintListPdf(*arc);
        // Each failed write shows exactly one warning.
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_TRUE(dialogs.messages()[0].startsWith(QStringLiteral("Attenzione:|Il PDF non è stato scritto: ")))
            << dialogs.messages()[0].toStdString();
        EXPECT_FALSE(arc->Varnok.ControlsDisabled());
    }
    EXPECT_FALSE(QFile::exists(targets[0]));
    if (!disk.available())
        GTEST_SKIP() << "the full disk needs a tmpfs, which only root can mount";
    QFile f(targets[1]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The failed write leaves the earlier 8 KiB unchanged.
    EXPECT_EQ(f.readAll(), earlier);
}

TEST_F(ListReport, EmptyListIsToldAndWritesNoFile)
{
    open();
    arc->ReopenBrowse();
    const QString path = dir.file(QStringLiteral("vuoto.pdf"));
    dialogs.queueFile(path);
    reports::PrintListPdf(*arc);
    EXPECT_EQ(dialogs.messages(), QStringList({QStringLiteral("Attenzione:|Nessun libro da stampare.")}));
    // The queued file is still pending, so the empty list is reported before the file dialog is
    // shown.
    EXPECT_EQ(dialogs.pending(), 1); // no file was asked for
    EXPECT_FALSE(QFile::exists(path));

    TqrElenco1 list(arc->Varnok);
    // Writing directly also returns false on an empty list and creates no file.
    EXPECT_FALSE(list.WritePdf(path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(arc->Varnok.ControlsDisabled());
}

TEST_F(ListReport, ReadsTheBrowseListAsFilteredAndSorted)
{
    open();
    addItems(5);
    // Items 2 and 4 get STATO 2 and drop out through StatusCondition, and the filter drops item 5.
    // That leaves 1 and 3, which both orderings must give as 3, then 1.
    exec(QStringLiteral("UPDATE LIBRI SET STATO = 2 WHERE ID IN (2, 4)"));
    arc->StatusCondition = QStringLiteral("STATO = 0");
    arc->Varnok.SetFilter(QStringLiteral("LIBRI.ID <> 5"));
    // By expression the keys are sorted first; by position the statement is read whole.
    for (const QString &order : {QStringLiteral("LIBRI.ID DESC"), QStringLiteral("1 DESC")}) {
        arc->Varnok.SetOrderBy(order);
        arc->ReopenBrowse();
        auto model = render(false);
        QStringList ids;
        for (const report::PageText &t : model->pages()[0].texts)
            if (t.cell.left() < 0.01 && t.cell.top() > 11)
                ids << t.text();
        EXPECT_EQ(ids, QStringList({QStringLiteral("3"), QStringLiteral("1")})) << order.toStdString();
    }
}

TEST_F(ListReport, KeysFirstReadsRowsInBatchesInTheirOrder)
{
    open();
    // More than two batches of rows, in one statement; the series number orders them backwards.
    exec(QStringLiteral(
        "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO, NUMCOLL) "
        "WITH RECURSIVE N AS (SELECT 1 AS I FROM RDB$DATABASE UNION ALL SELECT I + 1 FROM N WHERE I < 600) "
        "SELECT I, 'T' || I, 0, 0, 0, 601 - I FROM N"));
    arc->ReopenBrowse();
    // keyed is given the key expression LIBRI.ID and the key column ID; whole reads the statement
    // as it stands.
    report::QueryCursor keyed(arc->Varnok, QStringLiteral("LIBRI.ID"), QStringLiteral("ID"));
    report::QueryCursor whole(arc->Varnok);
    bool a = keyed.first(), b = whole.first();
    const int title = keyed.column(QStringLiteral("TITOLO"));
    ASSERT_EQ(title, whole.column(QStringLiteral("TITOLO")));
    int rows = 0;
    // Titles are compared row by row. Both cursors must run out together after 600 rows.
    for (; a && b; a = keyed.next(), b = whole.next(), ++rows)
        ASSERT_EQ(keyed.text(title), whole.text(title)) << rows;
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(rows, 600);
    ASSERT_TRUE(keyed.first());
    // first() starts over after a full pass and returns to T600.
    EXPECT_EQ(keyed.text(title), QStringLiteral("T600"));
}

} // namespace
