// The "Extra" menu's bulk commands and "Correggi copertine", driven through
// the menu and the preferences page, checked through a second connection.
#include "support/MainWindowFixture.h"

#include "app/PreferencesPage.h"
#include "browse/BrowsePage.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"
#include "widgets/DBGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Credentials used by the test's own connections, with an empty password, to open the catalogue
// file directly.
const fb::Credentials kEmbedded{QStringLiteral("SYSDBA"), QString()};

} // namespace

class BulkCommandsTest : public MainWindowTest
{
protected:
    // Items 1..N, item n titled "Tn" in state STATE, NOVITA 'S', cover "C:/cop/n.jpg".
    void start(int items, int state, bool commerce = true, bool debug = false)
    {
        // Preferences are written before anything starts, so the main window reads the commerce
        // and debug settings when it is created.
        writePreferences(
            {QStringLiteral("Commercio=%1").arg(commerce ? 1 : 0), QStringLiteral("Debug=%1").arg(debug ? 1 : 0)});
        startArc();
        // The items are replaced before startMain, so the browse grid loads only these rows.
        exec(QStringLiteral("DELETE FROM LIBRI"));
        for (int i = 1; i <= items; ++i)
            exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, NOVITA, COPERTINA, MODIFICATO) "
                                "VALUES (%1, 'T%1', 0, %2, 'S', 'C:/cop/%1.jpg', 0)")
                     .arg(i)
                     .arg(state));
        startMain();
    }
    // What another program sees in the catalogue file.
    QVariantList column(const QString &sql)
    {
        // A separate connection with its own committed transaction shows only data the program has
        // committed, not its uncommitted state.
        fb::Connection other;
        other.attach(QString(), dir.file(QStringLiteral("libri.fdb")), kEmbedded);
        fb::Transaction tr(other);
        tr.start();
        fb::Statement st(tr, sql);
        st.open();
        QVariantList values;
        while (st.fetch())
            values << st.value(0);
        tr.commit();
        return values;
    }
    // Menu entries are looked up by object name, not by caption, inside the Extra menu.
    QAction *entry(const char *name) { return main->pmExtra->findChild<QAction *>(QString::fromLatin1(name)); }
    void filterTitle(const QString &text)
    {
        DBGrid *g = main->Browse->GLibri;
        // This sets the TITOLO column filter. A status filter alone does not count as a filter for
        // the bulk commands.
        g->SetFilterText(g->FindColumn(QStringLiteral("TITOLO")), text);
        g->ApplyFilter();
    }
    void status(int index) { main->Browse->cbFiltroStato->setCurrentIndex(index); }
};

TEST_F(BulkCommandsTest, MenuEntriesInOrderFollowCommerceMode)
{
    for (bool commerce : {true, false}) {
        SCOPED_TRACE(commerce);
        // The commerce setting is read at start, so each mode needs a fresh main window. The
        // resets at the end of the loop allow start to run again.
        start(1, 0, commerce);
        QStringList visible;
        for (QAction *a : main->pmExtra->actions())
            if (a->isVisible() && !a->isSeparator())
                visible << a->text();
        // Without commerce, only the delete, import, auto-advance and read-code entries stay
        // visible, in the same order.
        const QStringList expected = commerce ? QStringList{QStringLiteral("1 - Pulisci \"Novità\""),
                                                            QStringLiteral("2 - Cancella libri"),
                                                            QStringLiteral("3 - Statistiche vendite"),
                                                            QStringLiteral("5 - Metti in vendita i nascosti"),
                                                            QStringLiteral("6 - Importa da testo (CSV)..."),
                                                            QStringLiteral("7 - Importa da altro Varnok..."),
                                                            QStringLiteral("8 - Metti i prenotati come venduti"),
                                                            QStringLiteral("Avanzamento automatico dopo conferma"),
                                                             QStringLiteral("Leggi codice...")}
                                              : QStringList{QStringLiteral("2 - Cancella libri"),
                                                            QStringLiteral("6 - Importa da testo (CSV)..."),
                                                            QStringLiteral("7 - Importa da altro Varnok..."),
                                                            QStringLiteral("Avanzamento automatico dopo conferma"),
                                                             QStringLiteral("Leggi codice...")};
        EXPECT_EQ(visible, expected);
        EXPECT_EQ(main->Browse->sbExtra->toolTip(), QStringLiteral("Comandi extra!"));
        main.reset();
        arc.reset();
    }
}

