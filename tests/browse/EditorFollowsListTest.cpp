// After a command that reads the list again (an import, a bulk command, a
// catalogue opened again or switched) the editor shows the highlighted row,
// and what the user types there goes to that item.
#include "support/MainWindowFixture.h"

#include "app/PreferencesPage.h"
#include "browse/BrowsePage.h"
#include "browse/editor/ItemEditor.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"
#include "import/ui/TextImportWindow.h"
#include "widgets/DBEdit.h"
#include "widgets/DBGrid.h"
#include "widgets/VerticalNavigator.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

const fb::Credentials kEmbedded{QStringLiteral("SYSDBA"), QString()};

// Runs SQL on a catalogue file through a connection of its own.
void execOn(const QString &file, const QStringList &statements)
{
    fb::Connection c;
    c.attach(QString(), file, kEmbedded);
    fb::Transaction tr(c);
    tr.start();
    for (const QString &s : statements)
        fb::Statement(tr, s).execute();
    tr.commit();
}

} // namespace

class EditorFollowsListTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        startArc();
        onlyThreeTitledItems();
        arc.reset();
        startArc();
        TFMain &w = startMain();
        w.resize(1200, 900);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
    DBGrid *grid() { return main->Browse->GLibri; }
    DBEdit *title() { return main->findChild<DBEdit *>(QStringLiteral("eTitolo")); }
    int highlighted() { return arc->Varnok.FieldByName(QStringLiteral("ID")).AsInteger(); }
    void goTo(int id)
    {
        grid()->setFocus();
        QTest::keyClick(grid(), Qt::Key_Home, Qt::ControlModifier);
        for (int guard = 0; guard < 10 && highlighted() != id; ++guard)
            QTest::keyClick(grid(), Qt::Key_Down);
        ASSERT_EQ(highlighted(), id);
    }
    // The editor's title box shows the highlighted item, and a change typed
    // there and confirmed lands on it.
    void expectEditorOnHighlightedRow(const QString &shownTitle)
    {
        const int id = highlighted();
        EXPECT_EQ(title()->text(), shownTitle);
        arc->TLibri.Edit();
        title()->setFocus();
        QTest::keyClick(title(), Qt::Key_End);
        QTest::keyClicks(title(), QStringLiteral(" (rivisto)"));
        QTest::mouseClick(main->Browse->editor->EditNavigator()->button(NavButton::Post), Qt::LeftButton);
        EXPECT_EQ(scalar(QStringLiteral("SELECT TITOLO FROM LIBRI WHERE ID = %1").arg(id)).toString(),
                  shownTitle + QStringLiteral(" (rivisto)"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM LIBRI WHERE TITOLO LIKE '%(rivisto)'")).toInt(), 1);
    }
};

TEST_F(EditorFollowsListTest, AfterATextImport)
{
    goTo(2);
    QFile csv(dir.file(QStringLiteral("nuovi.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("NUM;titolo\n1;Delta\n2;Epsilon\n");
    csv.close();
    // The wizard is modal: its pages are gone through once it shows.
    QTimer::singleShot(0, main.get(), [this, path = csv.fileName()] {
        TFImport *w = main->FImport;
        ASSERT_TRUE(w);
        w->eFile->setText(path);
        QTest::mouseClick(w->bAvanti, Qt::LeftButton);
        QTest::mouseClick(w->bAvanti, Qt::LeftButton);
        QTest::mouseClick(w->bImporta, Qt::LeftButton);
        QTest::mouseClick(w->bChiudi, Qt::LeftButton);
    });
    main->pmExtra->findChild<QAction *>(QStringLiteral("N6ImportadaExcel1"))->trigger();
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM LIBRI")).toInt(), 5);
    EXPECT_EQ(highlighted(), 2);
    expectEditorOnHighlightedRow(QStringLiteral("Alfa"));
}

TEST_F(EditorFollowsListTest, AfterTheCatalogueIsOpenedAgainOrSwitched)
{
    // "Esegui backup" closes the catalogue and opens it again on the first row.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("backup")));
    goTo(3);
    main->Preferenze->bBackup->click();
    EXPECT_EQ(highlighted(), 1);
    EXPECT_EQ(title()->text(), QStringLiteral("Gamma"));

    // Another catalogue whose first row in the list is not its first stored row,
    // and carries the number the list stood on.
    dir.freshCatalogue(QStringLiteral("altro.fdb"));
    execOn(dir.file(QStringLiteral("altro.fdb")),
           {QStringLiteral("DELETE FROM LIBRI"),
            QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO) VALUES (7, 'Zeta', 0, 0, 0)"),
            QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO) VALUES (1, 'Uno', 0, 0, 0)")});
    goTo(1);
    main->Preferenze->eCFGDatabase->setText(QStringLiteral(":altro.fdb"));
    main->Preferenze->bOpenDatabase->click();
    ASSERT_EQ(highlighted(), 1);
    expectEditorOnHighlightedRow(QStringLiteral("Uno"));
}
