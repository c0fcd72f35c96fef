// The schema upgrade on real catalogue files at older revisions.
#include "CatalogueBuilder.h"
#include "catalogue/SchemaUpgrade.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbEnvironment.h"
#include "catalogue/fb/FbScript.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"
#include "core/Diag.h"
#include "core/HeadlessDiag.h"
#include "core/Seams.h"
#include "support/ChildTest.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// Keeps every line, also after the window was freed.
class RecordingDiag : public HeadlessDiag
{
public:
    // Counts how often the window was opened, so a test can check that none was shown.
    void begin() override
    {
        ++begins;
        HeadlessDiag::begin();
    }
    // The base class handles the text first. Only text logged while exists() holds is recorded,
    // split by DiagLines.
    void log(const QString &text) override
    {
        HeadlessDiag::log(text);
        if (exists())
            all << DiagLines(text);
    }
    QStringList lines() const { return all; }
    // Public so that a looping test can clear it between rounds.
    QStringList all;
    int begins = 0;
};

// The embedded engine is attached as SYSDBA with an empty password.
const fb::Credentials kEmbedded{QStringLiteral("SYSDBA"), QString()};

class UpgradeTest : public ::testing::Test
{
protected:
    // Diagnostics and dialogs go to the recorders, and program end is replaced by recording the
    // exit code. A failing upgrade therefore sets endedWith instead of ending the test process.
    void SetUp() override
    {
        setDiagSink(&diag);
        setUserDialogs(&dialogs);
        DBUpdater::setProgramEnd([this](int code) { endedWith = code; });
    }
    // All three hooks are undone, so no later test calls into this fixture after it is gone.
    void TearDown() override
    {
        setDiagSink(nullptr);
        setUserDialogs(nullptr);
        DBUpdater::setProgramEnd({});
    }
    // Builds a catalogue at the given schema revision from the schema sources, in a file named
    // after the revision.
    QString oldCatalogue(int revision)
    {
        const QString file = dir.file(QStringLiteral("old%1.fdb").arg(revision));
        catalogue_builder::build(testpaths::sourceDir() + QStringLiteral("/src/catalogue/schema"), file, revision);
        return file;
    }
    // Update scripts are written to the same folder that upgrade() hands to DBUpdater.
    void writeFile(const QString &name, const QByteArray &text)
    {
        QFile f(dir.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Attaches the fixture's own connection and leaves it attached, so row() can read the result
    // afterwards.
    DBUpdater::Outcome upgrade(const QString &file)
    {
        conn.attach(QString(), file, kEmbedded);
        DBUpdater up(conn, dir.path());
        return up.UpgradeSchema();
    }
    // Returns only the first row, read in a transaction of its own; the list is empty when the
    // query finds nothing.
    QList<QVariant> row(const QString &sql)
    {
        fb::Transaction tr(conn);
        fb::Statement st(tr, sql);
        st.open();
        QList<QVariant> out;
        if (st.fetch())
            for (int i = 0; i < st.columnCount(); ++i)
                out << st.value(i);
        return out;
    }

    TempDir dir;
    RecordingDiag diag;
    ScriptedDialogs dialogs;
    fb::Connection conn;
    // -1 means program end was never requested.
    int endedWith = -1;
};

// An up-to-date catalogue logs nothing, never opens the window and does not end the program.
TEST_F(UpgradeTest, CurrentCatalogueNeedsNothingAndShowsNoWindow)
{
    EXPECT_EQ(upgrade(dir.freshCatalogue()), DBUpdater::Nothing);
    EXPECT_TRUE(diag.lines().isEmpty());
    EXPECT_EQ(diag.begins, 0);
    EXPECT_EQ(endedWith, -1);
}

// Revision 18 runs updates 19 to 25 in order and is stamped 1, 2, 25, build 63. The item's DURATA
// becomes a double, TESTO keeps its RTF bytes exactly, and the new DATAMOD is null.
TEST_F(UpgradeTest, Revision18ComesUpToDateKeepingComments)
{
    const QString file = oldCatalogue(18);
    {
        fb::Connection c;
        c.attach(QString(), file, kEmbedded);
        fb::Transaction tr(c);
        fb::Statement(tr, QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, DURATA, TESTO) VALUES "
                                         "(1, 'a', 0, 120, '{\\rtf1 commento prezioso}')")).execute();
        tr.commit();
    }
    EXPECT_EQ(upgrade(file), DBUpdater::Upgraded);
    const QStringList expected = {QStringLiteral("Aggiornamento database:"), "Update 19", "Update 20", "Update 21",
                                  "Update 22", "Update 23", "Update 24", "Update 25",
                                  QStringLiteral("Aggiornamento completato con successo.")};
    EXPECT_EQ(diag.lines(), expected);
    EXPECT_EQ(row(QStringLiteral("SELECT HIGHVERSION, LOWVERSION, REVISION, BUILD FROM VERSIONE")),
              (QList<QVariant>{1, 2, 25, 63}));
    const QList<QVariant> item = row(QStringLiteral("SELECT DURATA, TESTO, DATAMOD FROM LIBRI WHERE ID = 1"));
    ASSERT_EQ(item.size(), 3);
    EXPECT_EQ(item[0].typeId(), QMetaType::Double);
    EXPECT_EQ(item[1].toByteArray(), QByteArray("{\\rtf1 commento prezioso}"));
    EXPECT_TRUE(item[2].isNull());
    EXPECT_EQ(endedWith, -1);
}

