// The database file commands of the preferences page and the weekly backup offer.
#include "support/MainWindowFixture.h"

#include "app/PreferencesPage.h"
#include "catalogue/DatabaseCommands.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"
#include "core/IniFile.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

// Adds nothing to MainWindowTest; it only groups these cases under their own name.
class DatabaseTest : public MainWindowTest
{
};

// A file picked inside the program folder is stored with a leading colon and its path relative to
// that folder, also one level down. Each case copies the catalogue to the target, queues that name
// as the file dialog's answer, then clicks the browse button.
TEST_F(DatabaseTest, ChosenFileBecomesALocationRelativeToTheProgramFolder)
{
    TFMain &w = startMain();
    // The subfolder must exist before the loop copies into it, since QFile::copy does not create
    // folders.
    QDir(dir.path()).mkpath(QStringLiteral("dati"));
    const struct
    {
        QString file, location;
    } cases[] = {
        {dir.file(QStringLiteral("libri2.fdb")), QStringLiteral(":libri2.fdb")},
        {dir.file(QStringLiteral("dati/x.fdb")), QStringLiteral(":dati/x.fdb")},
    };
    for (const auto &c : cases) {
        QFile::copy(dir.file(QStringLiteral("libri.fdb")), c.file);
        // The next file dialog answers with this path, so the click needs no user.
        dialogs.queueFile(c.file);
        w.Preferenze->sbDatabase->click();
        EXPECT_EQ(w.Preferenze->eCFGDatabase->text(), c.location);
    }
    // Cancelled: the text stays.
    w.Preferenze->sbDatabase->click();
    // The text is still the second case's relative location, because no answer was queued for this
    // click.
    EXPECT_EQ(w.Preferenze->eCFGDatabase->text(), QStringLiteral(":dati/x.fdb"));
}

// Opening the name of the database already open leaves remembering on. Opening another file
// switches to it, reconnects, keeps Varnok active and turns remembering off in both the
// preferences and the check box.
TEST_F(DatabaseTest, OpeningTheOpenDatabaseDoesNothingAndAnotherClearsRemembering)
{
    TFMain &w = startMain();
    PreferencesPage *p = w.Preferenze;
    // Checking the box writes straight through to prefs().RememberDatabase, as the next check
    // shows.
    p->cbCFGRememberDatabase->setChecked(true);
    EXPECT_TRUE(prefs().RememberDatabase);
    p->eCFGDatabase->setText(prefs().CurrentDatabase);
    p->bOpenDatabase->click();
    EXPECT_TRUE(prefs().RememberDatabase);
    EXPECT_TRUE(p->cbCFGRememberDatabase->isChecked());

    // Gives the second open a real catalogue file under a new name.
    dir.freshCatalogue(QStringLiteral("libri2.fdb"));
    p->eCFGDatabase->setText(QStringLiteral(":libri2.fdb"));
    p->bOpenDatabase->click();
    EXPECT_EQ(prefs().CurrentDatabase, QStringLiteral(":libri2.fdb"));
    EXPECT_TRUE(arc->Connected());
    EXPECT_TRUE(arc->Varnok.Active());
    EXPECT_FALSE(prefs().RememberDatabase);
    EXPECT_FALSE(p->cbCFGRememberDatabase->isChecked());

    // Program end: Firebird is not written.
    prefs().LastBackup = clock.today();
    // LastBackup is set to today first so the weekly backup question is not asked when main is
    // destroyed. A today value is not asked in the weekly-offer cases. The "-" default tells a
    // missing key apart from a written one.
    main.reset();
    // Reading the file again makes the check see what program end wrote to disk.
    settingsFile().reload();
    EXPECT_EQ(settingsFile().readString(QStringLiteral("Preferenze"), QStringLiteral("Firebird"), QStringLiteral("-")),
              QStringLiteral("-"));
}

// With remembering on, program end writes the current database under Preferenze/Firebird, and the
// same "-" default proves the key was written.
TEST_F(DatabaseTest, RememberedDatabaseIsStoredAtProgramEnd)
{
    TFMain &w = startMain();
    w.Preferenze->cbCFGRememberDatabase->setChecked(true);
    prefs().LastBackup = clock.today();
    main.reset();
    settingsFile().reload();
    EXPECT_EQ(settingsFile().readString(QStringLiteral("Preferenze"), QStringLiteral("Firebird"), QStringLiteral("-")),
              prefs().CurrentDatabase);
}

