// The browse page's export through its button and menu: the state filter of
// "&Tutti" in commerce mode, the list put back after a cancelled question or a
// failed write, the month chooser, and "&Imposta..." with TFLista.
#include "ExportFixture.h"

#include "browse/BrowsePage.h"
#include "reports/ui/BrowseListExport.h"
#include "reports/ui/ExportListWindow.h"
#include "support/WorkbookReader.h"
#include "widgets/DBGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// The fixture builds a BrowsePage wired for export, and exportVia drives the export button and its
// menu the way a user does.
class BrowseListExportTest : public ExportFixture
{
protected:
    void start(bool commerce, bool prenotatiLista = false, bool vecchio = false)
    {
        prefs().Commercio = commerce;
        prefs().PrenotatiLista = prenotatiLista;
        prefs().Vecchio = vecchio;
        arc->FillCodedLists(commerce);
        addItems();
        page = std::make_unique<BrowsePage>(*arc);
        // Wired as the main window wires it.
        new BrowseListExport(*arc, *page->GLibri, *page, page->CommandBar,
                             [this](int entry) { page->SelectStatus(entry); });
        page->FillStatusEntries(commerce);
        page->ApplyCommerceMode(commerce);
        page->resize(1200, 700);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        // As the program starts: the first state's list, then every item.
        page->SelectStatus(1);
        page->SelectStatus(0);
    }
    void TearDown() override
    {
        page.reset();
        ExportFixture::TearDown();
    }
    // Clicks the export button, then the entry ACTION of the menu it pops up.
    void exportVia(const char *action)
    {
        // The button must pop up pmEsporta. The click lands on the centre of the named action's
        // geometry, and the menu must close afterwards.
        auto *button = page->findChild<QToolButton *>(QStringLiteral("sbEsporta"));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->toolTip(), QStringLiteral("Esporta lista in formato Excel"));
        QTest::mouseClick(button, Qt::LeftButton);
        auto *menu = page->findChild<QMenu *>(QStringLiteral("pmEsporta"));
        ASSERT_TRUE(menu && menu->isVisible());
        auto *entry = menu->findChild<QAction *>(QString::fromLatin1(action));
        ASSERT_TRUE(entry);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        EXPECT_FALSE(menu->isVisible());
    }
    QString target() const { return dir.file(QStringLiteral("lista.xlsx")); }

    std::unique_ptr<BrowsePage> page;
};

TEST_F(BrowseListExportTest, AllInCommerceModeExportsItemsForSaleAndKeepsThatFilter)
{
    start(true);
    // The column filter T1 leaves only item 1 in the browse list. "Tutti" ignores that filter for
    // the export and afterwards leaves it exactly as it was.
    page->SetColumnFilter(QStringLiteral("TITOLO"), QStringLiteral("T1"));
    const QString columnFilter = arc->Varnok.Filter();
    ASSERT_EQ(browseIds(), QList<int>{1});

    dialogs.queueFile(target());
    exportVia("Tutti1");
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Esportazione lista"));
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(QStringLiteral("Cartella di Excel (*.xlsx)")));

    WorkbookReader wb(target());
    ASSERT_TRUE(wb.ok()) << wb.error().toStdString();
    // Items 1 and 2 are for sale; 3 is sold and 4 reserved.
    ASSERT_EQ(wb.rowCount(), 4);
    EXPECT_EQ(wb.cell(3, 4).value.toString(), QStringLiteral("T1"));
    EXPECT_EQ(wb.cell(4, 4).value.toString(), QStringLiteral("T2"));

    // The status entry is left on the for-sale state, the column filter and browse list are
    // unchanged, and the override cursor is gone.
    EXPECT_EQ(page->cbFiltroStato->currentText(), QStringLiteral("Da vendere"));
    EXPECT_EQ(arc->Varnok.Filter(), columnFilter);
    EXPECT_EQ(browseIds(), QList<int>{1});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(BrowseListExportTest, AllWithReservedInTheListTakesBothStates)
{
    start(true, true);
    dialogs.queueFile(target());
    exportVia("Tutti1");
    EXPECT_EQ(page->cbFiltroStato->currentText(), QStringLiteral("Da vendere + Prenotato"));
    WorkbookReader wb(target());
    // With reserved items in the list, the export takes items 1, 2 and 4; with the two leading
    // rows that gives 5.
    EXPECT_EQ(wb.rowCount(), 5);
}