// LOWVERSION 1 on a current catalogue runs no update script. It is only stamped to 2 with build
// 63, yet counts as Upgraded and logs the opening and closing lines.
TEST_F(UpgradeTest, LowVersionOneIsOnlyStamped)
{
    const QString file = dir.freshCatalogue();
    {
        fb::Connection c;
        c.attach(QString(), file, kEmbedded);
        fb::Transaction tr(c);
        fb::Statement(tr, QStringLiteral("UPDATE VERSIONE SET LOWVERSION = 1")).execute();
        tr.commit();
    }
    EXPECT_EQ(upgrade(file), DBUpdater::Upgraded);
    EXPECT_EQ(diag.lines(), QStringList({QStringLiteral("Aggiornamento database:"),
                                         QStringLiteral("Aggiornamento completato con successo.")}));
    EXPECT_EQ(row(QStringLiteral("SELECT LOWVERSION, BUILD FROM VERSIONE")), (QList<QVariant>{2, 63}));
}

// A file headed "BDE 5" and a file with no header are both listed in the log but left on disk. The
// TIPOAUT rows still being there shows neither DELETE ran.
TEST_F(UpgradeTest, OlderHeadersAreSkippedAndKept)
{
    writeFile(QStringLiteral("Update03.sql"), "BDE 5\nDELETE FROM TIPOAUT;\n");
    writeFile(QStringLiteral("Update04.sql"), "DELETE FROM TIPOAUT;\n");
    EXPECT_EQ(upgrade(dir.freshCatalogue()), DBUpdater::Upgraded);
    EXPECT_EQ(diag.lines(), QStringList({QStringLiteral("Aggiornamento database:"), dir.file("Update03.sql"),
                                         dir.file("Update04.sql"),
                                         QStringLiteral("Aggiornamento completato con successo.")}));
    EXPECT_TRUE(QFile::exists(dir.file("Update03.sql")));
    EXPECT_TRUE(QFile::exists(dir.file("Update04.sql")));
    EXPECT_GT(row(QStringLiteral("SELECT COUNT(*) FROM TIPOAUT")).value(0).toInt(), 0);
}

// A file headed "UNIDAC 1" runs and is then deleted; the new word in PAROLE shows it ran.
TEST_F(UpgradeTest, FilesForThisProgramRunOnceAndAreDeleted)
{
    writeFile(QStringLiteral("Update01.sql"), "UNIDAC 1\nINSERT INTO PAROLE (ID, PAROLA) VALUES (99, 'nuova');\nCOMMIT;\n");
    EXPECT_EQ(upgrade(dir.freshCatalogue()), DBUpdater::Upgraded);
    EXPECT_FALSE(QFile::exists(dir.file("Update01.sql")));
    EXPECT_EQ(row(QStringLiteral("SELECT PAROLA FROM PAROLE WHERE ID = 99")).value(0).toString(), QStringLiteral("nuova"));
}

// Ten thousand comment lines before the statement, around the COMMIT and at the end must not stop
// the script. On failure, the first 2000 characters of the log are shown.
TEST_F(UpgradeTest, LongRunsOfCommentLinesRunLikeShortOnes)
{
    QByteArray comments;
    for (int i = 0; i < 10000; ++i)
        comments += "-- riga di commento " + QByteArray::number(i) + "\n";
    // Before a statement, around a COMMIT, and at the end of the file.
    writeFile(QStringLiteral("Update01.sql"), "UNIDAC 1\n" + comments +
                                                  "INSERT INTO PAROLE (ID, PAROLA) VALUES (97, 'lunga');\n" + comments +
                                                  "COMMIT;\n/* blocco */\n" + comments);
    EXPECT_EQ(upgrade(dir.freshCatalogue()), DBUpdater::Upgraded) << diag.lines().join('\n').left(2000).toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("Update01.sql")));
    EXPECT_EQ(row(QStringLiteral("SELECT PAROLA FROM PAROLE WHERE ID = 97")).value(0).toString(),
              QStringLiteral("lunga"));
}

