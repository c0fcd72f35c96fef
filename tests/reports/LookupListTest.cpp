// The lists of the lookup tables.
#include "ReportFixture.h"

#include "reports/ui/LookupListPrint.h"

#include <cmath>

namespace {

// Each test opens the fixture's catalogue, prints with reports::PrintLookupTable and reads the
// page model that the fixture's preview handler captured into previews.
class LookupList : public ReportFixture
{
};

TEST_F(LookupList, AuthorRolesShowTheirOwnCaptionsAndFields)
{
    open();
    reports::PrintLookupTable(*arc, TqrElencoGenerico::TipoAutori);
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previewTitles[0], QStringLiteral("Elenco Tipo Autori"));
    EXPECT_EQ(previews[0]->layout().orientation(), QPageLayout::Portrait);
    const report::Page &page = previews[0]->pages()[0];
    // The expected top-left corner of each header text, in millimetres; each check allows 0.05 of
    // slack.
    const struct
    {
        const char *text;
        double left, top;
    } at[] = {
        {"Tipo Autori", 29.6, 0}, {"03/03/2031", 159.8, 0}, {"ID", 0, 5.3},
        {"DESCRIZIONE", 9.5, 5.3}, {"ABBREVIAZIONE", 91.0, 5.3},
    };
    for (const auto &a : at) {
        const report::PageText *t = page.find(QString::fromUtf8(a.text));
        ASSERT_TRUE(t) << a.text;
        EXPECT_NEAR(t->cell.left(), a.left, 0.05) << a.text;
        EXPECT_NEAR(t->cell.top(), a.top, 0.05) << a.text;
    }
    // Detail rows of 5.3 mm under the column header, the fields side by side.
    const report::PageText *descr = page.find(QStringLiteral("Curatore")), *abbr = page.find(QStringLiteral("cur."));
    ASSERT_TRUE(descr && abbr);
    // Detail rows are expected at 11.65 plus whole steps of 5.3, so this quotient must be near an
    // integer: a top of 22.25 gives (22.25 - 11.65) / 5.3 = 2.
    const double row = (descr->cell.top() - 11.65) / 5.3;
    EXPECT_NEAR(row, std::round(row), 0.01);
    EXPECT_NEAR(descr->cell.left(), 9.5, 0.05);
    EXPECT_NEAR(abbr->cell.left(), 91.0, 0.05);
    // Both fields of one record must lie on one row, so their tops are compared exactly.
    EXPECT_EQ(abbr->cell.top(), descr->cell.top());
    EXPECT_TRUE(page.find(QStringLiteral("ABBREVIAZIONE"))->font.bold());
    EXPECT_EQ(page.find(QStringLiteral("Curatore"))->font.pointSizeF(), 8.0);
}

TEST_F(LookupList, EmptyTablePrintsThePageWithItsHeader)
{
    open();
    exec(QStringLiteral("DELETE FROM LINGUE"));
    // The table is reread so that the rows deleted above are gone before it prints.
    arc->TLingue.Refresh();
    reports::PrintLookupTable(*arc, TqrElencoGenerico::Lingue);
    ASSERT_EQ(previews.size(), 1u);
    ASSERT_EQ(previews[0]->pages().size(), 1u);
    // With no rows, the single page holds only its page number, the caption "Lingue", the date and
    // the column headers, in drawing order.
    EXPECT_EQ(texts(previews[0]->pages()[0]),
              QStringList({QStringLiteral("Pagina 1"), QStringLiteral("Lingue"), QStringLiteral("03/03/2031"),
                           QStringLiteral("ID"), QStringLiteral("NOME")}));
}

TEST_F(LookupList, PrintsTheTableInItsCurrentOrderAndKeepsItsRow)
{
    open();
    for (int i = 1; i <= 3; ++i)
        exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME, LINK) VALUES (%1, 'Autore %2', 'www.a%1.it')").arg(900 + i).arg(4 - i));
    arc->TAutori.Refresh();
    arc->TAutori.SortBy(QStringLiteral("NOME"));
    // The cursor stands on 902 so the test can check that printing leaves it there.
    ASSERT_TRUE(arc->TAutori.Locate(QStringLiteral("ID"), 902));
    reports::PrintLookupTable(*arc, TqrElencoGenerico::Autori);
    ASSERT_EQ(previews.size(), 1u);
    const QStringList t = texts(previews[0]->pages()[0]);
    const qsizetype a1 = t.indexOf(QStringLiteral("Autore 1")), a3 = t.indexOf(QStringLiteral("Autore 3"));
    ASSERT_GE(a1, 0);
    EXPECT_LT(a1, a3);
    // The text drawn right after "Autore 1" must be the link of ID 903, the row that owns that
    // name.
    EXPECT_EQ(t[a1 + 1], QStringLiteral("www.a903.it"));
    EXPECT_EQ(arc->TAutori.FieldByName(QStringLiteral("ID")).AsInteger(), 902);
    EXPECT_FALSE(arc->TAutori.ControlsDisabled());
}

} // namespace
