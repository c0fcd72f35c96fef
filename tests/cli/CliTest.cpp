// varnok-cli as a user runs it: exit codes and what it prints.
#include "CatalogueBuilder.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct CliRun
{
    int code;
    QString out, err;
};

CliRun cli(const QStringList &args)
{
    QProcess p;
    p.start(testpaths::binDir() + QStringLiteral("/varnok-cli"), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

TEST(CliUpgrade, UpgradesThenFindsNothingToDo)
{
    TempDir dir;
    const QString file = dir.file(QStringLiteral("old.fdb"));
    catalogue_builder::build(testpaths::sourceDir() + QStringLiteral("/src/catalogue/schema"), file, 18);

    CliRun first = cli({QStringLiteral("upgrade"), QStringLiteral("--database"), QLatin1Char(':') + file});
    EXPECT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.startsWith(QStringLiteral("Aggiornamento database:\nUpdate 19\n")));
    EXPECT_TRUE(first.out.endsWith(QStringLiteral("Aggiornamento completato con successo.\n")));

    CliRun second = cli({QStringLiteral("upgrade"), QStringLiteral("--database"), QLatin1Char(':') + file});
    EXPECT_EQ(second.code, 0);
    EXPECT_TRUE(second.out.isEmpty());
}

TEST(CliUpgrade, UnopenableCatalogueFailsWithTheMessage)
{
    TempDir dir;
    CliRun r = cli({QStringLiteral("upgrade"), QStringLiteral("--database"), QLatin1Char(':') + dir.file("absent.fdb")});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err.trimmed(), QStringLiteral("Non riesco ad aprire il database."));
    CliRun bad = cli({QStringLiteral("nonsense")});
    EXPECT_EQ(bad.code, 2);
}

} // namespace
