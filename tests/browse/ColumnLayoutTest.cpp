// TFColonne on the real browse grid: the stored [Colonne] format, using,
// saving, renaming and deleting layouts, OK and cancel.
#include "reports/ExportFixture.h"

#include "browse/BrowsePage.h"
#include "browse/ColumnLayoutWindow.h"
#include "browse/ColumnLayouts.h"
#include "core/IniFile.h"
#include "widgets/DBGrid.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// One stored layout, "Base", showing ID and TITOLO; Width1 holds four hex digits per listed title
// in the same order, and the tests below read 0030 and 00C8 as widths 48 and 200.
const char kStored[] = "[Colonne]\nCount=1\nNome1=Base\nTitolo1=ID|TITOLO\nWidth1=003000C8\n";

// Item texts in row order, so whole lists and their order can be compared at once.
QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Only the texts of checked items, in row order; the tests use it to see which columns a layout
// shows.
QStringList checked(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

} // namespace

// Builds a BrowsePage over the fixture's archive. Each test calls start first, then open to get
// the column window.
class ColumnLayoutTest : public ExportFixture
{
protected:
    // The settings file holds LINES before the page and its window are made.
    void start(const QByteArray &settings = {}, bool commerce = false)
    {
        // The settings file is rewritten from scratch on every start, so no layout from an earlier
        // test leaks in.
        QFile f(dir.file(QStringLiteral("varnok.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The trailing [Altro] section gives section() a following header to stop at, so [Colonne]
        // is cut off cleanly.
        f.write("[Preferenze]\nCommercio=" + QByteArray(commerce ? "1" : "0") + "\n" + settings + "[Altro]\nx=1\n");
        f.close();
        SetSettingsPath(f.fileName());
        // The commerce flag is set both in the file and in memory, then applied to the page,
        // because the number of columns offered depends on it.
        prefs().Commercio = commerce;
        page = std::make_unique<BrowsePage>(*arc);
        page->ApplyCommerceMode(commerce);
        page->resize(1200, 700);
    }
    void TearDown() override
    {
        // The page was built over *arc, so it is released before the fixture's own teardown runs.
        page.reset();
        ExportFixture::TearDown();
    }
    TFColonne &open()
    {
        // FormShow fills the window's lists from the grid before it is shown; it is also where an
        // altered column count throws.
        TFColonne &w = page->ColumnWindow();
        w.FormShow();
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        return w;
    }
    void use(TFColonne &w, int layout)
    {
        QListWidget *list = w.lbImpostazioni;
        // The single click selects the row first, then the double click on the same spot applies
        // that layout.
        const QPoint at = list->visualItemRect(list->item(layout)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    void toggle(TFColonne &w, const QString &title)
    {
        // Exactly one exact match is required, so a title that is missing or appears twice fails
        // here instead of toggling the wrong row.
        const QList<QListWidgetItem *> found = w.cbColonne->findItems(title, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        w.cbColonne->setCurrentItem(found.first());
        // Space flips the check state of the current item, as a user would.
        QTest::keyClick(w.cbColonne, Qt::Key_Space);
    }
    QStringList gridTitles(bool visibleOnly)
    {
        QStringList out;
        for (const DBGridColumn &c : page->GLibri->Columns())
            if (c.Visible || !visibleOnly)
                out << c.Title;
        return out;
    }
    // Returns the section from its "[name]" header through the newline before the next header. For
    // "...C8\n\n[Altro]" the cut keeps "...C8\n\n", and the loop below trims that to "...C8\n".
    QByteArray section(const QString &name)
    {
        QFile f(dir.file(QStringLiteral("varnok.ini")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        const qsizetype from = all.indexOf("[" + name.toLatin1() + "]");
        // A file without the section gives an empty result, never an error.
        if (from < 0)
            return {};
        const qsizetype to = all.indexOf("\n[", from);
        // The blank line that separates sections is not the section's.
        QByteArray text = all.mid(from, to < 0 ? -1 : to + 1 - from);
        while (text.endsWith("\n\n"))
            text.chop(1);
        return text;
    }

    std::unique_ptr<BrowsePage> page;
};

TEST_F(ColumnLayoutTest, StoredLayoutReadUsedAndWrittenBackByteForByte)
{
    start(kStored);
    TFColonne &w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Nascondi colonne"));
    EXPECT_EQ(texts(w.lbImpostazioni), (QStringList{"Tutti", "Base"}));
    const AListaCampi &base = w.Impostazioni[1].Colonne;
    // Although only two titles are stored, the layout is expanded to all 43 grid columns; any
    // column it does not list is hidden with width -1.
    ASSERT_EQ(base.size(), 43u);
    EXPECT_EQ(base[0].Titolo, QStringLiteral("ID"));
    EXPECT_EQ(base[0].Larghezza, 48);
    EXPECT_EQ(base[1].Titolo, QStringLiteral("TITOLO"));
    EXPECT_EQ(base[1].Larghezza, 200);
    EXPECT_EQ(base[2].Titolo, QStringLiteral("TIPO"));
    EXPECT_FALSE(base[2].Visibile);
    EXPECT_EQ(base[2].Larghezza, -1);

    // Row 0 is always "Tutti", so the stored "Base" is row 1.
    use(w, 1);
    EXPECT_EQ(checked(w.cbColonne), (QStringList{"ID", "TITOLO"}));
    EXPECT_EQ(texts(w.cbColonne).mid(0, 3), (QStringList{"ID", "TITOLO", "TIPO"}));
    QTest::mouseClick(w.bOK, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());

    EXPECT_EQ(gridTitles(true), (QStringList{"ID", "TITOLO"}));
    EXPECT_EQ(page->GLibri->ColumnWidth(1), 200);
    // Pressing OK writes [Colonne] back identical to what was read.
    EXPECT_EQ(section(QStringLiteral("Colonne")), QByteArray(kStored))
        << section(QStringLiteral("Colonne")).constData();
}

TEST_F(ColumnLayoutTest, HiddenColumnStaysUncheckedInItsPlace)
{
    start();
    TFColonne &w = open();
    toggle(w, QStringLiteral("CODICE"));
    QTest::mouseClick(w.bOK, Qt::LeftButton);
    EXPECT_FALSE(page->GLibri->Column(2).Visible);

    open();
    EXPECT_EQ(w.cbColonne->item(2)->text(), QStringLiteral("CODICE"));
    EXPECT_EQ(w.cbColonne->item(2)->checkState(), Qt::Unchecked);
    // A hidden column keeps its place and has no width of its own (-1); checking it again gives it
    // width 44, which is the 002C stored for CODICE further down.
    EXPECT_EQ(w.Widths[2], -1);
    toggle(w, QStringLiteral("CODICE"));
    QTest::mouseClick(w.bOK, Qt::LeftButton);
    EXPECT_TRUE(page->GLibri->Column(2).Visible);
    EXPECT_EQ(page->GLibri->ColumnWidth(2), 44);
}

TEST_F(ColumnLayoutTest, TuttiBringsBackDesignOrderAndStartUpWidths)
{
    start();
    // This width is set before the window is first made, so "Tutti" is expected to keep it as the
    // start-up width.
    page->GLibri->SetColumnWidth(3, 250); // TITOLO as the last run left it
    // The first call builds the window; the test expects the grid's layout at this moment to
    // become what "Tutti" restores.
    page->ColumnWindow();
    const QStringList design = gridTitles(true);
    EXPECT_FALSE(design.contains(QStringLiteral("NOVITA")));

    // Moving a column, changing a width and hiding AUTORI all depart from the design layout;
    // applying "Tutti" must undo all three.
    page->GLibri->MoveColumn(0, 5);
    page->GLibri->SetColumnWidth(2, 90);
    TFColonne &w = open();
    toggle(w, QStringLiteral("AUTORI"));
    QTest::mouseClick(w.bOK, Qt::LeftButton);
    ASSERT_NE(gridTitles(true), design);

    open();
    use(w, 0);
    QTest::mouseClick(w.bOK, Qt::LeftButton);
    EXPECT_EQ(gridTitles(true), design);
    EXPECT_EQ(page->GLibri->ColumnWidth(3), 250);
    EXPECT_EQ(page->GLibri->ColumnWidth(0), 48);
}

TEST_F(ColumnLayoutTest, SavingUnderAnExistingNameInAnotherCaseReplacesIt)
{
    start(kStored);
    TFColonne &w = open();
    toggle(w, QStringLiteral("TIPO"));
    // The queued text answers the name prompt; "BASE" differs from "Base" only in case, so it
    // replaces it instead of adding a layout.
    dialogs.queueInput(QStringLiteral("BASE"));
    w.pmColonne->findChild<QAction *>(QStringLiteral("Salvaimpostazioni1"))->trigger();
    EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("Salva impostazioni"));
    EXPECT_EQ(dialogs.shown().last().text, QStringLiteral("Nome:"));
    EXPECT_EQ(texts(w.lbImpostazioni), (QStringList{"Tutti", "BASE"}));
    EXPECT_FALSE(checked(w.cbColonne).contains(QStringLiteral("TIPO")));
    QTest::mouseClick(w.bOK, Qt::LeftButton);
    const QByteArray stored = section(QStringLiteral("Colonne"));
    // TIPO was unchecked, so it is left out of the stored titles; the widths ID 48, CODICE 44 and
    // TITOLO 200 follow in the same order.
    EXPECT_TRUE(stored.contains("Count=1\nNome1=BASE\nTitolo1=ID|CODICE|TITOLO|")) << stored.constData();
    EXPECT_TRUE(stored.contains("Width1=0030002C00C8")) << stored.constData();
}

TEST_F(ColumnLayoutTest, LayoutFromCommerceModeUsedOutsideIt)
{
    // NOVITA, stored with FFFF, is not a grid column outside commerce mode; 37 columns are offered
    // instead of 43.
    start("[Colonne]\nCount=1\nNome1=Negozio\nTitolo1=ID|NOVITA|TITOLO\nWidth1=0030FFFF00C8\n");
    TFColonne &w = open();
    EXPECT_EQ(w.cbColonne->count(), 37);
    EXPECT_TRUE(w.cbColonne->findItems(QStringLiteral("NOVITA"), Qt::MatchExactly).isEmpty());
    // The layout still applies: the unknown title is skipped and the others keep their order.
    use(w, 1);
    EXPECT_EQ(checked(w.cbColonne), (QStringList{"ID", "TITOLO"}));
    EXPECT_EQ(w.cbColonne->item(0)->text(), QStringLiteral("ID"));
    EXPECT_EQ(w.cbColonne->item(2)->text(), QStringLiteral("TITOLO"));
    QTest::mouseClick(w.bOK, Qt::LeftButton);
    EXPECT_EQ(gridTitles(true), (QStringList{"ID", "TITOLO"}));
}

TEST_F(ColumnLayoutTest, WithoutTheSectionOneEmptyLayoutIsOffered)
{
    start();
    TFColonne &w = open();
    // With no [Colonne] section, one layout named "Colonne" is offered with every column
    // unchecked.
    EXPECT_EQ(texts(w.lbImpostazioni), (QStringList{"Tutti", "Colonne"}));
    for (const TListaCampi &e : w.Impostazioni[1].Colonne)
        EXPECT_FALSE(e.Visibile);
    // Deleting and renaming leave "Tutti" alone.
    w.lbImpostazioni->setCurrentRow(0);
    // Rename on "Tutti" never prompts, so this queued answer stays unused; that is why pending()
    // is 1 afterwards.
    dialogs.queueInput(QStringLiteral("Altro"));
    w.Rinomina1Click();
    w.Cancella1Click();
    EXPECT_EQ(texts(w.lbImpostazioni), (QStringList{"Tutti", "Colonne"}));
    EXPECT_EQ(dialogs.pending(), 1);
    dialogs.clear();
}

TEST_F(ColumnLayoutTest, CancelDropsALayoutSavedInTheWindow)
{
    start(kStored);
    TFColonne &w = open();
    // An empty name makes the new layout take the name "Colonne".
    dialogs.queueInput(QString());
    w.pmImposta->findChild<QAction *>(QStringLiteral("Salvaimpostazioni2"))->trigger();
    EXPECT_EQ(texts(w.lbImpostazioni), (QStringList{"Tutti", "Base", "Colonne"}));
    w.lbImpostazioni->setCurrentRow(1);
    dialogs.queueInput(QStringLiteral("Rinominata"));
    w.pmImposta->findChild<QAction *>(QStringLiteral("Rinomina1"))->trigger();
    EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("Rinomina impostazioni"));
    EXPECT_EQ(texts(w.lbImpostazioni), (QStringList{"Tutti", "Rinominata", "Colonne"}));

    // Cancel drops both the added layout and the rename; the list and the file go back to the
    // stored "Base".
    QTest::mouseClick(w.bAnnulla, Qt::LeftButton);
    EXPECT_EQ(texts(w.lbImpostazioni), (QStringList{"Tutti", "Base"}));
    EXPECT_EQ(section(QStringLiteral("Colonne")), QByteArray(kStored));
}

TEST_F(ColumnLayoutTest, OpensFromTheGridsMenuAndNotWhenTheColumnsChanged)
{
    start();
    page->ColumnWindow();
    auto *item = page->pmLibri->findChild<QAction *>(QStringLiteral("Nascondicolonne1"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), QStringLiteral("&Imposta colonne..."));
    const QList<QAction *> entries = page->pmLibri->actions();
    const qsizetype at = entries.indexOf(item);
    ASSERT_GE(at, 3);
    EXPECT_TRUE(entries[at - 1]->isSeparator() || entries[at - 2]->isSeparator());

    bool opened = false;
    // trigger() blocks in the modal loop, so this zero-delay timer runs inside that loop and
    // cancels the window.
    QTimer::singleShot(0, [&] {
        auto *w = qobject_cast<TFColonne *>(QApplication::activeModalWidget());
        opened = w != nullptr;
        if (w)
            QTest::mouseClick(w->bAnnulla, Qt::LeftButton);
    });
    item->trigger();
    EXPECT_TRUE(opened);

    // Dropping one column leaves the grid out of step with the window's column list, which makes
    // FormShow throw.
    std::vector<DBGridColumn> fewer = page->GLibri->Columns();
    fewer.pop_back();
    page->GLibri->SetColumns(fewer);
    try {
        page->ColumnWindow().FormShow();
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "Errore interno 0001: numero di colonne alterato.");
    }
    opened = false;
    QTimer::singleShot(0, [&] {
        if (auto *w = QApplication::activeModalWidget()) {
            opened = true;
            w->close();
        }
    });
    // After the error, the menu entry must not open any modal window, which the timer would
    // otherwise close and report.
    item->trigger();
    EXPECT_FALSE(opened);
}

namespace {

// A damaged Count costs no more than the layouts the file really holds.
TEST(ColumnLayoutsFile, CountIsBoundByTheLayoutsStored)
{
    // Two design columns: ID 40 and TITOLO 200.
    const AListaCampi tutti{{QStringLiteral("ID"), QStringLiteral("ID"), 40, true},
                            {QStringLiteral("TITOLO"), QStringLiteral("TITOLO"), 200, true}};
    const struct
    {
        const char *count;
        QStringList names;
    } cases[] = {
        {"Count=2000000000\n", {"Base", "Seconda"}},
        {"Count=-7\n", {}},
        {"Count=rotto\n", {"Base"}}, // unreadable: the default 1
        {"Count=1\n", {"Base"}},
        {"", {"Base"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        TempDir dir;
        QFile f(dir.file(QStringLiteral("varnok.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[Colonne]\n") + c.count +
                "Nome1=Base\nTitolo1=TITOLO|ID\nWidth1=00C80030\nNome2=Seconda\nTitolo2=ID\nWidth2=FFFF\n");
        f.close();
        const IniFile ini(f.fileName());
        // Each layout loaded is expanded to 43 columns, like the grid's full set.
        const QList<TImposta> layouts = columnlayouts::Load(ini, tutti, 43);
        QStringList names;
        for (const TImposta &l : layouts)
            names << l.Nome;
        EXPECT_EQ(names, c.names);
        // Checked only when something loaded, since Count=-7 yields no layouts.
        if (!layouts.isEmpty()) {
            EXPECT_EQ(layouts[0].Colonne.size(), 43u);
            // Layout 1 lists TITOLO first, so its first entry is TITOLO with the first width, 00C8
            // = 200.
            EXPECT_EQ(layouts[0].Colonne[0].Titolo, QStringLiteral("TITOLO"));
            EXPECT_EQ(layouts[0].Colonne[0].Larghezza, 200);
        }
    }
}

} // namespace
