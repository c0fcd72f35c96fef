// The items export read back with openpyxl: layout of the sheet, cell texts,
// formats, the month legend, and the browse query put back after every run.
#include "ExportFixture.h"

#include "catalogue/data/DataError.h"
#include "reports/DiscountExport.h"
#include "reports/ExportList.h"
#include "reports/ItemsExport.h"
#include "reports/SpreadsheetExport.h"
#include "support/WorkbookReader.h"

#include <QDir>
#include <QFile>

#include <sys/mount.h>
#include <unistd.h>

namespace {

// Columns of the initial export list, counted from 1.
enum Col {
    // The values match the column index that the workbook reader takes, so cell(row, cTitolo)
    // reads the title column.
    cStato = 1,
    cCollana,
    cNum,
    cTitolo,
    cAutori,
    cAltri,
    cEditore,
    cAnno,
    cLem,
    cPrezzo,
    cCondizioni,
    cCategoria,
    cNovita,
    cIsbn,
    cTipo,
    cId
};

// The width a spreadsheet reads back for a column set to W characters.
double storedWidth(double w)
{
    // Turns a width in characters into the value read back, cut to a multiple of 1/256. For 5:
    // (5*7 + 5) / 7 = 5.714, times 256 is 1462.86, truncated to 1462, over 256 gives 5.7109.
    // Widths under 1 come back unchanged.
    return w < 1 ? w : double(int((w * 7 + 5) / 7 * 256)) / 256;
}

} // namespace

class ItemsExportTest : public ExportFixture
{
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        addItems();
        // The browse query is reopened so that it sees the four items just added.
        arc->ReopenBrowse();
    }
    // Runs the export to FILE (empty: the question is cancelled).
    bool run(ItemsExport &x, const QString &file, bool all = false, bool legend = false, int month = -1)
    {
        ItemsExport::Steps s;
        s.all = all;
        // FILE is captured by reference, so the lambda is valid only while Run executes inside
        // this call.
        s.askFile = [&] { return file; };
        s.monthLegend = legend;
        s.month = month;
        return x.Run(s);
    }
    QString target() const { return dir.file(QStringLiteral("lista.xlsx")); }
};

TEST_F(ItemsExportTest, WritesTheBrowseListWithTheProgramsTextsAndFormats)
{
    ItemsExport x(*arc);
    ASSERT_TRUE(run(x, target())) << x.LastError().toStdString();
    WorkbookReader wb(target());
    ASSERT_TRUE(wb.ok()) << wb.error().toStdString();

    EXPECT_EQ(wb.sheetNames(), QStringList{QStringLiteral("Lista")});
    EXPECT_EQ(wb.footer(), QStringLiteral("Pagina &amp;P di &amp;N"));
    EXPECT_DOUBLE_EQ(wb.defaultRowHeight(), 12.75);
    // Header line, captions, four items.
    ASSERT_EQ(wb.rowCount(), 6);
    // The first row is a header line holding a single bold space, above the captions.
    EXPECT_EQ(wb.cell(1, 1).value.toString(), QStringLiteral(" "));
    EXPECT_TRUE(wb.cell(1, 1).bold);
    EXPECT_EQ(wb.rowTexts(2),
              (QStringList{"STATO", "COLLANA", "NUM", "TITOLO", "AUTORI", "ALTRI", "EDITORE", "ANNO", "LEM", "PREZZO",
                           "CONDIZIONI", "CATEGORIA", "NOVITA", "ISBN", "TIPO", "ID"}));
    for (int c = cStato; c <= cId; ++c) {
        EXPECT_TRUE(wb.cell(2, c).bold) << c;
        EXPECT_EQ(wb.cell(2, c).font, QStringLiteral("Calibri")) << c;
        EXPECT_TRUE(wb.cell(2, c).fill.isEmpty()) << c;
    }
    const struct
    {
        int column;
        double width;
    } widths[] = {{cStato, 5}, {cNum, 7}, {cTitolo, 44}, {cAutori, 28}, {cAltri, 28}, {cTipo, 10}, {cId, 5}};
    // Each width is compared with the value a spreadsheet stores, not with the raw character
    // count.
    for (const auto &w : widths)
        EXPECT_NEAR(wb.columnWidth(w.column), storedWidth(w.width), 0.01) << w.column;

    // Series numbers padded, empty stays empty.
    EXPECT_EQ(wb.cell(3, cNum).value.toString(), QStringLiteral("0007"));
    EXPECT_EQ(wb.cell(4, cNum).value.toString(), QStringLiteral("012a"));
    EXPECT_TRUE(wb.cell(5, cNum).value.isNull());
    EXPECT_EQ(wb.cell(6, cNum).value.toString(), QStringLiteral("1234"));
    // Main authors before "~", the others after it in their own column.
    EXPECT_EQ(wb.cell(3, cAutori).value.toString(), QStringLiteral("Rossi"));
    EXPECT_EQ(wb.cell(3, cAltri).value.toString(), QStringLiteral("Bianchi"));
    EXPECT_EQ(wb.cell(4, cAutori).value.toString(), QStringLiteral("Verdi"));
    EXPECT_TRUE(wb.cell(4, cAltri).value.isNull());
    // Kinds as text, states as their export text, numbers as numbers.
    EXPECT_EQ(wb.cell(3, cTipo).value.toString(), QStringLiteral("Libro"));
    EXPECT_EQ(wb.cell(5, cTipo).value.toString(), QStringLiteral("Film"));
    EXPECT_TRUE(wb.cell(3, cStato).value.isNull());
    EXPECT_EQ(wb.cell(5, cStato).value.toString(), QStringLiteral("Venduto"));
    EXPECT_EQ(wb.cell(6, cStato).value.toString(), QStringLiteral("Prenotato"));
    EXPECT_DOUBLE_EQ(wb.cell(6, cPrezzo).value.toDouble(), 1234.5);
    EXPECT_EQ(wb.cell(6, cPrezzo).format, QStringLiteral("#,##0.00"));
    EXPECT_DOUBLE_EQ(wb.cell(6, cId).value.toDouble(), 4);
    EXPECT_EQ(wb.cell(6, cId).format, QStringLiteral("0"));
    EXPECT_FALSE(wb.cell(3, cTitolo).bold);
}

