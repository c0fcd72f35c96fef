// Items are saved whole or not at all, also with a second program on the
// same catalogue; what is durable is read back through another connection.
#include "catalogue/DatabaseCommands.h"
#include "catalogue/data/DataError.h"
#include "catalogue/fb/FbEnvironment.h"
#include "core/ScopedValue.h"
#include "support/ArcFixture.h"
#include "support/ChildTest.h"


#include <QCoreApplication>

#include <csignal>

namespace {

class ItemSafetyTest : public ArcFixture
{
protected:
    // A second program's view: what is committed in the file.
    QVariant committed(const QString &sql)
    {
        fb::Connection reader;
        attachOther(reader);
        fb::Transaction tr(reader);
        fb::Statement st(tr, sql);
        st.open();
        const QVariant v = st.fetch() ? st.value(0) : QVariant();
        st.close();
        tr.rollback();
        reader.detach();
        return v;
    }
    // The data module on a catalogue with items 1..N, the list on the first.
    TArc &openWithItems(int n)
    {
        TArc &a = open();
        addItems(n);
        a.ReopenBrowse();
        return a;
    }
    void attachOther(fb::Connection &conn)
    {
        conn.attach(QString(), dir.file(QStringLiteral("libri.fdb")), {QStringLiteral("SYSDBA"), QString()});
    }
    // The editor's "+": the insert, then the placeholder stored at once.
    void beginNewItem(TArc &a)
    {
        a.TransFB.ensureStarted();
        a.TLibri.Append();
        // The mark holds until the function returns, so it also covers the Edit and the Clear that
        // follow.
        ScopedMark suspend(a.SuspendAfterPost, true);
        a.TLibri.FieldByName("TITOLO").SetAsString("_");
        a.TLibri.Post();
        a.TLibri.Edit();
        a.TLibri.FieldByName("TITOLO").Clear();
    }
};

TEST_F(ItemSafetyTest, CancelAfterAFailedPlaceholderKeepsTheItemTheUserWasOn)
{
    TArc &a = open();
    addItems(2);
    exec("INSERT INTO AUTORI (ID, NOME) VALUES (7, 'Calvino Italo')");
    exec("INSERT INTO AUTORILIBRI (LIBRO, AUTORE, TIPO) VALUES (1, 7, 0)");
    a.ReopenBrowse();
    a.Varnok.Locate("ID", 1);
    // With no such language, the placeholder Post throws, which is the failure this test needs.
    prefs().DefaultLingua = 99; // names no language: the placeholder cannot be stored
    a.TransFB.ensureStarted();
    a.TLibri.Append();
    a.TLibri.FieldByName("TITOLO").SetAsString("_");
    {
        ScopedMark suspend(a.SuspendAfterPost, true);
        EXPECT_ANY_THROW(a.TLibri.Post());
    }
    // The order matters: the transaction is rolled back first, then the record is cancelled, as
    // the navigator's cancel does.
    a.TransFB.rollbackRetaining(); // the navigator's cancel
    a.TLibri.Cancel();
    EXPECT_FALSE(a.NewItemPending);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM LIBRI").toInt(), 2);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM AUTORILIBRI WHERE LIBRO = 1").toInt(), 1);
    // The record goes back to item 1, which Varnok was located on before the Append.
    EXPECT_EQ(a.TLibri.FieldByName("ID").AsInteger(), 1);
}

TEST_F(ItemSafetyTest, TwoProgramsInsertingAtOnceGetDifferentNumbers)
{
    TArc &a = openWithItems(2);
    // The other program stores item 3 while this one is about to take it.
    fb::Connection other;
    attachOther(other);
    fb::Transaction otherTr(other);
    a.TransFB.ensureStarted();
    a.TLibri.Append();
    // With items 1 and 2 present, the new item is offered the number 3.
    ASSERT_EQ(a.TLibri.FieldByName("ID").AsInteger(), 3);
    // The other program's insert stays uncommitted, so it still holds number 3 while this program
    // posts its placeholder.
    fb::Statement(otherTr, "INSERT INTO LIBRI (ID, TITOLO, TIPO) VALUES (3, 'Altro', 0)").execute();
    {
        ScopedMark suspend(a.SuspendAfterPost, true);
        a.TLibri.FieldByName("TITOLO").SetAsString("_");
        a.TLibri.Post(); // the other program's row is not committed yet
    }
    otherTr.commit();
    other.detach();
    a.TLibri.Edit();
    a.TLibri.FieldByName("TITOLO").SetAsString("Mio");
    a.TLibri.Post();
    // The saved item ends up as number 4, and the other program keeps its 3 with its own title.
    EXPECT_EQ(a.TLibri.FieldByName("ID").AsInteger(), 4);
    EXPECT_EQ(committed("SELECT TITOLO FROM LIBRI WHERE ID = 3").toString(), QStringLiteral("Altro"));
    EXPECT_EQ(committed("SELECT TITOLO FROM LIBRI WHERE ID = 4").toString(), QStringLiteral("Mio"));
}

