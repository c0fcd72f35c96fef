// Enter in the filter row of every grid of the main window that shows one:
// the list re-opens from inside the box's own key handling, and the box must
// outlive it and take the next key.
#include "support/MainWindowFixture.h"

#include "catalogue/data/DataSet.h"
#include "catalogue/data/Field.h"
#include "widgets/DBGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

namespace {

// The page of the main window's tabs that holds WIDGET.
QWidget *tabPageOf(QTabWidget *tabs, QWidget *widget)
{
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(widget))
            return tabs->widget(i);
    return nullptr;
}

// The visible filter box over the first text column of GRID.
QLineEdit *textColumnBox(DBGrid &grid)
{
    for (int p = 0; p < grid.ColumnCount(); ++p) {
        const Field *f = grid.ColumnField(p);
        if (!f || f->DataType() != FieldType::String)
            continue;
        const int logical = grid.horizontalHeader()->logicalIndex(p);
        auto *box = grid.findChild<QLineEdit *>(QStringLiteral("filter%1").arg(logical));
        if (box && box->isVisible())
            return box;
    }
    return nullptr;
}

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST_F(MainWindowTest, EnterInEveryFilterRowKeepsItsBox)
{
    writePreferences({QStringLiteral("Commercio=1")});
    startArc();
    exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME) VALUES (1, 'Alda Merini')"));
    exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (1, 'Adelphi')"));
    exec(QStringLiteral("INSERT INTO COLLANE (ID, NOME) VALUES (1, 'Biblioteca')"));
    exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, EDITORE) VALUES (1, 'Alfa', 0, 0, 1)"));
    TFMain &w = startMain();
    w.resize(1200, 800);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    int grids = 0;
    for (DBGrid *grid : w.findChildren<DBGrid *>()) {
        if (!grid->ShowFilterRow())
            continue;
        SCOPED_TRACE(grid->objectName().toStdString());
        if (QWidget *page = tabPageOf(w.PageControl1, grid))
            w.PageControl1->setCurrentWidget(page);
        settle();
        if (!grid->isVisible() || !grid->GetDataSet() || !grid->GetDataSet()->Active())
            continue;
        ++grids;
        QPointer<QLineEdit> box = textColumnBox(*grid);
        ASSERT_FALSE(box.isNull());
        const int boxes = grid->findChildren<QLineEdit *>(QRegularExpression(QStringLiteral("^filter"))).size();
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("a"));
        QTest::keyClick(box, Qt::Key_Return);
        settle();
        ASSERT_FALSE(box.isNull());
        EXPECT_EQ(box->text(), QStringLiteral("a"));
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Return);
        settle();
        ASSERT_FALSE(box.isNull());
        EXPECT_EQ(grid->findChildren<QLineEdit *>(QRegularExpression(QStringLiteral("^filter"))).size(), boxes);
    }
    // The browse list, the author, publisher and series pages, the discounts.
    EXPECT_GE(grids, 5);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QLatin1Char('\n')).toStdString();
}
