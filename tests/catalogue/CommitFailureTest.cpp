// A commit that fails before another catalogue is opened: the user is told,
// and the open catalogue stays with the work not yet saved.
#include "catalogue/DatabaseCommands.h"
#include "support/ArcFixture.h"
#include "support/CommitBlocker.h"

namespace {

using CommitFailureTest = ArcFixture;

int committedPublishers(const QString &catalogue)
{
    fb::Connection c;
    c.attach(QString(), catalogue, {QStringLiteral("SYSDBA"), QString()});
    fb::Transaction t(c);
    fb::Statement st(t, QStringLiteral("SELECT COUNT(*) FROM EDITORI WHERE ID = 77"));
    st.open();
    const int n = st.fetch() ? st.value(0).toInt() : -1;
    st.close();
    t.commit();
    return n;
}

TEST_F(CommitFailureTest, OpeningAnotherCatalogueAfterAFailedCommitKeepsTheOpenOneAndTheWork)
{
    TArc &a = open();
    const QString file = dir.file(QStringLiteral("libri.fdb"));
    dir.freshCatalogue(QStringLiteral("libri2.fdb"));
    CommitBlocker blocker(a.TransFB, file);
    // The user's work, written but not saved yet.
    fb::Statement(a.TransFB, QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (77, 'Da salvare')")).execute();

    DatabaseCommands commands(a);
    EXPECT_FALSE(commands.OpenDatabase(QStringLiteral(":libri2.fdb")));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].startsWith(
        QStringLiteral("Errore:|Non sono riuscito a salvare le modifiche nel database aperto, che resta aperto:")))
        << dialogs.messages()[0].toStdString();
    EXPECT_TRUE(a.Connected());
    EXPECT_EQ(a.UCFireBird.path(), file);
    EXPECT_EQ(prefs().CurrentDatabase, QString());
    EXPECT_EQ(prefs().RequestedDatabase, QString());
    EXPECT_EQ(committedPublishers(file), 0);

    // Once the other desk lets go the work is saved, and the other catalogue opens.
    blocker.release();
    dialogs.clear();
    EXPECT_TRUE(commands.OpenDatabase(QStringLiteral(":libri2.fdb")));
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('\n').toStdString();
    EXPECT_EQ(prefs().CurrentDatabase, QStringLiteral(":libri2.fdb"));
    EXPECT_EQ(a.UCFireBird.path(), dir.file(QStringLiteral("libri2.fdb")));
    EXPECT_EQ(committedPublishers(file), 1);
}

} // namespace
