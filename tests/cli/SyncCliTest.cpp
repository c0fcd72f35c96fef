// varnok-cli sync as a user runs it: the engine with the settings file beside
// the program, the log on standard output, message boxes on standard error.
#include "support/TestPaths.h"
#include "support/shop/SyncFixture.h"

#include <QProcess>

namespace {

// Exit code and UTF-8-decoded standard output and standard error of one run of the copied program;
// code stays -1 unless a run fills it.
struct CliRun
{
    int code = -1;
    QString out, err;
};

} // namespace

TEST_F(SyncTest, CommandLineRunsTheSameEngine)
{
    addItem(1, QStringLiteral("Libro"), 0);
    addItem(2, QStringLiteral("Disco"), 1);
    arc->CloseConnection();

    // A portable copy of the program with its own settings file.
    const QString folder = dir.file(QStringLiteral("cli"));
    QDir().mkpath(folder);
    const QString exe = folder + QStringLiteral("/varnok-cli");
    ASSERT_TRUE(QFile::copy(testpaths::binDir() + QStringLiteral("/varnok-cli"), exe));
    QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
    // Saves the fixture's preferences into varnok.ini beside the copy, where the command reads its
    // settings.
    SetSettingsPath(folder + QStringLiteral("/varnok.ini"));
    SavePreferences(true);

    // Each run targets the fixture's libri.fdb with a leading ':' and waits up to two minutes
    // before the exit code and both outputs are read.
    auto cli = [&](const QStringList &args) {
        QProcess p;
        p.start(exe, QStringList{QStringLiteral("sync"), QStringLiteral("--database"),
                                 QLatin1Char(':') + dir.file(QStringLiteral("libri.fdb"))} +
                         args);
        EXPECT_TRUE(p.waitForFinished(120000));
        return CliRun{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                      QString::fromUtf8(p.readAllStandardError())};
    };

    // --kinds 0 publishes only item 1, so exactly one product exists afterwards.
    const CliRun books =
        cli({QStringLiteral("--operation"), QStringLiteral("3"), QStringLiteral("--kinds"), QStringLiteral("0")});
    EXPECT_EQ(books.code, 0) << books.err.toStdString();
    EXPECT_TRUE(books.out.contains(QStringLiteral("\nNuovi:    1\n"))) << books.out.toStdString();
    EXPECT_TRUE(books.out.contains(QStringLiteral("\nTotale:  1\n")));
    EXPECT_EQ(count("uc_products"), 1);

    // A run that finishes with an item the shop refused says so in its status.
    admin->execute(QStringLiteral("CREATE TRIGGER refuse_stock BEFORE INSERT ON %1 FOR EACH ROW "
                                  "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'stock refused'")
                       .arg(t("uc_product_stock")));
    // The trigger makes the stock insert fail for the kind-1 item. The run then exits 3 and
    // reports the count on standard error, and the product count stays at 1, so the refused item
    // leaves no product row.
    const CliRun refused =
        cli({QStringLiteral("--operation"), QStringLiteral("3"), QStringLiteral("--kinds"), QStringLiteral("1")});
    EXPECT_EQ(refused.code, 3) << refused.out.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("1 items not published"))) << refused.err.toStdString();
    EXPECT_EQ(count("uc_products"), 1);

    // Emptying the shop needs to be confirmed.
    const CliRun unconfirmed = cli({QStringLiteral("--operation"), QStringLiteral("12")});
    // Without --yes, operation 12 is a usage error that names the flag and leaves the shop
    // unchanged.
    EXPECT_EQ(unconfirmed.code, 64);
    EXPECT_TRUE(unconfirmed.err.contains(QStringLiteral("--yes"))) << unconfirmed.err.toStdString();
    EXPECT_EQ(count("uc_products"), 1);
    const CliRun confirmed = cli({QStringLiteral("--operation"), QStringLiteral("12"), QStringLiteral("--yes")});
    EXPECT_EQ(confirmed.code, 0) << confirmed.err.toStdString();
    EXPECT_EQ(count("uc_products"), 0);

    // A --single value that is not an integer fails with 1 and an error that quotes it; operation
    // 13 is rejected as a usage error.
    const CliRun bad =
        cli({QStringLiteral("--operation"), QStringLiteral("4"), QStringLiteral("--single"), QStringLiteral("abc")});
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("'abc' non è un numero intero valido"))) << bad.err.toStdString();

    const CliRun wrong = cli({QStringLiteral("--operation"), QStringLiteral("13")});
    EXPECT_EQ(wrong.code, 64);
}
