// varnok-cli as a user runs it: exit codes and what it prints.
#include "CatalogueBuilder.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"
#include "support/CliRun.h"
#include "support/FirebirdServer.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A revision-18 catalogue is upgraded with a report that starts at Update 19 and ends with the
// success line; a second run on the same file must exit 0 and print nothing, so output appears
// only when there is work to do.
TEST(CliUpgrade, UpgradesThenFindsNothingToDo)
{
    TempDir dir;
    const QString file = dir.file(QStringLiteral("old.fdb"));
    catalogue_builder::build(testpaths::sourceDir() + QStringLiteral("/src/catalogue/schema"), file, 18);

    // A leading ':' before the path is accepted as a local location, as the cases of the next test
    // also show.
    CliRun first = RunCli({QStringLiteral("upgrade"), QStringLiteral("--database"), QLatin1Char(':') + file});
    EXPECT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.startsWith(QStringLiteral("Aggiornamento database:\nUpdate 19\n")));
    EXPECT_TRUE(first.out.endsWith(QStringLiteral("Aggiornamento completato con successo.\n")));

    CliRun second = RunCli({QStringLiteral("upgrade"), QStringLiteral("--database"), QLatin1Char(':') + file});
    EXPECT_EQ(second.code, 0);
    EXPECT_TRUE(second.out.isEmpty());
}

// Attaches as SYSDBA with an empty password and reads REVISION from the first row of VERSIONE, or
// returns -1 when there is no row; the transaction is committed and the connection detached before
// returning, so no attachment stays open between checks.
int revisionOf(const QString &file)
{
    fb::Connection c;
    c.attach(QString(), file, {QStringLiteral("SYSDBA"), QString()});
    fb::Transaction tr(c);
    fb::Statement st(tr, QStringLiteral("SELECT REVISION FROM VERSIONE"));
    st.open();
    const int revision = st.fetch() ? st.value(0).toInt() : -1;
    st.close();
    tr.commit();
    c.detach();
    return revision;
}

