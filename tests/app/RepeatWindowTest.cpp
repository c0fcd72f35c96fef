// The repeated values window in the running program: its own author names,
// boxes wide enough to read, and the place it was left in.
#include "support/MainWindowFixture.h"

#include "browse/BrowsePage.h"
#include "browse/LookupPage.h"
#include "browse/editor/ItemEditor.h"
#include "browse/editor/RepeatMode.h"
#include "browse/editor/RepeatWindow.h"
#include "widgets/DBGrid.h"
#include "widgets/DBLookupComboBox.h"
#include "widgets/GridFilterRow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class RepeatWindowTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        startArc();
        exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME) VALUES (1, 'Calvino Italo')"));
        exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME) VALUES (2, 'Eco Umberto')"));
        exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (1, 'Adelphi')"));
        startMain();
        main->show();
    }
    TFRipeti &window() { return main->Browse->editor->Repeat().Window(); }
    // Column 0 (the author's name) of the window's author grid.
    QStringList shownNames(TFRipeti &w)
    {
        QStringList out;
        const QAbstractItemModel *m = w.gAutori->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }
};

TEST_F(RepeatWindowTest, AuthorNamesShowWhateverTheAuthorsPageFilters)
{
    prefs().Ripeti.Autore[0] = 1;
    prefs().Ripeti.Autore[1] = 2;
    // The authors page narrowed to "Eco" through its filter row.
    main->PageControl1->setCurrentWidget(main->Autori);
    DBGrid *grid = main->Autori->grid;
    const int column = grid->FindColumn(QStringLiteral("NOME"));
    ASSERT_GE(column, 0);
    QLineEdit *box = grid->findChild<GridFilterRow *>()->editor(column);
    ASSERT_NE(box, nullptr);
    QTest::keyClicks(box, QStringLiteral("Eco"));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(arc->TAutori.RecordCount(), 1);

    TFRipeti &w = window();
    w.show();
    EXPECT_EQ(shownNames(w), (QStringList{QStringLiteral("Calvino Italo"), QStringLiteral("Eco Umberto")}));
    // A name typed in the grid is found among all authors too.
    w.Autori().Append();
    w.Autori().FieldByName(QStringLiteral("cAutore")).SetAsString(QStringLiteral("Calvino Italo"));
    EXPECT_EQ(w.Autori().FieldByName(QStringLiteral("Autore")).AsInteger(), 1);
    w.Autori().Cancel();
    QTest::mouseClick(w.bAnnulla, Qt::LeftButton);
}

TEST_F(RepeatWindowTest, LookupBoxesShowALongName)
{
    // The window is made once and shown many times: a name added later must fit too.
    TFRipeti &w = window();
    w.show();
    QTest::mouseClick(w.bAnnulla, Qt::LeftButton);
    const QString name = QStringLiteral("Edizioni Scientifiche e Letterarie Riunite");
    exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (2, '%1')").arg(name));
    arc->TEditoriAux.Refresh();
    prefs().Ripeti.Editore = 2;
    w.show();
    EXPECT_EQ(w.lkEditore->currentText(), name);
    for (DBLookupComboBox *b : {w.lkEditore, w.lkCollana, w.lkCategoria, w.lkLingua, w.lkLinguaOrig})
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(name)) << b->objectName().toStdString();
    QTest::mouseClick(w.bAnnulla, Qt::LeftButton);
}

TEST_F(RepeatWindowTest, ComesBackWhereItWasLeft)
{
    {
        TFRipeti w(*arc, main.get());
        w.show();
        w.move(140, 90);
        QTest::mouseClick(w.bOK, Qt::LeftButton);
    }
    TFRipeti again(*arc, main.get());
    again.show();
    EXPECT_EQ(again.pos(), QPoint(140, 90));
    QTest::mouseClick(again.bAnnulla, Qt::LeftButton);

    // Never shown, a window leaves the saved place alone.
    {
        TFRipeti unseen(*arc, main.get());
        unseen.bOKClick();
    }
    TFRipeti third(*arc, main.get());
    third.show();
    EXPECT_EQ(third.pos(), QPoint(140, 90));
    QTest::mouseClick(third.bAnnulla, Qt::LeftButton);
}

} // namespace