// A broken statement fails the upgrade. The log names the file second, then the engine's error,
// the failing statement and the closing lines. The file is kept, one error dialog appears, and the
// program ends with code 2.
TEST_F(UpgradeTest, FailingFileLogsErrorAndScriptThenEndsTheProgram)
{
    writeFile(QStringLiteral("Update05.sql"), "UNIDAC 1\nSELEC broken;\n");
    EXPECT_EQ(upgrade(dir.freshCatalogue()), DBUpdater::Failed);
    const QStringList lines = diag.lines();
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[1], dir.file("Update05.sql"));
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("Token unknown")));
    EXPECT_TRUE(lines.contains(QStringLiteral("SELEC broken;")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Aggiornamento terminato con errori.")));
    EXPECT_EQ(lines.last(), QStringLiteral("Se i problemi persistono contatta l'assistenza."));
    EXPECT_TRUE(QFile::exists(dir.file("Update05.sql")));
    EXPECT_EQ(dialogs.messages(), QStringList({QStringLiteral("Errore:|Non riesco ad aprire il database.")}));
    EXPECT_EQ(endedWith, 2);
}

// Revision 10 fails with the same dialog and exit code 2 as a broken script.
TEST_F(UpgradeTest, Revision10CannotBeUpgraded)
{
    EXPECT_EQ(upgrade(oldCatalogue(10)), DBUpdater::Failed);
    EXPECT_EQ(dialogs.messages(), QStringList({QStringLiteral("Errore:|Non riesco ad aprire il database.")}));
    EXPECT_EQ(endedWith, 2);
}

// With a connector the attach happens inside UpgradeSchema, so a missing file fails there and
// still ends the program with code 2.
TEST_F(UpgradeTest, MissingFileFailsThroughTheConnector)
{
    DBUpdater up(conn, dir.path());
    up.setConnector([this] { conn.attach(QString(), dir.file("absent.fdb"), kEmbedded); });
    EXPECT_EQ(up.UpgradeSchema(), DBUpdater::Failed);
    EXPECT_EQ(endedWith, 2);
}

// Run only as the child of InterruptedRevision20IsFinishedOnTheNextRun.
TEST(UpgradeChild, DISABLED_UpgradeAndDieBeforeAStatement)
{
    // Both variables come from the parent test; when they are missing the asserts stop the run.
    const QString file = qEnvironmentVariable("VARNOK_UPGRADE_FILE");
    const QString stopAt = qEnvironmentVariable("VARNOK_UPGRADE_STOP");
    ASSERT_FALSE(file.isEmpty());
    ASSERT_FALSE(stopAt.isEmpty());
    // Dying, the engine leaves its lock table behind: in a folder no other test shares.
    fb::Environment::prepare(QFileInfo(file).absolutePath() + QStringLiteral("/firebird"));
    fb::Connection c;
    c.attach(QString(), file, kEmbedded);
    // The hook sees each statement before it runs. SIGKILL ends the process at once with no
    // cleanup, as a crash in the middle of the upgrade would.
    DBUpdater::setStatementHook([&](const QString &statement) {
        if (statement.trimmed().startsWith(stopAt))
            std::raise(SIGKILL);
    });
    DBUpdater(c, QFileInfo(file).absolutePath()).UpgradeSchema();
}

TEST_F(UpgradeTest, InterruptedRevision20IsFinishedOnTheNextRun)
{
    // Three points inside revision 20: before TESTO is added, before it is filled, and before the
    // old TESTOX is dropped.
    const char *stops[] = {"ALTER TABLE LIBRI ADD TESTO", "UPDATE LIBRI SET TESTO", "ALTER TABLE LIBRI DROP TESTOX"};
    for (const char *stop : stops) {
        SCOPED_TRACE(stop);
        // Each round starts again from a newly built revision 18 file.
        QFile::remove(dir.file(QStringLiteral("old18.fdb")));
        const QString file = oldCatalogue(18);
        {
            fb::Connection c;
            c.attach(QString(), file, kEmbedded);
            fb::Transaction tr(c);
            for (int id = 1; id <= 3; ++id)
                fb::Statement(tr, QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, TESTO) VALUES (%1, 't', 0, "
                                                 "'commento %1')").arg(id)).execute();
            tr.commit();
        }
        const testchild::Result child =
            testchild::run(QStringLiteral("UpgradeChild.DISABLED_UpgradeAndDieBeforeAStatement"),
                           {{QStringLiteral("VARNOK_UPGRADE_FILE"), file},
                            {QStringLiteral("VARNOK_UPGRADE_STOP"), QString::fromLatin1(stop)}});
        ASSERT_TRUE(child.finished);
        // CrashExit shows the child died at the hook and did not finish the upgrade.
        ASSERT_EQ(child.status, QProcess::CrashExit) << child.output.toStdString();

        // The next normal run must finish the job: stamped 25, TESTOX gone, and each item's
        // comment in TESTO.
        EXPECT_EQ(upgrade(file), DBUpdater::Upgraded);
        EXPECT_EQ(diag.lines().last(), QStringLiteral("Aggiornamento completato con successo."));
        EXPECT_EQ(row(QStringLiteral("SELECT HIGHVERSION, LOWVERSION, REVISION, BUILD FROM VERSIONE")),
                  (QList<QVariant>{1, 2, 25, 63}));
        EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'LIBRI' "
                                     "AND RDB$FIELD_NAME = 'TESTOX'")),
                  (QList<QVariant>{0}));
        for (int id = 1; id <= 3; ++id)
            EXPECT_EQ(row(QStringLiteral("SELECT TESTO FROM LIBRI WHERE ID = %1").arg(id)).value(0).toByteArray(),
                      QStringLiteral("commento %1").arg(id).toUtf8());
        // Detaching and clearing the log let the next round attach afresh, and let last() read
        // that round's own lines.
        conn.detach();
        diag.all.clear();
    }
}