TEST_F(ItemsExportTest, MonthLegendAndTheChosenMonthsFillOnTheCaptions)
{
    ItemsExport x(*arc);
    ASSERT_TRUE(run(x, target(), false, true, 2)); // Marzo
    WorkbookReader wb(target());
    ASSERT_TRUE(wb.ok()) << wb.error().toStdString();
    // The legend row is merged over A1:L1, one column per month, and it pushes the captions down
    // to row 3 and the items to row 4.
    EXPECT_EQ(wb.mergedRanges(), QStringList{QStringLiteral("A1:L1")});
    EXPECT_EQ(wb.rowTexts(2), SpreadsheetExport::MonthAbbreviations());
    const QStringList fills = {"00FF00", "FFCC99", "FF99CC", "FFFF00", "00FFFF", "FFCC00",
                               "FF99CC", "008080", "99CCFF", "FF0000", "CC99FF", "C0C0C0"};
    // Each legend cell carries the fill at its month index in this table.
    for (int m = 0; m < 12; ++m)
        EXPECT_EQ(wb.cell(2, m + 1).fill, fills[m]) << m;
    EXPECT_EQ(wb.cell(3, 1).value.toString(), QStringLiteral("STATO"));
    // Every caption takes FF99CC, the fill of month index 2 in the table above.
    for (int c = cStato; c <= cId; ++c)
        EXPECT_EQ(wb.cell(3, c).fill, QStringLiteral("FF99CC")) << c;
    EXPECT_EQ(wb.cell(4, cNum).value.toString(), QStringLiteral("0007"));

    // Legend without a month: captions keep no fill.
    ASSERT_TRUE(run(x, target(), false, true, -1));
    WorkbookReader plain(target());
    EXPECT_TRUE(plain.cell(3, cStato).fill.isEmpty());
}