TEST_F(BulkCommandsTest, WithoutAColumnFilterNothingIsClearedOrDeleted)
{
    start(3, 0);
    // Index 1 of the status combo is chosen only to show that a status filter alone still triggers
    // the warnings.
    status(1); // the status filter alone does not count
    entry("N1PulisciNovita")->trigger();
    entry("N2Cancellalibri1")->trigger();
    EXPECT_EQ(dialogs.messages(), (QStringList{QStringLiteral("Attenzione:|Non pulire troppo. Usa il filtro!"),
                                               QStringLiteral("Attenzione:|Non cancellare troppo. Usa il filtro!")}));
    // All three items still have NOVITA 'S', so neither command changed anything.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM LIBRI WHERE NOVITA = 'S'")).value(0).toInt(), 3);
}

TEST_F(BulkCommandsTest, DeleteAsksOnceUpToTenRowsAndTwiceAbove)
{
    struct Case
    {
        int rows;
        int questions;
    };
    // Ten rows is the largest count asked once, and eleven rows needs a second confirmation.
    for (Case c : {Case{10, 1}, Case{11, 2}}) {
        SCOPED_TRACE(c.rows);
        // Two extra items stay outside the filter. For example, with 11 rows items 12 and 13 must
        // survive.
        start(c.rows + 2, 0);
        exec(QStringLiteral("UPDATE LIBRI SET TITOLO = 'X' || TITOLO WHERE ID <= %1").arg(c.rows));
        // The grid is refreshed because the titles were changed behind the program's back.
        main->Browse->GLibri->GetDataSet()->Refresh();
        filterTitle(QStringLiteral("X*"));
        ASSERT_EQ(browseIds().size(), c.rows);
        dialogs.clear();
        for (int i = 0; i < c.questions; ++i)
            dialogs.queueButton(UserDialogs::Yes);
        entry("N2Cancellalibri1")->trigger();
        EXPECT_EQ(dialogs.shown().size(), c.questions);
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(column(QStringLiteral("SELECT ID FROM LIBRI ORDER BY ID")), (QVariantList{c.rows + 1, c.rows + 2}));
        EXPECT_TRUE(browseIds().isEmpty());
        main.reset();
        arc.reset();
    }
}

TEST_F(BulkCommandsTest, ClearNovitaChangesOnlyTheFilteredItemsAndCommits)
{
    start(4, 0);
    // With titles T1 to T4, "T2" matches item 2 alone.
    filterTitle(QStringLiteral("T2"));
    dialogs.queueButton(UserDialogs::Yes);
    entry("N1PulisciNovita")->trigger();
    // Only item 2 has NOVITA cleared to NULL, and the check runs through another connection, so
    // the change was committed.
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM LIBRI WHERE NOVITA IS NULL")), QVariantList{2});
}

TEST_F(BulkCommandsTest, AnErrorInTheMiddleLeavesNoItemChanged)
{
    start(4, 0);
    // Item 3 cannot be saved: another program holds it.
    fb::Connection other;
    other.attach(QString(), dir.file(QStringLiteral("libri.fdb")), kEmbedded);
    fb::Transaction lock(other);
    lock.start();
    // The uncommitted update holds item 3's row until lock.rollback(), so the program cannot write
    // that item.
    fb::Statement(lock, QStringLiteral("UPDATE LIBRI SET POSIZIONE = 'x' WHERE ID = 3")).execute();

    filterTitle(QStringLiteral("T*"));
    dialogs.queueButton(UserDialogs::Yes);
    entry("N1PulisciNovita")->trigger();
    lock.rollback();
    // The lock is reported in plain words, then the command says it stopped.
    EXPECT_EQ(dialogs.messages().mid(1),
              (QStringList{QStringLiteral("Attenzione:|Il libro è in modifica su un altro computer. Riprova fra poco."),
                           QStringLiteral("Attenzione:|Comando interrotto, nessun libro è stato modificato.")}));
    // No item has NOVITA NULL, so items 1 and 2, which come before the locked one, were not kept
    // either.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM LIBRI WHERE NOVITA IS NULL")).value(0).toInt(), 0);
    // The program goes on working: the command runs to the end once the item is free.
    dialogs.clear();
    dialogs.queueButton(UserDialogs::Yes);
    entry("N1PulisciNovita")->trigger();
    // Once the lock is rolled back, all four items are cleared.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM LIBRI WHERE NOVITA IS NULL")).value(0).toInt(), 4);
}