TEST_F(ItemSafetyTest, RowsOfAPendingItemBecomeDurableOnlyWithTheItem)
{
    TArc &a = open();
    addItems(1);
    exec("INSERT INTO AUTORI (ID, NOME) VALUES (7, 'Calvino Italo')");
    a.ReopenBrowse();
    prefs().AutoEdit = true;
    a.ApplyLinkEditability();

    const auto addAuthor = [&] {
        a.TAutoriLibri.Append();
        a.TAutoriLibri.FieldByName("AUTORE").SetAsInteger(7);
        a.TAutoriLibri.FieldByName("TIPO").SetAsInteger(0);
        a.TAutoriLibri.Post();
    };
    beginNewItem(a);
    addAuthor();
    // LIBRI still has 1 row and AUTORILIBRI 0, so neither the placeholder nor its author row is
    // committed yet.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM LIBRI").toInt(), 1);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM AUTORILIBRI").toInt(), 0);
    // After the cancel, nothing new is committed: the pending item and its author row are dropped
    // together.
    a.TransFB.rollbackRetaining();
    a.TLibri.Cancel();
    EXPECT_EQ(committed("SELECT COUNT(*) FROM LIBRI").toInt(), 1);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM AUTORILIBRI").toInt(), 0);

    // The second round gives the item a title and posts it, so the item, number 2, and its author
    // row become committed together.
    beginNewItem(a);
    addAuthor();
    a.TLibri.FieldByName("TITOLO").SetAsString("Le città invisibili");
    a.TLibri.Post();
    EXPECT_FALSE(a.NewItemPending);
    EXPECT_EQ(committed("SELECT TITOLO FROM LIBRI WHERE ID = 2").toString(), QStringLiteral("Le città invisibili"));
    EXPECT_EQ(committed("SELECT COUNT(*) FROM AUTORILIBRI WHERE LIBRO = 2").toInt(), 1);
}

// Run only as the child of NewItemIsLostWholeWhenTheProgramDies.
TEST(ItemSafetyChild, DISABLED_NewItemWithAnAuthorThenDie)
{
    const QString folder = qEnvironmentVariable("VARNOK_CHILD_FOLDER");
    ASSERT_FALSE(folder.isEmpty());
    // Dying, the engine leaves its lock table behind: in a folder no other test shares.
    fb::Environment::prepare(folder + QStringLiteral("/firebird"));
    AppPaths::setProgramFolder(folder);
    SetSettingsPath(folder + QStringLiteral("/varnok.ini"));
    ResetPreferences();
    ScriptedDialogs dialogs;
    setUserDialogs(&dialogs);
    TArc a;
    a.Create();
    a.OpenCatalogue(true, false);
    prefs().AutoEdit = true;
    a.ApplyLinkEditability();
    a.TransFB.ensureStarted();
    a.TLibri.Append();
    {
        ScopedMark suspend(a.SuspendAfterPost, true);
        a.TLibri.FieldByName("TITOLO").SetAsString("_");
        a.TLibri.Post();
        a.TLibri.Edit();
    }
    a.TLibri.FieldByName("TITOLO").SetAsString("Il barone rampante");
    a.TAutoriLibri.Append();
    a.TAutoriLibri.FieldByName("AUTORE").SetAsInteger(7);
    a.TAutoriLibri.FieldByName("TIPO").SetAsInteger(0);
    a.TAutoriLibri.Post();
    // SIGKILL ends the process at once, with no destructors, rollback or detach, while the new
    // item and its author row are still pending.
    std::raise(SIGKILL);
}