TEST_F(BrowseListExportTest, CancelledOrFailedRunsLeaveTheListAsItWas)
{
    start(false);
    page->SetColumnFilter(QStringLiteral("TITOLO"), QStringLiteral("T"));
    arc->Varnok.SetRecNo(3);
    const QString filter = arc->Varnok.Filter();

    // No file is queued, so the save question is cancelled and no message is shown.
    exportVia("Tutti1"); // no file chosen
    dialogs.queueFile(dir.file(QStringLiteral("no/such/folder/lista.xlsx")));
    exportVia("Solofiltrati1");
    // The failed write says so; the cancelled question says nothing.
    EXPECT_EQ(dialogs.shown().size(), 3);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].startsWith(QStringLiteral("Esportazione lista|La lista non è stata esportata: ")))
        << dialogs.messages()[0].toStdString();
    EXPECT_TRUE(dialogs.messages()[0].contains(QStringLiteral("no/such/folder")))
        << dialogs.messages()[0].toStdString();
    // Everything is put back after both runs: the filter, the Modo parameter 0, status entry 0,
    // the current item 3 at zero-based grid row 2, no override cursor and ExportInProgress
    // cleared.
    EXPECT_EQ(arc->Varnok.Filter(), filter);
    EXPECT_EQ(arc->Varnok.ParamByName(QStringLiteral("Modo")).AsInteger(), 0);
    EXPECT_EQ(page->cbFiltroStato->currentIndex(), 0);
    EXPECT_EQ(currentId(), 3);
    EXPECT_EQ(browseIds(), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(page->GLibri->currentIndex().row(), 2);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(arc->ExportInProgress);
}

TEST_F(BrowseListExportTest, MonthChooserColoursItselfAndTheCaptions)
{
    // The third flag sets Vecchio, which shows the twelve-month chooser.
    start(false, false, true);
    auto *months = page->findChild<QComboBox *>(QStringLiteral("cbMese"));
    ASSERT_TRUE(months);
    EXPECT_TRUE(months->isVisible());
    EXPECT_EQ(months->count(), 12);
    EXPECT_EQ(months->palette().color(QPalette::Button), QColor(Qt::white));
    months->setCurrentIndex(months->findText(QStringLiteral("Marzo")));
    // Choosing Marzo recolours the chooser; the same colour appears as the STATO caption's fill in
    // the sheet.
    EXPECT_EQ(months->palette().color(QPalette::Button), QColor(0xFF, 0x99, 0xCC));

    dialogs.queueFile(target());
    exportVia("Solofiltrati1");
    WorkbookReader wb(target());
    ASSERT_TRUE(wb.ok()) << wb.error().toStdString();
    // In this mode the month short name sits in row 2, which pushes the captions down to row 3.
    EXPECT_EQ(wb.cell(2, 3).value.toString(), QStringLiteral("Mar"));
    EXPECT_EQ(wb.cell(3, 1).value.toString(), QStringLiteral("STATO"));
    EXPECT_EQ(wb.cell(3, 1).fill, QStringLiteral("FF99CC"));
}

TEST_F(BrowseListExportTest, WithoutTheLegendModeTheChooserIsHidden)
{
    start(false);
    EXPECT_FALSE(page->findChild<QComboBox *>(QStringLiteral("cbMese"))->isVisible());
    dialogs.queueFile(target());
    exportVia("Solofiltrati1");
    WorkbookReader wb(target());
    // Without the chooser the sheet has no merged ranges, and the captions sit one row higher, in
    // row 2.
    EXPECT_TRUE(wb.mergedRanges().isEmpty());
    EXPECT_EQ(wb.cell(2, 1).value.toString(), QStringLiteral("STATO"));
}

TEST_F(BrowseListExportTest, ListComposedInTheWindowGoesToTheWriter)
{
    start(false);
    bool seen = false;
    // Imposta opens TFLista modally, so the single shot runs inside its loop. It clicks bGriglia
    // and then bOK, and the next export uses the list composed there.
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<TFLista *>(QApplication::activeModalWidget());
        ASSERT_TRUE(window);
        seen = true;
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Dati da esportare"));
        QTest::mouseClick(window->bGriglia, Qt::LeftButton);
        QTest::mouseClick(window->bOK, Qt::LeftButton);
    });
    exportVia("Imposta1");
    ASSERT_TRUE(seen);

    dialogs.queueFile(target());
    exportVia("Solofiltrati1");
    WorkbookReader wb(target());
    ASSERT_TRUE(wb.ok()) << wb.error().toStdString();
    const QStringList captions = wb.rowTexts(2);
    ASSERT_GE(captions.size(), 6);
    // The composed list starts with these six captions and drops NOVITA. TIPO is written as its
    // text ("Libro"), not as a code.
    EXPECT_EQ(captions.mid(0, 6), (QStringList{"ID", "TIPO", "CODICE", "TITOLO", "AUTORI", "ALTRI"}));
    EXPECT_FALSE(captions.contains(QStringLiteral("NOVITA")));
    EXPECT_EQ(wb.cell(3, 2).value.toString(), QStringLiteral("Libro"));
    EXPECT_EQ(wb.cell(3, 5).value.toString(), QStringLiteral("Rossi"));
    EXPECT_EQ(wb.cell(3, 6).value.toString(), QStringLiteral("Bianchi"));
    EXPECT_NEAR(wb.columnWidth(6), 28.71, 0.01);
    // Widths of the others come from the grid: TITOLO is 200 pixels.
    EXPECT_NEAR(wb.columnWidth(4), 20.71, 0.01);
}