// The program runs from a copy in dir, with work/ as its working directory, so "named.fdb"
// resolves to work/named.fdb; libri.fdb beside the copy must stay at revision 18 in every case.
TEST(CliUpgrade, CommandLinesActOnlyOnTheCatalogueTheyName)
{
    // A copy of the program with an old catalogue beside it, which only the
    // command line without --database may touch.
    TempDir dir;
    const QString exe = dir.file(QStringLiteral("varnok-cli"));
    ASSERT_TRUE(QFile::copy(testpaths::binDir() + QStringLiteral("/varnok-cli"), exe));
    // Grants the owner execute permission on the copy so it can be started.
    QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
    const QString schema = testpaths::sourceDir() + QStringLiteral("/src/catalogue/schema");
    const QString beside = dir.file(QStringLiteral("libri.fdb"));
    catalogue_builder::build(schema, beside, 18);
    QDir().mkpath(dir.file(QStringLiteral("work")));
    const QString named = dir.file(QStringLiteral("work/named.fdb"));

    const struct
    {
        QStringList args;
        int code;
        // True when named.fdb must reach revision 25 after the run; false when it must stay at 18.
        bool upgradesNamed;
    } cases[] = {
        {{"upgrade", "--database", named}, 0, true},
        {{"upgrade", "--database", "named.fdb"}, 0, true}, // relative to where the command runs
        {{"upgrade", "--database", ":" + named}, 0, true},
        {{"upgrade", "--database", ""}, 64, false},
        {{"upgrade", "--database"}, 64, false},
        {{"upgrade", "--databse", named}, 64, false},
        {{"upgrade", named}, 64, false},
        {{"nonsense"}, 64, false},
        {{}, 64, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // Removing the file first means no case starts from a catalogue the previous case already
        // upgraded.
        QFile::remove(named);
        // Every case starts again from a revision-18 catalogue, so each outcome depends only on
        // its own command line.
        catalogue_builder::build(schema, named, 18);
        const CliRun r = RunCli(c.args, exe, dir.file(QStringLiteral("work")));
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_EQ(revisionOf(named), c.upgradesNamed ? 25 : 18);
        EXPECT_EQ(revisionOf(beside), 18);
        // Only usage errors are required to print the usage line, and they print it on standard
        // error.
        if (c.code == 64) {
            EXPECT_TRUE(r.err.contains(QStringLiteral("usage: varnok-cli"))) << r.err.toStdString();
        }
    }
}

// A missing file and a file that exists but is not a database must both exit 2, with a fixed first
// line of standard error and at least one line after it that carries the engine's reason.
TEST(CliUpgrade, UnopenableCatalogueFailsWithTheEnginesReason)
{
    TempDir dir;
    const QString damaged = dir.file(QStringLiteral("damaged.fdb"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 65536 bytes of 'x' make a file that exists but cannot be opened as a database.
        f.write(QByteArray(65536, 'x'));
    }
    const CliRun missing = RunCli({QStringLiteral("upgrade"), QStringLiteral("--database"), dir.file("absent.fdb")});
    const CliRun broken = RunCli({QStringLiteral("upgrade"), QStringLiteral("--database"), damaged});
    for (const CliRun &r : {missing, broken}) {
        EXPECT_EQ(r.code, 2);
        const QStringList lines = r.err.trimmed().split('\n');
        ASSERT_GE(lines.size(), 2) << r.err.toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("Non riesco ad aprire il database."));
    }
    // The reason for the missing file must include the operating system's own message.
    EXPECT_TRUE(missing.err.contains(QStringLiteral("No such file or directory"))) << missing.err.toStdString();
    // Equal texts would mean the engine's specific reason is not being passed through.
    EXPECT_NE(missing.err, broken.err);
}

// A copy of the program in DIR with SETTINGS as its settings file.
QString portableCli(const TempDir &dir, const QByteArray &settings)
{
    const QString exe = dir.file(QStringLiteral("varnok-cli"));
    EXPECT_TRUE(QFile::copy(testpaths::binDir() + QStringLiteral("/varnok-cli"), exe));
    QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
    // The settings file is written beside the copy as varnok.ini; failures here use EXPECT because
    // gtest's ASSERT macros can only be used in functions that return void.
    QFile ini(dir.file(QStringLiteral("varnok.ini")));
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(settings);
    return exe;
}

// A command pointed at a missing catalogue must exit 2. A command with a required option missing
// must exit 64 even though its catalogue is also missing, so argument checks come before the
// catalogue is opened. A --kinds list of only commas or blanks counts as naming nothing.
TEST(CliExitCodes, EveryCommandGivesTheSameCodeForTheSameFailure)
{
    TempDir dir;
    const QString exe = portableCli(dir, "[Preferenze]\nCommercio=0\n");
    const QString absent = dir.file(QStringLiteral("assente.fdb"));
    const QString out = dir.file(QStringLiteral("out"));
    const struct
    {
        QStringList args;
        int code;
    } cases[] = {
        // The catalogue cannot be opened.
        {{"upgrade", "--database", absent}, 2},
        {{"export", "--database", absent, "--xlsx", out + ".xlsx"}, 2},
        {{"import", "--database", absent, "--csv", out + ".csv"}, 2},
        {{"report", "--database", absent, "--pdf", out + ".pdf"}, 2},
        {{"sync", "--database", absent, "--operation", "3"}, 2},
        // A required option is missing or names nothing.
        {{"export", "--database", absent}, 64},
        {{"import", "--database", absent}, 64},
        {{"report", "--database", absent}, 64},
        {{"sync", "--database", absent}, 64},
        {{"sync", "--database", absent, "--operation", "3", "--kinds", ","}, 64},
        {{"sync", "--database", absent, "--operation", "3", "--kinds", " , "}, 64},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = RunCli(c.args, exe, dir.path());
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        // Every failure must explain itself on standard error.
        EXPECT_FALSE(r.err.trimmed().isEmpty());
    }
}

// With the session bus address removed, passwords marked @keyring cannot be fetched; the run must
// exit 1 and name both keys, in that order, in one message.
TEST(CliSync, PasswordsInAnUnreachableKeyringAreNamed)
{
    TempDir dir;
    const QString exe = portableCli(dir, "[Preferenze]\nMySQLPassword=@keyring\nFTPPassword=@keyring\n");
    const QString catalogue = dir.freshCatalogue(QStringLiteral("libri.fdb"));
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    const CliRun r = RunCli({"sync", "--database", catalogue, "--operation", "3"}, exe, dir.path());
    // A value that was empty or unset before is not put back, so the variable is left unset.
    if (!bus.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("portachiavi"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("MySQLPassword, FTPPassword"))) << r.err.toStdString();
}

// Skips when no Firebird server can run here. The server's host must contain a slash, and the
// location host/port:file must be upgraded to revision 25, which revisionOf then checks by opening
// the same file locally.
TEST(CliLocation, AServerOnAnotherPortIsReachedAsHostSlashPort)
{
    TempDir dir;
    const QString exe = portableCli(
        dir, "[Preferenze]\nFirebirdUser=SYSDBA\nFirebirdPassword=" + testfb::serverPassword().toUtf8() + "\n");
    const QString file = dir.file(QStringLiteral("remoto.fdb"));
    catalogue_builder::build(testpaths::sourceDir() + QStringLiteral("/src/catalogue/schema"), file, 18);
    QString why;
    if (!testfb::ensureServer(&why))
        GTEST_SKIP() << "Firebird server cannot run here: " << why.toStdString();
    ASSERT_TRUE(testfb::serverHost().contains(QLatin1Char('/')));
    const CliRun r = RunCli({"upgrade", "--database", testfb::serverHost() + QLatin1Char(':') + file}, exe, dir.path());
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(revisionOf(file), 25);
}

} // namespace
