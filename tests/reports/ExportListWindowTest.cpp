// TFLista through its controls: double-clicks, dragging with the insertion
// line, "Predefinita", "Come griglia attuale" and OK.
#include "reports/ui/ExportListWindow.h"
#include "core/Config.h"
#include "reports/SpreadsheetExport.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Captions of a list widget in row order, so a whole list can be compared in one expectation.
QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Finds the single item with exactly this caption, scrolls it into view so that visualItemRect
// gives a point inside the viewport, then clicks and double-clicks its centre. The ASSERT ends the
// helper early when the caption is missing or appears twice.
void doubleClick(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    list->scrollToItem(found.first());
    const QPoint at = list->visualItemRect(found.first()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Builds the mouse event by hand and sends it straight to the widget, so a press, moves and a
// release each carry their own held-button state. The triggering button is always left; buttons is
// LeftButton while dragging and NoButton on release.
void mouse(QWidget *w, QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

class ExportListWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings go to a file in the temporary directory, so ResetPreferences and the commerce
        // switch below never touch the real settings.
        SetSettingsPath(dir.file(QStringLiteral("varnok.ini")));
        ResetPreferences();
        // Each entry is field, caption, width in pixels and visible. EDITORE, NOVITA and ANNO ORIG
        // are hidden, so "Come griglia attuale" lists the other six and offers the hidden ones as
        // available (NOVITA only in commerce mode).
        grid = {{"ID", "ID", 48, true},           {"TIPO", "TIPO", 54, true},           {"TITOLO", "TITOLO", 200, true},
                {"CAUTORI", "AUTORI", 200, true}, {"CEDITORE", "EDITORE", 100, false},  {"NUMCOLL", "NUM", 64, true},
                {"NOVITA", "NOVITA", 64, false},  {"ANNOORIG", "ANNO ORIG", 65, false}, {"PREZZO", "PREZZO", 54, true}};
        // The window reads the columns through this callback, which returns the fixture's grid as
        // it is at the time of the call.
        window = std::make_unique<TFLista>([this] { return grid; });
        window->resize(500, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        ResetPreferences();
    }

    TempDir dir;
    std::vector<GridColumnInfo> grid;
    std::unique_ptr<TFLista> window;
};

TEST_F(ExportListWindowTest, DefaultListLeavesOutOthersAndCommerceFields)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Dati da esportare"));
    EXPECT_EQ(texts(window->lbLista), (QStringList{"STATO", "COLLANA", "NUM", "TITOLO", "AUTORI", "EDITORE", "ANNO",
                                                   "LEM", "PREZZO", "CONDIZIONI", "CATEGORIA", "ISBN", "TIPO", "ID"}));
    // With commerce off, NOVITA is neither listed nor offered, so ANNO ORIG is the only field left
    // out.
    EXPECT_EQ(texts(window->lbDisponibili), (QStringList{"ANNO ORIG"}));

    // In commerce mode NOVITA is offered and listed.
    prefs().Commercio = true;
    QTest::mouseClick(window->bPredefinita, Qt::LeftButton);
    EXPECT_TRUE(texts(window->lbLista).contains(QStringLiteral("NOVITA")));
    EXPECT_EQ(texts(window->lbDisponibili), (QStringList{"ANNO ORIG"}));
}

TEST_F(ExportListWindowTest, DoubleClicksMoveEntriesBetweenTheLists)
{
    QTest::mouseClick(window->bGriglia, Qt::LeftButton);
    EXPECT_EQ(texts(window->lbLista), (QStringList{"ID", "TIPO", "TITOLO", "AUTORI", "NUM", "PREZZO"}));
    EXPECT_EQ(texts(window->lbDisponibili), (QStringList{"ANNO ORIG", "EDITORE"}));

    doubleClick(window->lbDisponibili, QStringLiteral("EDITORE"));
    doubleClick(window->lbLista, QStringLiteral("TIPO"));
    // EDITORE is appended after the last entry, and TIPO leaves the list.
    EXPECT_EQ(texts(window->lbLista), (QStringList{"ID", "TITOLO", "AUTORI", "NUM", "PREZZO", "EDITORE"}));
    // The available list stays in alphabetical order.
    EXPECT_EQ(texts(window->lbDisponibili), (QStringList{"ANNO ORIG", "TIPO"}));
}

TEST_F(ExportListWindowTest, DraggingMovesAnEntryAndMarksWhereItGoes)
{
    QTest::mouseClick(window->bGriglia, Qt::LeftButton);
    ExportListBox *list = window->lbLista;
    QWidget *vp = list->viewport();
    const QFontMetrics fm(list->font());
    // Each row is the height of "Ay" in the list's font plus 5 pixels.
    EXPECT_EQ(list->visualItemRect(list->item(0)).height(), fm.boundingRect(QStringLiteral("Ay")).height() + 5);

    auto rect = [&](int row) { return list->visualItemRect(list->item(row)); };
    // Colour of the viewport under the first column's centre at height y. The grab is in device
    // pixels, so logical coordinates are multiplied by its ratio.
    auto lineAt = [&](int y) {
        const QImage shot = vp->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        return shot.pixelColor(int(rect(0).center().x() * ratio), int(y * ratio));
    };
    const QColor navy(0, 0, 128);

    // ID (row 0) dragged down onto AUTORI (row 3): the line at AUTORI's bottom edge.
    mouse(vp, QEvent::MouseButtonPress, rect(0).center(), Qt::LeftButton);
    mouse(vp, QEvent::MouseMove, rect(1).center(), Qt::LeftButton);
    mouse(vp, QEvent::MouseMove, rect(3).center(), Qt::LeftButton);
    EXPECT_EQ(list->DropRow(), 3);
    EXPECT_EQ(lineAt(rect(3).bottom()), navy);
    EXPECT_NE(lineAt(rect(3).top() + 1), navy);
    mouse(vp, QEvent::MouseButtonRelease, rect(3).center(), Qt::NoButton);
    // ID lands after AUTORI, and the rows that were between them move up by one.
    EXPECT_EQ(texts(list), (QStringList{"TIPO", "TITOLO", "AUTORI", "ID", "NUM", "PREZZO"}));
    // After the release no drop row is pending.
    EXPECT_EQ(list->DropRow(), -1);

    // PREZZO (row 5) dragged up onto TITOLO (row 1): the line at its top edge.
    mouse(vp, QEvent::MouseButtonPress, rect(5).center(), Qt::LeftButton);
    mouse(vp, QEvent::MouseMove, rect(4).center(), Qt::LeftButton);
    mouse(vp, QEvent::MouseMove, rect(1).center(), Qt::LeftButton);
    // Dragging upwards puts the line on the target's top edge, so the entry goes before it.
    EXPECT_EQ(lineAt(rect(1).top()), navy);
    EXPECT_NE(lineAt(rect(1).bottom() - 1), navy);
    mouse(vp, QEvent::MouseButtonRelease, rect(1).center(), Qt::NoButton);
    EXPECT_EQ(texts(list), (QStringList{"TIPO", "PREZZO", "TITOLO", "AUTORI", "ID", "NUM"}));
}

TEST_F(ExportListWindowTest, OkBuildsTheListWithOthersAfterAuthors)
{
    QTest::mouseClick(window->bGriglia, Qt::LeftButton);
    doubleClick(window->lbLista, QStringLiteral("TIPO"));
    QTest::mouseClick(window->bOK, Qt::LeftButton);
    EXPECT_EQ(window->result(), QDialog::Accepted);
    // One entry per grid column plus ALTRI: six captions followed by four empty ones, ten in all.
    ASSERT_EQ(window->Lista.size(), grid.size() + 1);
    QStringList captions;
    for (const TListaCampi &e : window->Lista) {
        captions << e.Titolo;
        // Named entries carry width -1 and empty ones 0.
        EXPECT_EQ(e.Larghezza, e.Titolo.isEmpty() ? 0 : -1) << e.Titolo.toStdString();
    }
    EXPECT_EQ(captions, (QStringList{"ID", "TITOLO", "AUTORI", "ALTRI", "NUM", "PREZZO", "", "", "", ""}));

    // Applied: AUTORI brings ALTRI 28 characters wide; widths come from the grid.
    SpreadsheetExport w;
    exportlist::Apply(window->Lista, grid, w);
    EXPECT_EQ(w.ExportedFields, (QStringList{"ID", "TITOLO", "CAUTORI", "ALTRI", "NUMCOLL", "PREZZO"}));
    // Grid widths of 48, 200, 64 and 54 pixels give 5, 20, 6 and 5. ALTRI has no grid column and
    // takes 28.
    EXPECT_EQ(w.Widths, (QStringList{"ID=5", "TITOLO=20", "CAUTORI=20", "ALTRI=28", "NUMCOLL=6", "PREZZO=5"}));
}