TEST_F(ItemSafetyTest, NewItemIsLostWholeWhenTheProgramDies)
{
    open();
    addItems(1);
    exec("INSERT INTO AUTORI (ID, NOME) VALUES (7, 'Calvino Italo')");
    // The data module is closed before the child starts, so the child opens the catalogue on its
    // own.
    arc.reset();

    const testchild::Result child = testchild::run(QStringLiteral("ItemSafetyChild.DISABLED_NewItemWithAnAuthorThenDie"),
                                                   {{QStringLiteral("VARNOK_CHILD_FOLDER"), dir.path()}});
    ASSERT_TRUE(child.finished);
    ASSERT_EQ(child.status, QProcess::CrashExit) << child.output.toStdString();

    // Only the item written before the child ran is committed; none of the child's rows survived.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM LIBRI").toInt(), 1);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM AUTORILIBRI").toInt(), 0);
}

TEST_F(ItemSafetyTest, SettlingBeforeCloseDropsAPendingItemAndAsksForAChangedOne)
{
    TArc &a = openWithItems(2);
    beginNewItem(a);
    a.TLibri.FieldByName("TITOLO").SetAsString("Mai confermato");
    // A new item that was never confirmed is dropped without a question, so the count stays at 2.
    EXPECT_TRUE(a.SettleItemEdit());
    EXPECT_FALSE(a.NewItemPending);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM LIBRI").toInt(), 2);

    const struct
    {
        UserDialogs::Button answer;
        const char *typed, *expected;
    } cases[] = {{UserDialogs::Yes, "Salvato", "Salvato"}, {UserDialogs::No, "Scartato", "Salvato"}};
    for (const auto &c : cases) {
        a.Varnok.Locate("ID", 1);
        a.TLibri.Edit();
        a.TLibri.FieldByName("TITOLO").SetAsString(QString::fromLatin1(c.typed));
        dialogs.clear();
        dialogs.queueButton(c.answer);
        EXPECT_TRUE(a.SettleItemEdit());
        EXPECT_EQ(dialogs.messages(), QStringList{"Attenzione:|Salvare le modifiche al libro corrente?"});
        EXPECT_EQ(a.TLibri.State(), DataSetState::Browse);
        EXPECT_EQ(committed("SELECT TITOLO FROM LIBRI WHERE ID = 1").toString(), QString::fromLatin1(c.expected));
    }
}

TEST_F(ItemSafetyTest, OpeningAnotherCatalogueDropsAPendingNewItem)
{
    TArc &a = openWithItems(1);
    dir.freshCatalogue(QStringLiteral("libri2.fdb"));
    beginNewItem(a);
    a.TLibri.FieldByName("TITOLO").SetAsString("Mai confermato");
    DatabaseCommands cmd(a);
    EXPECT_TRUE(cmd.OpenDatabase(QStringLiteral(":libri2.fdb")));
    EXPECT_TRUE(a.Connected());
    EXPECT_FALSE(a.NewItemPending);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM LIBRI").toInt(), 1);
}

TEST_F(ItemSafetyTest, MovingTheListSavesTheEditedItemFirst)
{
    TArc &a = openWithItems(3);
    a.Varnok.Locate("ID", 1);
    a.TLibri.Edit();
    a.TLibri.FieldByName("TITOLO").SetAsString("Cambiato");
    // Moving the list saves the edited item before the list moves, so both the list and the item
    // follow to item 2.
    a.Varnok.SetRecNo(2); // a click on another row of the grid
    EXPECT_EQ(a.TLibri.State(), DataSetState::Browse);
    EXPECT_EQ(a.Varnok.FieldByName("ID").AsInteger(), 2);
    EXPECT_EQ(a.TLibri.FieldByName("ID").AsInteger(), 2);
    EXPECT_EQ(committed("SELECT TITOLO FROM LIBRI WHERE ID = 1").toString(), QStringLiteral("Cambiato"));

    // An edit that cannot be saved keeps both on the edited item.
    a.TLibri.Edit();
    // An empty title cannot be saved: the move is refused, one dialog is shown, and the Cancel is
    // needed before the next step.
    a.TLibri.FieldByName("TITOLO").Clear();
    a.Varnok.SetRecNo(3);
    EXPECT_EQ(a.TLibri.State(), DataSetState::Edit);
    EXPECT_EQ(a.Varnok.FieldByName("ID").AsInteger(), 2);
    EXPECT_EQ(a.TLibri.FieldByName("ID").AsInteger(), 2);
    EXPECT_EQ(dialogs.shown().size(), 1);
    a.TLibri.Cancel();

    // An unchanged edit is simply left.
    a.TLibri.Edit();
    a.Varnok.SetRecNo(3);
    EXPECT_EQ(a.TLibri.State(), DataSetState::Browse);
    EXPECT_EQ(a.TLibri.FieldByName("ID").AsInteger(), 3);
}

