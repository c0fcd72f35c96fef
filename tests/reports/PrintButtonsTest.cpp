// The print buttons of the main window's pages.
#include "support/MainWindowFixture.h"

#include "browse/BrowsePage.h"
#include "browse/LookupPage.h"
#include "browse/TablesPage.h"
#include "reports/ReportEngine.h"
#include "reports/ui/ReportListCommands.h"
#include "reports/ui/ReportPreview.h"

#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class PrintButtons : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Each preview records only its report title instead of opening a window, so the tests can
        // check which report every button printed.
        report::setPreviewHandler([this](report::BandReport &r) { titles << r.title; });
    }
    void TearDown() override
    {
        // Clearing the handler stops it from appending to this fixture's list after the fixture is
        // gone.
        report::setPreviewHandler({});
        MainWindowTest::TearDown();
    }
    QStringList titles;
};

TEST_F(PrintButtons, LookupPagesPrintTheirOwnTables)
{
    TFMain &w = startMain();
    // Titles are recorded in click order: the three lookup pages first, then every print button of
    // the tables page, each of which must carry the "Stampa" tooltip.
    for (QToolButton *b : {w.Autori->sbStampa, w.Editori->sbStampa, w.Collane->sbStampa})
        QTest::mouseClick(b, Qt::LeftButton);
    for (QToolButton *b : w.Tabelle->printButtons()) {
        EXPECT_EQ(b->toolTip(), QStringLiteral("Stampa"));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    EXPECT_EQ(titles, QStringList({QStringLiteral("Elenco Autori"), QStringLiteral("Elenco Editori"),
                                   QStringLiteral("Elenco Collane"), QStringLiteral("Elenco Categorie"),
                                   QStringLiteral("Elenco Lingue"), QStringLiteral("Elenco Tipo Autori"),
                                   QStringLiteral("Elenco Supporti"), QStringLiteral("Elenco Audio"),
                                   QStringLiteral("Elenco Formati")}));
}

TEST_F(PrintButtons, BrowsePrintButtonOffersTheListCommands)
{
    startArc();
    // The archive is started first so that the browse list already has one item when the main
    // window is built.
    exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO) VALUES (1, 'Uno', 0, 0, 0)"));
    TFMain &w = startMain();
    w.show();
    ASSERT_TRUE(w.ListPrintMenu);
    EXPECT_EQ(w.Browse->sbStampa->toolTip(), QStringLiteral("Stampa"));
    // The total is a commerce command.
    w.ApplyCommerceMode(false);
    EXPECT_FALSE(w.ListPrintMenu->Elencocontotale1->isVisible());
    w.ApplyCommerceMode(true);
    EXPECT_TRUE(w.ListPrintMenu->Elencocontotale1->isVisible());

    bool popped = false;
    // The zero-delay timer fires once events are processed, which happens while the click keeps
    // the menu open. It records that the menu showed, picks the total command and closes the menu.
    QTimer::singleShot(0, &w, [&] {
        popped = w.ListPrintMenu->isVisible();
        w.ListPrintMenu->Elencocontotale1->trigger();
        w.ListPrintMenu->close();
    });
    QTest::mouseClick(w.Browse->sbStampa, Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_TRUE(popped);
    w.ListPrintMenu->Elenco1->trigger();
    // The total command and the plain list both report under the title "Elenco libri".
    EXPECT_EQ(titles, QStringList({QStringLiteral("Elenco libri"), QStringLiteral("Elenco libri")}));
}

} // namespace