// Three outcomes of the create button: a new name gets a copy of the empty template, an existing
// name is left alone silently, and a missing template gives the error box.
TEST_F(DatabaseTest, CreateEmptyDatabaseCopiesTheTemplateOnlyToANewName)
{
    TFMain &w = startMain();
    const QString fresh = dir.file(QStringLiteral("nuovo.fdb"));
    dialogs.queueFile(fresh);
    w.Preferenze->bCreaDB->click();
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_TRUE(dialogs.messages().isEmpty());

    // An existing name: no copy, no message.
    const qint64 before = QFileInfo(dir.file(QStringLiteral("libri.fdb"))).size();
    // A one-byte file, so any copy of the template over it would change its size from 1.
    QFile marker(dir.file(QStringLiteral("esiste.fdb")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("x");
    marker.close();
    dialogs.queueFile(marker.fileName());
    w.Preferenze->bCreaDB->click();
    EXPECT_EQ(QFileInfo(marker.fileName()).size(), 1);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(QFileInfo(dir.file(QStringLiteral("libri.fdb"))).size(), before);

    // No template: the error box.
    QFile::remove(dir.file(QStringLiteral("libriempty.fdb.private")));
    dialogs.queueFile(dir.file(QStringLiteral("altro.fdb")));
    w.Preferenze->bCreaDB->click();
    // Messages are recorded as caption and text joined by "|".
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Errore:|Non sono riuscito a creare il nuovo database.")});
}

// Repeated backups on the same day must never overwrite one another. Each later name that would
// clash gets a longer time part, and finally a "-2" suffix.
TEST_F(DatabaseTest, LaterBackupsOfTheDayAddTheTimeAndKeepEveryEarlierCopy)
{
    TFMain &w = startMain();
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("backup")));
    // Each backup holds one item more than the one before.
    const QStringList names = {QStringLiteral("libri 20310303.fdb"), QStringLiteral("libri 20310303 1000.fdb"),
                               QStringLiteral("libri 20310303 100000.fdb"),
                               QStringLiteral("libri 20310303 100000-2.fdb")};
    for (int n = 0; n < names.size(); ++n) {
        SCOPED_TRACE(names[n].toStdString());
        // One new row before each backup, so the copy made at step n holds n+1 rows; the third
        // file, for example, must count 3.
        exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO) VALUES (%1, 'T', 0, 0, 0)")
                 .arg(n + 1));
        // Cleared so each click's messages are checked on their own.
        dialogs.clear();
        w.Preferenze->bBackup->click();
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Attenzione:|Il backup è stato eseguito!")});
        // A backup leaves the main connection and Varnok open again afterwards.
        EXPECT_TRUE(arc->Connected());
        EXPECT_TRUE(arc->Varnok.Active());
    }
    EXPECT_EQ(prefs().LastBackup, clock.today());
    for (int n = 0; n < names.size(); ++n) {
        // Each backup file is attached on its own connection as SYSDBA with an empty password. Its
        // row count tells which step wrote it.
        fb::Connection copy;
        copy.attach(QString(), dir.file(QStringLiteral("backup/") + names[n]), {QStringLiteral("SYSDBA"), QString()});
        fb::Transaction tr(copy);
        tr.start();
        fb::Statement st(tr, QStringLiteral("SELECT COUNT(*) FROM LIBRI"));
        st.open();
        ASSERT_TRUE(st.fetch());
        EXPECT_EQ(st.value(0).toInt(), n + 1) << names[n].toStdString();
        st.close();
        tr.commit();
    }
}

// FormDestroy offers a backup when the program has never backed up or the last backup is a week or
// more back. The first three cases are asked and the last two are not.
TEST_F(DatabaseTest, WeeklyOfferAtProgramEnd)
{
    const struct
    {
        QDate lastBackup;
        bool asked;
    } cases[] = {
        {Preferences::neverBackedUp(), true}, {QDate(2031, 2, 20), true},
        {QDate(2031, 2, 24), true}, // 7 days and 10 hours
        {QDate(2031, 2, 28), false},          {QDate(2031, 3, 3), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lastBackup.toString().toStdString());
        startMain();
        dialogs.clear();
        prefs().LastBackup = c.lastBackup;
        // Answers No in advance, so a shown question returns at once and no backup runs.
        dialogs.queueButton(UserDialogs::No);
        // Called directly so the program-end check runs while main is still alive and the shown
        // dialogs can be inspected.
        main->FormDestroy();
        const bool asked = !dialogs.shown().isEmpty();
        EXPECT_EQ(asked, c.asked);
        if (asked)
            EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Attenzione:|Vuoi fare il backup?")});
        else
            dialogs.clear();
        // Main, arc and the dialog script are all replaced, so each case starts a fresh program.
        main.reset();
        arc.reset();
        dialogs = ScriptedDialogs();
    }
}

TEST_F(DatabaseTest, BackupNameAndServerDatabases)
{
    // The backup name is the base name, a space, the date's digits and ".fdb".
    EXPECT_EQ(DatabaseCommands::BackupFileName(QStringLiteral("libri"), QDate(2031, 3, 15)),
              QStringLiteral("libri 20310315.fdb"));
    TFMain &w = startMain();
    // A "server:" prefix makes this a server database, which cannot be backed up.
    prefs().CurrentDatabase = QStringLiteral("server:/data/libri.fdb");
    // The silent call reports failure with no message; only the button click shows the error box.
    EXPECT_FALSE(w.Preferenze->Database().BackupDatabase(false));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    w.Preferenze->bBackup->click();
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Errore:|Non è possibile eseguire il backup di un database su server.")});
    // The refused backup leaves the connection as it was.
    EXPECT_TRUE(arc->Connected());
    prefs().CurrentDatabase = QString();
}
