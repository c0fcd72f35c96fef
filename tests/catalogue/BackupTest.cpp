// The backup copy is whole also while another program writes to the catalogue.
#include "catalogue/BackupMode.h"
#include "catalogue/DatabaseCommands.h"
#include "catalogue/fb/FbScript.h"
#include "support/ArcFixture.h"

#include <QFile>
#include <QProcess>

#include <atomic>
#include <thread>
#include <utility>

namespace {

class BackupTest : public ArcFixture
{
protected:
    // The file name is built from DatabaseBaseName, which every test sets to "libri" before it
    // backs up; the last test of the fixture moves the clock a day on before its second backup.
    QString backupFile() const { return dir.file(QStringLiteral("backup/libri 20310303.fdb")); }

    // Items FROM..TO with a long comment each, committed.
    static void writeItems(fb::Connection &conn, int from, int to)
    {
        fb::Transaction tr(conn);
        fb::Statement st(tr, QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, TESTO) VALUES (:ID, :T, 0, :C)"));
        for (int id = from; id <= to; ++id) {
            st.setParam(QStringLiteral("ID"), id);
            st.setParam(QStringLiteral("T"), QStringLiteral("Titolo %1").arg(id));
            st.setParam(QStringLiteral("C"), QString(3000, QLatin1Char('a' + id % 26)));
            st.execute();
        }
        tr.commit();
    }
    // The statement runs in a transaction of its own and is committed at once; the tests use it
    // for the ALTER DATABASE statements.
    static void runSql(fb::Connection &conn, const QString &sql)
    {
        fb::Transaction tr(conn);
        fb::Script::executeImmediate(tr, sql);
        tr.commit();
    }
    QString catalogue() const { return dir.file(QStringLiteral("libri.fdb")); }
    // The connection is attached the first time it is asked for and then reused, on the same file
    // as catalogue().
    fb::Connection &otherProgram()
    {
        if (!other.isAttached())
            other.attach(QString(), dir.file(QStringLiteral("libri.fdb")), {QStringLiteral("SYSDBA"), QString()});
        return other;
    }
    // The copy hook is set through a static call, so it is cleared here; otherwise a hook set by
    // one test would still run in the next test's backups.
    void TearDown() override
    {
        DatabaseCommands::setCopyHook({});
        if (other.isAttached())
            other.detach();
        ArcFixture::TearDown();
    }
    fb::Connection other;
};

// The 600 rows are committed before the backup starts, so the copy must hold every one of them,
// whatever else is written during the copy.
TEST_F(BackupTest, CopyTakenWhileAnotherProgramWritesPassesValidation)
{
    TArc &a = open();
    writeItems(otherProgram(), 1, 600);
    prefs().DatabaseBaseName = QStringLiteral("libri");

    // The other program keeps saving items for the whole run, and at least once per copied block.
    std::atomic<bool> stop{false};
    // Both writers take ranges from the same atomic counter, so their ids never overlap, and
    // starting at 100000 keeps them clear of 1..600. The first fetch_add(20) takes 100000..100019,
    // and a hook call that runs next takes 100020..100069.
    std::atomic<int> next{100000};
    // The thread opens a connection of its own instead of sharing `other`, which the hook uses.
    std::thread writer([&] {
        fb::Connection conn;
        conn.attach(QString(), dir.file(QStringLiteral("libri.fdb")), {QStringLiteral("SYSDBA"), QString()});
        while (!stop) {
            const int from = next.fetch_add(20);
            writeItems(conn, from, from + 19);
        }
        conn.detach();
    });
    // The hook writes 50 more rows each time it is called, so writes happen during the copy even
    // when the thread is slow to run.
    DatabaseCommands::setCopyHook([&](qint64) {
        const int from = next.fetch_add(50);
        writeItems(otherProgram(), from, from + 49);
    });
    DatabaseCommands cmd(a);
    const bool made = cmd.BackupDatabase(true);
    // The writer is stopped only after the backup returns, and it is joined before any ASSERT can
    // leave the test, because the lambda holds stop and next by reference.
    stop = true;
    writer.join();
    ASSERT_TRUE(made) << dialogs.messages().join('\n').toStdString();
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_FALSE(QFile::exists(backupFile() + QStringLiteral(".part")));

    // The output is merged and must be empty, so any message gfix prints fails the test, even when
    // the exit code is 0.
    QProcess gfix;
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-user"),
                                        QStringLiteral("SYSDBA"), backupFile()});
    ASSERT_TRUE(gfix.waitForFinished(120000));
    EXPECT_EQ(gfix.exitCode(), 0);
    EXPECT_EQ(gfix.readAll().trimmed().toStdString(), std::string());

    // Everything committed before the copy began is in it.
    fb::Connection copy;
    copy.attach(QString(), backupFile(), {QStringLiteral("SYSDBA"), QString()});
    fb::Transaction tr(copy);
    // Only ids up to 600 are counted: rows written during the copy may or may not be in it.
    fb::Statement st(tr, QStringLiteral("SELECT COUNT(*) FROM LIBRI WHERE ID <= 600"));
    st.open();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.value(0).toInt(), 600);
}