TEST_F(ItemSafetyTest, ItemHeldByAnotherProgramIsReportedInPlainWordsAndStaysEdited)
{
    TArc &a = openWithItems(1);
    fb::Connection other;
    attachOther(other);
    fb::Transaction otherTr(other);
    // The uncommitted update in the other transaction holds row 1 until that transaction is rolled
    // back.
    fb::Statement(otherTr, "UPDATE LIBRI SET TITOLO = 'Altrove' WHERE ID = 1").execute();

    a.TLibri.Edit();
    a.TLibri.FieldByName("TITOLO").SetAsString("Qui");
    // The Post throws EAbort and the edit stays open with the user's text, so it can be posted
    // again once the row is free.
    EXPECT_THROW(a.TLibri.Post(), EAbort);
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Attenzione:|Il libro è in modifica su un altro computer. Riprova fra poco."});
    EXPECT_EQ(a.TLibri.State(), DataSetState::Edit);
    EXPECT_EQ(a.TLibri.FieldByName("TITOLO").AsString(), QStringLiteral("Qui"));

    otherTr.rollback();
    other.detach();
    a.TLibri.Post();
    EXPECT_EQ(committed("SELECT TITOLO FROM LIBRI WHERE ID = 1").toString(), QStringLiteral("Qui"));
}

TEST_F(ItemSafetyTest, SavingAnItemDeletedOnAnotherComputerKeepsTheTextAndOffersANewItem)
{
    TArc &a = openWithItems(2);
    ASSERT_EQ(a.TLibri.FieldByName("ID").AsInteger(), 1);
    a.TLibri.Edit();
    a.TLibri.FieldByName("TITOLO").SetAsString("Il mio testo");
    a.TLibri.FieldByName("POSIZIONE").SetAsString("Scaffale 3");
    {
        fb::Connection other;
        attachOther(other);
        fb::Transaction tr(other);
        // The delete is committed before the Post, so the row that is being edited no longer
        // exists.
        fb::Statement(tr, "DELETE FROM LIBRI WHERE ID = 1").execute();
        tr.commit();
        other.detach();
    }
    const QString told = QStringLiteral("Attenzione:|Il libro 1 è stato cancellato su un altro computer: le modifiche "
                                        "non sono state salvate.\nVuoi salvarlo come nuovo libro?");
    // No: nothing is stored, the edit stays open with the user's text.
    dialogs.queueButton(UserDialogs::No);
    EXPECT_THROW(a.TLibri.Post(), EAbort);
    EXPECT_EQ(dialogs.messages(), QStringList{told});
    EXPECT_EQ(a.TLibri.State(), DataSetState::Edit);
    EXPECT_EQ(a.TLibri.FieldByName("TITOLO").AsString(), QStringLiteral("Il mio testo"));

    // Yes: the values become a new item with a number of its own.
    dialogs.queueButton(UserDialogs::Yes);
    // Even after "Yes", the Post still throws EAbort. The new item, number 3, is expected only
    // once pending events have run. The dialog log is not cleared between the two Posts, so it
    // holds both questions.
    EXPECT_THROW(a.TLibri.Post(), EAbort);
    QCoreApplication::processEvents();
    EXPECT_EQ(committed("SELECT ID FROM LIBRI WHERE TITOLO = 'Il mio testo' AND POSIZIONE = 'Scaffale 3'").toInt(), 3);
    EXPECT_EQ(a.TLibri.State(), DataSetState::Browse);
    EXPECT_EQ(a.TLibri.FieldByName("ID").AsInteger(), 3);
    EXPECT_EQ(dialogs.messages().size(), 2);
}

} // namespace
