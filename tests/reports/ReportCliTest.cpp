// varnok-cli report: the stock list from a script.
#include "ReportFixture.h"

#include "support/CliRun.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

CliRun cli(const QStringList &args)
{
    // Every call runs the report subcommand of the command-line tool with ARGS after it.
    return RunCli(QStringList{QStringLiteral("report")} + args);
}

class CliReport : public ReportFixture
{
};

TEST_F(CliReport, WritesTheListOfOneStateOrOfEveryItem)
{
    open();
    addItems(4);
    // Items 2 and 3 get state 2 and a price of 10 each, so the state-2 list holds T2 and T3 and
    // its total is 20,00.
    exec(QStringLiteral("UPDATE LIBRI SET STATO = 2, PREZZO = 10 WHERE ID IN (2, 3)"));
    const QString catalogue = QLatin1Char(':') + dir.file(QStringLiteral("libri.fdb"));
    arc.reset(); // the command opens the file itself

    const QString sold = dir.file(QStringLiteral("venduti.pdf"));
    CliRun r = cli({QStringLiteral("--database"), catalogue, QStringLiteral("--pdf"), sold, QStringLiteral("--state"),
                    QStringLiteral("2"), QStringLiteral("--total")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QString text = pdfText(sold);
    EXPECT_TRUE(text.contains(QStringLiteral("T2")));
    EXPECT_TRUE(text.contains(QStringLiteral("T3")));
    EXPECT_FALSE(text.contains(QStringLiteral("T1")));
    EXPECT_TRUE(text.contains(QStringLiteral("20,00")));
    // The page must be wider than it is tall, as shown by pdfinfo's size in points.
    EXPECT_TRUE(pdfInfo(sold).pageSize.startsWith(QStringLiteral("842 x 595")));

    const QString all = dir.file(QStringLiteral("tutti.pdf"));
    // Without --state and --total, every item is listed and no total line appears.
    r = cli({QStringLiteral("--database"), catalogue, QStringLiteral("--pdf"), all});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    text = pdfText(all);
    for (const char *t : {"T1", "T2", "T3", "T4"})
        EXPECT_TRUE(text.contains(QLatin1String(t))) << t;
    EXPECT_FALSE(text.contains(QStringLiteral("20,00")));
}

TEST_F(CliReport, EmptyListWritesNoFileAndFails)
{
    open();
    const QString catalogue = QLatin1Char(':') + dir.file(QStringLiteral("libri.fdb"));
    arc.reset();
    const QString pdf = dir.file(QStringLiteral("vuoto.pdf"));
    CliRun r = cli({QStringLiteral("--database"), catalogue, QStringLiteral("--pdf"), pdf, QStringLiteral("--state"),
                    QStringLiteral("6")});
    // State 6 on a catalogue with no items gives an empty list: exit code 1, the message at the
    // end of stderr, and no PDF.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.trimmed().endsWith(QStringLiteral("Nessun libro da stampare."))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));

    // Only a state code reaches the statement.
    r = cli({QStringLiteral("--database"), catalogue, QStringLiteral("--pdf"), pdf, QStringLiteral("--state"),
             QStringLiteral("0 OR 1=1")});
    // A state that is not a plain number ends with the same code as a missing --pdf, and no file
    // is written.
    EXPECT_EQ(r.code, 64);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(CliReport, PathsAreTheCallersAndUsageErrorsAreTold)
{
    open();
    addItems(1);
    arc.reset();
    // Both paths relative to the folder the command runs in.
    const QString caller = dir.file(QStringLiteral("qui"));
    ASSERT_TRUE(QDir().mkpath(caller));
    ASSERT_TRUE(QFile::copy(dir.file(QStringLiteral("libri.fdb")), caller + QStringLiteral("/copia.fdb")));
    // The third argument runs the command with qui as its working folder, so copia.fdb and
    // elenco.pdf are resolved there.
    CliRun r = RunCli({QStringLiteral("report"), QStringLiteral("--database"), QStringLiteral("copia.fdb"),
                       QStringLiteral("--pdf"), QStringLiteral("elenco.pdf")},
                      {}, caller);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(pdfText(caller + QStringLiteral("/elenco.pdf")).contains(QStringLiteral("T1")));

    // Each case gives the arguments after "report" and the expected exit code: a missing --pdf, a
    // database that does not exist, and --help.
    const struct
    {
        QStringList args;
        int code;
    } cases[] = {
        {{QStringLiteral("--database"), QStringLiteral("copia.fdb")}, 64}, // no --pdf
        {{QStringLiteral("--database"), QStringLiteral("nessuno.fdb"), QStringLiteral("--pdf"),
          QStringLiteral("x.pdf")},
         2},
        {{QStringLiteral("--help")}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        r = RunCli(QStringList{QStringLiteral("report")} + c.args, {}, caller);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
    }
    // The run against the missing database must not have created its PDF.
    EXPECT_FALSE(QFile::exists(caller + QStringLiteral("/x.pdf")));
}

TEST_F(CliReport, WritesThePdfWithNoDisplayAndLinksNoWidgets)
{
    // The tool's linked libraries are read with ldd. Qt Core must be among them, and Qt Widgets
    // and Qt Print Support must not.
    const QString exe = testpaths::binDir() + QStringLiteral("/varnok-cli");
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {exe});
    ASSERT_TRUE(ldd.waitForFinished(60000));
    const QString libraries = QString::fromUtf8(ldd.readAllStandardOutput());
    ASSERT_TRUE(libraries.contains(QStringLiteral("libQt6Core"))) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QStringLiteral("libQt6Widgets"))) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QStringLiteral("libQt6PrintSupport"))) << libraries.toStdString();

    open();
    addItems(2);
    arc.reset();
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing these variables leaves the process with no display and no platform plugin chosen
    // from the environment, so the PDF has to be written without a windowing system.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    cli.setProcessEnvironment(env);
    const QString pdf = dir.file(QStringLiteral("senza.pdf"));
    cli.start(exe, {QStringLiteral("report"), QStringLiteral("--database"), dir.file(QStringLiteral("libri.fdb")),
                    QStringLiteral("--pdf"), pdf});
    // The run gets up to 120 seconds, so a hung process fails the assertion instead of blocking
    // the suite.
    ASSERT_TRUE(cli.waitForFinished(120000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("T2")));
}

} // namespace
