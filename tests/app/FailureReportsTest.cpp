// Failures that once looked like success: the last commit at program end and
// "Conferma" of the preferences page.
#include "support/MainWindowFixture.h"

#include "app/PreferencesPage.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"
#include "core/IniFile.h"
#include "support/CommitBlocker.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// Adds helpers to the shared main-window fixture: holding back the program's next commit, writing
// one uncommitted publisher row, and counting that row as another connection sees it.
class FailureReportsTest : public MainWindowTest
{
protected:
    void holdNextCommit()
    {
        // The blocker stays in the fixture until releaseDesk or the fixture's end. The tests rely
        // on it to make a commit of arc->TransFB on libri.fdb fail while it is held.
        blocker = std::make_unique<CommitBlocker>(arc->TransFB, dir.file(QStringLiteral("libri.fdb")));
    }
    // Requires holdNextCommit to have run first, since blocker starts empty.
    void releaseDesk() { blocker->release(); }
    // The user's work, written but not committed yet.
    void writeUnsavedWork()
    {
        // Runs on the program's own transaction, so row 77 stays pending until that transaction
        // commits. committedPublishers counts exactly this ID.
        fb::Statement(arc->TransFB, QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (77, 'Da salvare')"))
            .execute();
    }
    // What another program sees in the file.
    int committedPublishers()
    {
        // A connection of its own, apart from the program's, so it counts only what has been
        // committed.
        fb::Connection c;
        c.attach(QString(), dir.file(QStringLiteral("libri.fdb")), {QStringLiteral("SYSDBA"), QString()});
        fb::Transaction t(c);
        fb::Statement st(t, QStringLiteral("SELECT COUNT(*) FROM EDITORI WHERE ID = 77"));
        st.open();
        // Gives -1 when no row comes back, which keeps that case apart from a real count of 0.
        const int n = st.fetch() ? st.value(0).toInt() : -1;
        st.close();
        t.commit();
        return n;
    }
    // With no messages the index is -1 and QList::value returns an empty string, so the contains
    // checks fail instead of reading past the list.
    QString lastMessage() const { return dialogs.messages().value(dialogs.messages().size() - 1); }

    std::unique_ptr<CommitBlocker> blocker;
};

TEST_F(FailureReportsTest, AFailedLastCommitKeepsTheProgramOpenWithTheWork)
{
    TFMain &w = startMain();
    w.show();
    prefs().LastBackup = clock.today();
    // The blocker goes in before the write, so the commit tried at close is the one held.
    holdNextCommit();
    writeUnsavedWork();

    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("Non sono riuscito a salvare le ultime modifiche nel database")))
        << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("Il programma resta aperto con le modifiche")));
    // A count of 0 from outside means row 77 is still only in the program's transaction.
    EXPECT_EQ(committedPublishers(), 0);

    // Once the other desk lets go, closing again saves the work and ends.
    releaseDesk();
    dialogs.clear();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('\n').toStdString();
    EXPECT_EQ(committedPublishers(), 1);
}

TEST_F(FailureReportsTest, ASecondFailedCloseEndsAndSaysTheWorkIsLost)
{
    TFMain &w = startMain();
    w.show();
    prefs().LastBackup = clock.today();
    holdNextCommit();
    writeUnsavedWork();
    EXPECT_FALSE(w.close());
    dialogs.clear();
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("Non sono riuscito a salvare le ultime modifiche nel database")));
    EXPECT_FALSE(lastMessage().contains(QStringLiteral("resta aperto")));
    // The program's objects go before the blocker is released, so nothing pending can be committed
    // afterwards. The count of 0 then shows the work was dropped, not just delayed.
    main.reset();
    arc.reset();
    releaseDesk();
    EXPECT_EQ(committedPublishers(), 0);
}

TEST_F(FailureReportsTest, ConfermaWithANonNumberChangesNothingAndSaysWhich)
{
    TFMain &w = startMain();
    PreferencesPage *p = w.Preferenze;
    const Preferences before = prefs();
    const struct
    {
        QLineEdit *edit;
        // "33o6" has a letter o among its digits. The message must quote both it and the field's
        // label.
        const char *typed, *label;
    } cases[] = {
        {p->ecfgMySQLPort, "33o6", "\"Porta\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        p->ShowPreferences();
        c.edit->clear();
        // Typed key by key, as a user would type it, rather than set with setText.
        QTest::keyClicks(c.edit, QString::fromLatin1(c.typed));
        // Fields after the bad one are typed too: none of them may be half taken.
        p->ecfgFTPFilePath->setText(QStringLiteral("nuova"));
        p->eCFGPath->setText(QStringLiteral("copertine"));
        dialogs.clear();
        QTest::mouseClick(p->bCFGConferma, Qt::LeftButton);
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_TRUE(lastMessage().contains(QString::fromLatin1(c.label))) << lastMessage().toStdString();
        EXPECT_TRUE(lastMessage().contains(QString::fromLatin1(c.typed)));
        // All four values are compared with the copy taken before, so no part of the page may have
        // been applied.
        EXPECT_EQ(prefs().DefaultLingua, before.DefaultLingua);
        EXPECT_EQ(prefs().MySQLPort, before.MySQLPort);
        EXPECT_EQ(prefs().FTPFilePath, before.FTPFilePath);
        EXPECT_EQ(prefs().CopertinePath, before.CopertinePath);
        // What the user typed stays on the page to be corrected.
        EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(p->ecfgFTPFilePath->text(), QStringLiteral("nuova"));
        // Nothing reached the settings file either.
        settingsFile().reload();
        // Conferma stores a folder with a trailing slash added, so "nuova/" is the form that must
        // be absent.
        EXPECT_NE(settingsFile().readString(QStringLiteral("Preferenze"), QStringLiteral("FTPFilePath")),
                  QStringLiteral("nuova/"));
    }
}

TEST_F(FailureReportsTest, ConfermaSaysWhenTheSettingsFileCannotBeWritten)
{
    TFMain &w = startMain();
    PreferencesPage *p = w.Preferenze;
    // The folder non-esiste is never created under dir, so the settings file cannot be written
    // there.
    const QString unwritable = dir.file(QStringLiteral("non-esiste/varnok.ini"));
    SetSettingsPath(unwritable);
    p->ShowPreferences();
    p->cbCFGLingua->setCurrentIndex(p->cbCFGLingua->findData(3));
    // findData gives -1 when no entry carries data 3, which would make the rest of the test
    // meaningless.
    ASSERT_GE(p->cbCFGLingua->currentIndex(), 0);
    QTest::mouseClick(p->bCFGConferma, Qt::LeftButton);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("Non sono riuscito a scrivere le preferenze nel file")))
        << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().contains(unwritable));
    // The values hold for this run all the same.
    EXPECT_EQ(prefs().DefaultLingua, 3);
}

} // namespace