TEST_F(ItemsExportTest, EveryWayOutPutsTheBrowseQueryBack)
{
    // A column filter keeps items 2 and 3; the cursor stands on item 3.
    arc->Varnok.SetFilter(QStringLiteral("LIBRI.ID IN (2, 3)"));
    // Next moves from item 2 to item 3, the second row of the filtered list.
    arc->Varnok.Next();
    ASSERT_EQ(browseIds(), (QList<int>{2, 3}));
    ASSERT_EQ(currentId(), 3);

    auto expectRestored = [&](const char *what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(arc->Varnok.Filter(), QStringLiteral("LIBRI.ID IN (2, 3)"));
        EXPECT_EQ(arc->Varnok.ParamByName(QStringLiteral("Modo")).AsInteger(), 0);
        EXPECT_FALSE(arc->ExportInProgress);
        EXPECT_FALSE(arc->Varnok.ControlsDisabled());
        EXPECT_FALSE(arc->Varnok.UniDirectional());
        EXPECT_EQ(currentId(), 3);
        EXPECT_EQ(browseIds(), (QList<int>{2, 3}));
        // Modo 0 again: the authors' text is whole, without "~".
        arc->Varnok.First();
        EXPECT_EQ(arc->Varnok.FieldByName(QStringLiteral("CAUTORI")).AsString(), QStringLiteral("Verdi"));
    };

    ItemsExport x(*arc);
    bool busy = false;
    int busyCalls = 0;
    ItemsExport::Steps s;
    s.all = true;
    // Records each busy switch. A cancelled run must never call it, and a failed one must switch
    // it on and then off again.
    s.busy = [&](bool on) { busy = on, ++busyCalls; };

    s.askFile = [] { return QString(); };
    EXPECT_FALSE(x.Run(s));
    // Cancelling at the file question comes before any busy switch.
    EXPECT_EQ(busyCalls, 0);
    expectRestored("cancelled");

    // expectRestored ends on the first row, so row 2 (item 3) is made current again before each
    // run.
    arc->Varnok.SetRecNo(2);
    s.askFile = [&] { return dir.file(QStringLiteral("missing/folder/lista.xlsx")); };
    EXPECT_FALSE(x.Run(s));
    EXPECT_FALSE(x.LastError().isEmpty());
    EXPECT_FALSE(busy);
    EXPECT_EQ(busyCalls, 2);
    expectRestored("unwritable target");

    arc->Varnok.SetRecNo(2);
    // An unknown field makes the writer fail after it has started, a case in which the query must
    // still be put back.
    x.Writer.ExportedFields << QStringLiteral("NOSUCHFIELD");
    s.askFile = [&] { return target(); };
    EXPECT_FALSE(x.Run(s));
    expectRestored("writer failing part-way");

    // "&Tutti" lifts the column filter for the file only.
    exportlist::SetInitialContent(x.Writer);
    arc->Varnok.SetRecNo(2);
    EXPECT_TRUE(x.Run(s));
    expectRestored("written");
    WorkbookReader wb(target());
    // Six rows: the header line, the captions and all four items, even though the list shows two.
    ASSERT_EQ(wb.rowCount(), 6);
    EXPECT_EQ(wb.cell(3, cTitolo).value.toString(), QStringLiteral("T1"));

    // "Solo filtrati" writes what the list shows.
    arc->Varnok.SetRecNo(2);
    s.all = false;
    EXPECT_TRUE(x.Run(s));
    expectRestored("filtered");
    WorkbookReader filtered(target());
    // Only items 2 and 3 are written: the header line, the captions and two rows, starting at T2.
    ASSERT_EQ(filtered.rowCount(), 4);
    EXPECT_EQ(filtered.cell(3, cTitolo).value.toString(), QStringLiteral("T2"));
}

TEST_F(ItemsExportTest, AnEmptyListWritesNoFile)
{
    arc->Varnok.SetFilter(QStringLiteral("LIBRI.ID = 99"));
    ItemsExport x(*arc);
    EXPECT_FALSE(run(x, target()));
    EXPECT_FALSE(QFile::exists(target()));
    // An empty list is not an error: Run returns false but leaves LastError empty.
    EXPECT_TRUE(x.LastError().isEmpty());
}

