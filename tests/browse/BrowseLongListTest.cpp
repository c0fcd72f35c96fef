// A catalogue whose browse statement takes a while: the window keeps
// working while it runs, shows the busy cursor, says that the list is being
// read instead of counting 0, keeps the old rows greyed, and a second status
// change made meanwhile replaces the first.
#include "support/MainWindowFixture.h"

#include "browse/BrowsePage.h"
#include "catalogue/fb/FbStatement.h"
#include "widgets/DBGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <algorithm>

class BrowseLongListTest : public MainWindowTest
{
protected:
    static constexpr int kItems = 4000;
    // Items in states 0..6 by number, over twenty publishers.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        startArc();
        exec(QStringLiteral("DELETE FROM LIBRI"));
        for (int p = 1; p <= 20; ++p)
            exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (%1, 'Editore %1')").arg(p));
        fb::Statement item(arc->TransFB, QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, EDITORE, NUMCOLL, "
                                                        "MODIFICATO) VALUES (?, ?, 0, ?, ?, ?, 0)"));
        for (int id = 1; id <= kItems; ++id) {
            item.setParamAt(0, id);
            item.setParamAt(1, QStringLiteral("Titolo %1").arg(id * 37 % 1000));
            item.setParamAt(2, id % 7);
            item.setParamAt(3, id % 20 + 1);
            item.setParamAt(4, QString::number(id % 50));
            item.execute();
        }
        arc->TransFB.commitRetaining();
        startMain();
        main->show();
    }
    static QList<int> inState(int state)
    {
        QList<int> ids;
        for (int id = 1; id <= kItems; ++id)
            if (id % 7 == state)
                ids << id;
        return ids;
    }
};

TEST_F(BrowseLongListTest, TheWindowWorksWhileTheListIsReadAndTheLastStatusWins)
{
    // Every statement counts as long here, however quick the machine.
    arc->Varnok.SetLongRunDelay(0);
    QComboBox *status = main->Browse->cbFiltroStato;
    ASSERT_EQ(status->currentIndex(), 1);

    bool fired = false, listOpening = false;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    QString counter;
    bool oldRowsGreyed = false;
    auto *oldRows = main->Browse->GLibri->findChild<QLabel *>(QStringLiteral("lbRigheLette"));
    ASSERT_NE(oldRows, nullptr);
    QTimer::singleShot(0, main.get(), [&] {
        fired = true;
        listOpening = arc->Varnok.Opening();
        if (const QCursor *c = QApplication::overrideCursor())
            cursor = c->shape();
        counter = main->Browse->stNumero->text();
        oldRowsGreyed = oldRows->isVisible() && !oldRows->pixmap().isNull();
        main->repaint();
        QTest::keyClick(status, Qt::Key_Down); // "Venduto", while "Prenotato" is still read
    });
    QTest::keyClick(status, Qt::Key_Down); // "Prenotato"

    EXPECT_TRUE(fired);
    EXPECT_TRUE(listOpening);
    EXPECT_EQ(cursor, Qt::WaitCursor);
    EXPECT_EQ(counter, QStringLiteral("Ricerca in corso..."));
    EXPECT_TRUE(oldRowsGreyed);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(oldRows->isVisible());
    EXPECT_EQ(status->currentIndex(), 3);
    QList<int> ids = browseIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, inState(2));
    EXPECT_EQ(main->Browse->stNumero->text(), QString::number(inState(2).size()));
}