TEST_F(BulkCommandsTest, HiddenForSaleNeedsTheHiddenView)
{
    // Three items in state 5 start out with the status combo at index 0.
    start(3, 5);
    status(0);
    entry("N5Mettiinvenditainascosti")->trigger();
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Attenzione:|Per usare questa funzione prima devi mostrare i libri "
                                         "nascosti.\nUsa il filtro!")});
    // After the warning, all three items remain in state 5.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM LIBRI WHERE STATO = 5")).value(0).toInt(), 3);

    // Index 6 of the status combo is the view this command requires.
    status(6);
    dialogs.clear();
    dialogs.queueButton(UserDialogs::Yes);
    entry("N5Mettiinvenditainascosti")->trigger();
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM LIBRI WHERE STATO = 0")).value(0).toInt(), 3);
    // After the command, the filter moves to index 1, where the three items are still listed.
    EXPECT_EQ(main->Browse->cbFiltroStato->currentIndex(), 1);
    EXPECT_EQ(browseIds().size(), 3);
}

TEST_F(BulkCommandsTest, ReservedBecomeSoldToday)
{
    start(2, 1);
    // Item 9, in state 0, must be left out of the change and out of the final list.
    exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO) VALUES (9, 'Altro', 0, 0, 0)"));
    status(2);
    dialogs.queueButton(UserDialogs::Yes);
    entry("N8Mettiiprenotaticomevenduti1")->trigger();
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM LIBRI WHERE STATO = 2 AND VENDIDATA = '2031-03-03' ORDER BY ID")),
              (QVariantList{1, 2}));
    // The status filter moves to index 3, which lists exactly items 1 and 2.
    EXPECT_EQ(main->Browse->cbFiltroStato->currentIndex(), 3);
    EXPECT_EQ(browseIds(), (QList<int>{1, 2}));
}

TEST_F(BulkCommandsTest, AFailedStatusCommandLeavesTheStatusFilterAlone)
{
    const struct
    {
        int state, view;
        const char *entry;
    } cases[] = {{5, 6, "N5Mettiinvenditainascosti"}, {1, 2, "N8Mettiiprenotaticomevenduti1"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        start(3, c.state);
        status(c.view);
        fb::Connection other;
        other.attach(QString(), dir.file(QStringLiteral("libri.fdb")), kEmbedded);
        fb::Transaction lock(other);
        lock.start();
        // Locking item 2, in the middle of the three, makes the command fail after item 1 has been
        // processed.
        fb::Statement(lock, QStringLiteral("UPDATE LIBRI SET POSIZIONE = 'x' WHERE ID = 2")).execute();
        dialogs.clear();
        dialogs.queueButton(UserDialogs::Yes);
        entry(c.entry)->trigger();
        lock.rollback();
        EXPECT_EQ(dialogs.messages().last(),
                  QStringLiteral("Attenzione:|Comando interrotto, nessun libro è stato modificato."));
        // On failure the combo stays where it was and the grid still lists all three items.
        EXPECT_EQ(main->Browse->cbFiltroStato->currentIndex(), c.view);
        EXPECT_EQ(browseIds(), (QList<int>{1, 2, 3}));
        EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM LIBRI WHERE STATO = %1").arg(c.state)).value(0).toInt(),
                  3);
        main.reset();
        arc.reset();
    }
}

TEST_F(BulkCommandsTest, CorrectCoversRemovesThePrefixWithoutMarkingItems)
{
    // The last argument turns on Debug, which the cover tool needs to be visible.
    start(2, 0, true, true);
    // Item 3's cover lies outside the prefix, so it must keep its full path.
    exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, COPERTINA, MODIFICATO) "
                        "VALUES (3, 'Altrove', 0, 0, 'D:/altro/3.jpg', 0)"));
    PreferencesPage *p = main->Preferenze;
    ASSERT_FALSE(p->bUtilCopertine->isHidden());
    p->eUtilCopertine->setText(QStringLiteral("C:/cop/"));
    QTest::mouseClick(p->bUtilCopertine, Qt::LeftButton);
    EXPECT_EQ(column(QStringLiteral("SELECT COPERTINA FROM LIBRI ORDER BY ID")),
              (QVariantList{QStringLiteral("1.jpg"), QStringLiteral("2.jpg"), QStringLiteral("D:/altro/3.jpg")}));
    // The stripped paths are saved without setting MODIFICATO on any item.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM LIBRI WHERE MODIFICATO = 1")).value(0).toInt(), 0);
}

TEST_F(BulkCommandsTest, CorrectCoversHiddenWithoutDebug)
{
    start(1, 0, true, false);
    // With Debug off, both the cover button and its path field are hidden.
    EXPECT_TRUE(main->Preferenze->bUtilCopertine->isHidden());
    EXPECT_TRUE(main->Preferenze->eUtilCopertine->isHidden());
}