// A small file system of its own, filled up after the first workbook.
class SmallDisk
{
public:
    // Mounts a 256 KB tmpfs on FOLDER only when running as root and the mount succeeds. Otherwise
    // the folder stays a plain directory and mounted() reports false.
    explicit SmallDisk(const QString &folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        const QByteArray f = QFile::encodeName(folder);
        m_mounted = ::geteuid() == 0 && ::mount("tmpfs", f.constData(), "tmpfs", 0, "size=256k") == 0;
    }
    ~SmallDisk()
    {
        // MNT_DETACH unmounts lazily, so files still open in the folder do not stop the unmount.
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    // Writes a file until the disk takes no more.
    void fill()
    {
        QFile filler(m_folder + QStringLiteral("/riempitivo"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'x');
        // Blocks of 1 KiB are written first, stopping at the first short write or failed flush.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        // What still fits goes a byte at a time.
        while (filler.write("x", 1) == 1 && filler.flush()) {
        }
    }

private:
    QString m_folder;
    // Set only when the mount worked, and the destructor unmounts only then.
    bool m_mounted = false;
};

TEST_F(ItemsExportTest, AFullDiskKeepsTheOldWorkbookAndSaysWhy)
{
    const QString folder = dir.file(QStringLiteral("piccolo"));
    SmallDisk disk(folder);
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    const QString file = folder + QStringLiteral("/lista.xlsx");
    ItemsExport x(*arc);
    // A first export must succeed on the empty disk so that there is a workbook to protect.
    ASSERT_TRUE(run(x, file)) << x.LastError().toStdString();
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();

    disk.fill();
    // With no space left, the second run, this time over every item, must fail.
    EXPECT_FALSE(run(x, file, true));
    EXPECT_TRUE(x.LastError().startsWith(QStringLiteral("Impossibile"))) << x.LastError().toStdString();
    EXPECT_TRUE(x.LastError().contains(file)) << x.LastError().toStdString();
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The old bytes must be unchanged, so the failed run did not write over the file.
    EXPECT_EQ(after.readAll(), old);
    // Nothing half-written is left beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"lista.xlsx", "riempitivo"}));
    WorkbookReader wb(file);
    EXPECT_TRUE(wb.ok()) << wb.error().toStdString();
}

TEST_F(ItemsExportTest, ForwardOnlyWalkReleasesRowsAndRefuseToGoBack)
{
    SqlQuery &v = arc->Varnok;
    // The query is closed before the walk is made forward-only, and then it is reopened.
    v.Close();
    v.SetUniDirectional(true);
    v.Open();
    v.Next();
    v.Next();
    EXPECT_EQ(currentId(), 3);
    // Once the walk is forward-only, moving back or to the first row throws DataError.
    EXPECT_THROW(v.Prior(), DataError);
    EXPECT_THROW(v.First(), DataError);
    v.SetUniDirectional(false);
    // Refreshing after switching back gives a walk that can return to item 1.
    v.Refresh();
    v.First();
    EXPECT_EQ(currentId(), 1);
}

TEST(ExportListTest, SeriesNumbers)
{
    // Plain digits are padded to four and " 7 " is trimmed. "1234 " and "12345" stay as they are,
    // "" stays empty, and "a12" comes back as "000a12".
    const struct
    {
        const char *in, *out;
    } cases[] = {{"7", "0007"},   {"123", "0123"},    {"1234", "1234"}, {"12a", "012a"},   {"a12", "000a12"},
                 {" 7 ", "0007"}, {"1234 ", "1234 "}, {"", ""},         {"12345", "12345"}};
    for (const auto &c : cases)
        EXPECT_EQ(exportlist::PadSeriesNumber(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(ExportListTest, AuthorsSplitAtTheFirstTilde)
{
    // Column 0 is the authors field and column 2 is the others field, while TITOLO between them is
    // left as it is.
    ItemCellText text({QStringLiteral("CAUTORI"), QStringLiteral("TITOLO"), QStringLiteral("ALTRI")});
    const struct
    {
        const char *authors, *main, *others;
    } rows[] = {{"Rossi; Neri~Bianchi (trad.)", "Rossi; Neri", "Bianchi (trad.)"},
                {"Verdi", "Verdi", ""},
                {"~Solo altri~x", "", "Solo altri~x"}};
    for (const auto &r : rows) {
        QString a = QString::fromLatin1(r.authors), t = QStringLiteral("T"), o = QStringLiteral("stale");
        // The calls go in column order. The authors call splits at the first tilde, and the later
        // call for column 2 replaces "stale" with the part after it, or with an empty text when
        // there is no tilde.
        text(0, a);
        text(1, t);
        text(2, o);
        EXPECT_EQ(a, QString::fromLatin1(r.main));
        EXPECT_EQ(o, QString::fromLatin1(r.others));
        EXPECT_EQ(t, QStringLiteral("T"));
    }
}

TEST(ExportListTest, ApplyingAListMatchesGridCaptionsIgnoringCase)
{
    // Each grid column has a field, a caption, a width and a flag. NUMCOLL's flag is false, yet it
    // is still matched below.
    const std::vector<GridColumnInfo> grid = {{"ID", "ID", 48, true},
                                              {"CAUTORI", "AUTORI", 200, true},
                                              {"NUMCOLL", "NUM", 64, false},
                                              {"PREZZO", "PREZZO", 54, true}};
    // List entries are matched to grid captions ignoring case. STATO has no grid column and the
    // empty caption is skipped, while ALTRI is kept even though the grid lacks it.
    const AListaCampi list = {{"", "num", -1, false},   {"", "STATO", -1, false}, {"", "Autori", -1, false},
                              {"", "ALTRI", -1, false}, {"", "", 0, false},       {"", "prezzo", 9, false}};
    SpreadsheetExport w;
    exportlist::Apply(list, grid, w);
    EXPECT_EQ(w.ExportedFields, (QStringList{"NUMCOLL", "CAUTORI", "ALTRI", "PREZZO"}));
    EXPECT_EQ(w.Captions, (QStringList{"NUMCOLL=num", "CAUTORI=Autori", "ALTRI=ALTRI", "PREZZO=prezzo"}));
    // Widths of -1 in the list come out as 6, 20 and 28, while the list's own 9 for prezzo is
    // kept.
    EXPECT_EQ(w.Widths, (QStringList{"NUMCOLL=6", "CAUTORI=20", "ALTRI=28", "PREZZO=9"}));

    // A list with no match leaves the field list empty, so Apply replaces what an earlier call
    // set.
    exportlist::Apply({{"", "NESSUNA", -1, false}}, grid, w);
    EXPECT_TRUE(w.ExportedFields.isEmpty());
}

TEST_F(ItemsExportTest, DiscountsWithTheirOwnCaptionsFormatsAndFittedWidths)
{
    exec(QStringLiteral("INSERT INTO COLLANE (ID, NOME) VALUES (1, 'Gialli Mondadori')"));
    exec(QStringLiteral("INSERT INTO SCONTI (EDITORE, COLLANA, SCONTO, NUMLIBRI) VALUES (1, 1, 12.5, 1234)"));
    exec(QStringLiteral("INSERT INTO SCONTI (EDITORE, COLLANA, SCONTO, NUMLIBRI) VALUES (2, 1, 0, 3)"));
    arc->QSconti.Close();
    arc->QSconti.Open();
    // The query stands on row 2 so the test can check that Export puts it back there.
    arc->QSconti.Next();
    ASSERT_TRUE(discountexport::Export(arc->QSconti, target()));
    EXPECT_EQ(arc->QSconti.RecNo(), 2);

    WorkbookReader wb(target());
    ASSERT_TRUE(wb.ok()) << wb.error().toStdString();
    ASSERT_EQ(wb.rowCount(), 3);
    EXPECT_EQ(wb.rowTexts(1), (QStringList{"EDITORE", "COLLANA", "NUM. LIBRI", "SCONTO"}));
    EXPECT_TRUE(wb.cell(1, 3).bold);
    // The first discount row shows editor P1 and the series name taken from COLLANE.
    EXPECT_EQ(wb.rowTexts(2), (QStringList{"P1", "Gialli Mondadori", "1234", "12.5"}));
    EXPECT_EQ(wb.cell(2, 3).format, QStringLiteral("#,###,##0"));
    EXPECT_EQ(wb.cell(2, 4).format, QStringLiteral("#,###,##0.00"));
    // Fitted: the series name is the widest text of its column.
    EXPECT_NEAR(wb.columnWidth(2), storedWidth(QStringLiteral("Gialli Mondadori").size() + 1), 0.01);
    EXPECT_NEAR(wb.columnWidth(3), storedWidth(QStringLiteral("NUM. LIBRI").size() + 1), 0.01);
}
