// varnok-cli as a user runs it: exit codes and what it prints.
#include "CatalogueBuilder.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"
#include "support/CliRun.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(CliUpgrade, UpgradesThenFindsNothingToDo)
{
    TempDir dir;
    const QString file = dir.file(QStringLiteral("old.fdb"));
    catalogue_builder::build(testpaths::sourceDir() + QStringLiteral("/src/catalogue/schema"), file, 18);

    CliRun first = RunCli({QStringLiteral("upgrade"), QStringLiteral("--database"), QLatin1Char(':') + file});
    EXPECT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.startsWith(QStringLiteral("Aggiornamento database:\nUpdate 19\n")));
    EXPECT_TRUE(first.out.endsWith(QStringLiteral("Aggiornamento completato con successo.\n")));

    CliRun second = RunCli({QStringLiteral("upgrade"), QStringLiteral("--database"), QLatin1Char(':') + file});
    EXPECT_EQ(second.code, 0);
    EXPECT_TRUE(second.out.isEmpty());
}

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

TEST(CliUpgrade, CommandLinesActOnlyOnTheCatalogueTheyName)
{
    // A copy of the program with an old catalogue beside it, which only the
    // command line without --database may touch.
    TempDir dir;
    const QString exe = dir.file(QStringLiteral("varnok-cli"));
    ASSERT_TRUE(QFile::copy(testpaths::binDir() + QStringLiteral("/varnok-cli"), exe));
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
        QFile::remove(named);
        catalogue_builder::build(schema, named, 18);
        const CliRun r = RunCli(c.args, exe, dir.file(QStringLiteral("work")));
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_EQ(revisionOf(named), c.upgradesNamed ? 25 : 18);
        EXPECT_EQ(revisionOf(beside), 18);
        if (c.code == 64) {
            EXPECT_TRUE(r.err.contains(QStringLiteral("usage: varnok-cli"))) << r.err.toStdString();
        }
    }
}

TEST(CliUpgrade, UnopenableCatalogueFailsWithTheEnginesReason)
{
    TempDir dir;
    const QString damaged = dir.file(QStringLiteral("damaged.fdb"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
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
    EXPECT_TRUE(missing.err.contains(QStringLiteral("No such file or directory"))) << missing.err.toStdString();
    EXPECT_NE(missing.err, broken.err);
}

} // namespace