TEST_F(BackupTest, FailedCopyIsReportedAndLeavesNoFile)
{
    TArc &a = open();
    prefs().DatabaseBaseName = QStringLiteral("libri");
    // The text of the thrown exception is expected to reach the dialog after "Backup|".
    DatabaseCommands::setCopyHook([](qint64) { throw std::runtime_error("Disco pieno"); });
    DatabaseCommands cmd(a);
    EXPECT_FALSE(cmd.BackupDatabase(true));
    EXPECT_EQ(dialogs.messages(), QStringList{"Backup|Disco pieno"});
    EXPECT_FALSE(QFile::exists(backupFile()));
    EXPECT_FALSE(QFile::exists(backupFile() + QStringLiteral(".part")));
    // The catalogue left backup mode: another program can still save.
    writeItems(otherProgram(), 1, 1);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("libri.fdb.delta"))));
}

TEST_F(BackupTest, SuccessfulBackupLeavesTheCatalogueOutOfBackupMode)
{
    TArc &a = open();
    prefs().DatabaseBaseName = QStringLiteral("libri");
    DatabaseCommands cmd(a);
    ASSERT_TRUE(cmd.BackupDatabase(true)) << dialogs.messages().join('\n').toStdString();
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // The state read back is 0 here, and 1 while a copy runs (see the next test).
    EXPECT_EQ(BackupMode::state(otherProgram()), 0);
    writeItems(otherProgram(), 1, 5);
    EXPECT_FALSE(QFile::exists(catalogue() + QStringLiteral(".delta")));
    // A second backup (another day) is not refused by a mode left over.
    clock.set(QDateTime(QDate(2031, 3, 4), QTime(10, 0)));
    EXPECT_TRUE(cmd.BackupDatabase(true)) << dialogs.messages().join('\n').toStdString();
}

TEST_F(BackupTest, OpeningEndsABackupModeLeftOverButNotARunningCopy)
{
    {
        // While another program's copy runs, opening leaves its backup mode alone.
        fb::Connection copier;
        copier.attach(QString(), catalogue(), {QStringLiteral("SYSDBA"), QString()});
        BackupMode running(copier);
        TArc &a = open();
        EXPECT_EQ(BackupMode::state(a.UCFireBird), 1);
        // The data module is closed before the copier ends its mode.
        arc.reset();
        running.end();
    }
    // A copy killed half-way: backup mode begun, never ended.
    runSql(otherProgram(), QStringLiteral("ALTER DATABASE BEGIN BACKUP"));
    // The connection that began the backup is gone, as it would be for a program that was killed.
    other.detach();
    TArc &a = open();
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('\n').toStdString();
    EXPECT_EQ(BackupMode::state(a.UCFireBird), 0);
    EXPECT_FALSE(QFile::exists(catalogue() + QStringLiteral(".delta")));
}

TEST_F(BackupTest, BackupModeEndedByAnotherProgramDuringTheCopyFailsTheCopy)
{
    TArc &a = open();
    prefs().DatabaseBaseName = QStringLiteral("libri");
    bool ended = false;
    // std::exchange lets only the first hook call end the backup; every later call finds `ended`
    // already true and does nothing.
    DatabaseCommands::setCopyHook([&](qint64) {
        if (!std::exchange(ended, true))
            runSql(otherProgram(), QStringLiteral("ALTER DATABASE END BACKUP"));
    });
    DatabaseCommands cmd(a);
    EXPECT_FALSE(cmd.BackupDatabase(true));
    EXPECT_EQ(dialogs.messages(), QStringList{"Backup|La modalità backup è stata interrotta durante la copia."});
    EXPECT_FALSE(QFile::exists(backupFile()));
}

} // namespace