// The view blocks revision 20, so the upgrade fails. REVISION stays at 19, which shows a revision
// is stamped only after its own statements succeed.
TEST_F(UpgradeTest, FailedRevisionIsNotStamped)
{
    const QString file = oldCatalogue(18);
    {
        fb::Connection c;
        c.attach(QString(), file, kEmbedded);
        fb::Transaction tr(c);
        // A view on the comment keeps the engine from renaming it.
        fb::Script::run(tr, QStringLiteral("CREATE VIEW VTESTO AS SELECT ID, TESTO FROM LIBRI; COMMIT;"));
    }
    EXPECT_EQ(upgrade(file), DBUpdater::Failed);
    EXPECT_TRUE(diag.lines().contains(QStringLiteral("Aggiornamento terminato con errori.")));
    EXPECT_FALSE(diag.lines().contains(QStringLiteral("Aggiornamento completato con successo.")));
    EXPECT_EQ(row(QStringLiteral("SELECT REVISION FROM VERSIONE")), (QList<QVariant>{19}));
    EXPECT_EQ(dialogs.messages(), QStringList({QStringLiteral("Errore:|Non riesco ad aprire il database.")}));
    EXPECT_EQ(endedWith, 2);
}

TEST_F(UpgradeTest, CatalogueOfANewerProgramIsRefusedAndLeftAlone)
{
    // Newer by revision, by low version and by high version; each is refused, ends the program
    // with code 2 and leaves the stamp as it was.
    const QList<QVariant> newer[] = {{1, 2, 26, 70}, {1, 3, 25, 63}, {2, 1, 1, 1}};
    for (const QList<QVariant> &version : newer) {
        const QString file = dir.freshCatalogue();
        {
            fb::Connection c;
            c.attach(QString(), file, kEmbedded);
            fb::Transaction tr(c);
            fb::Statement st(tr, QStringLiteral("UPDATE VERSIONE SET HIGHVERSION = :H, LOWVERSION = :L, "
                                                "REVISION = :R, BUILD = :B"));
            st.setParam(QStringLiteral("H"), version[0]);
            st.setParam(QStringLiteral("L"), version[1]);
            st.setParam(QStringLiteral("R"), version[2]);
            st.setParam(QStringLiteral("B"), version[3]);
            st.execute();
            tr.commit();
        }
        // Dialogs and the exit code are reset each round, because the fixture keeps them across
        // the loop.
        dialogs.clear();
        endedWith = -1;
        EXPECT_EQ(upgrade(file), DBUpdater::Failed);
        EXPECT_EQ(dialogs.messages(),
                  QStringList({QStringLiteral("Errore:|Il database è stato creato da una versione più recente del "
                                              "programma.")}));
        EXPECT_EQ(endedWith, 2);
        EXPECT_EQ(row(QStringLiteral("SELECT HIGHVERSION, LOWVERSION, REVISION, BUILD FROM VERSIONE")), version);
        conn.detach();
    }
}

// The byte after "citt" is read in the Windows code page, so the word reads back with its accent
// as "città".
TEST_F(UpgradeTest, UpdateFileInTheWindowsCodePageKeepsItsAccents)
{
    writeFile(QStringLiteral("Update02.sql"), "UNIDAC 1\nINSERT INTO PAROLE (ID, PAROLA) VALUES (98, 'citt\xe0');\nCOMMIT;\n");
    EXPECT_EQ(upgrade(dir.freshCatalogue()), DBUpdater::Upgraded);
    EXPECT_EQ(row(QStringLiteral("SELECT PAROLA FROM PAROLE WHERE ID = 98")).value(0).toString(),
              QStringLiteral("città"));
}

} // namespace
