// varnok-cli report: the stock list from a script.
#include "ReportFixture.h"

#include "support/CliRun.h"

#include <QFile>

namespace {

CliRun cli(const QStringList &args)
{
    return RunCli(QStringList{QStringLiteral("report")} + args);
}

class CliReport : public ReportFixture
{
};

TEST_F(CliReport, WritesTheListOfOneStateOrOfEveryItem)
{
    open();
    addItems(4);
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
    EXPECT_TRUE(pdfInfo(sold).pageSize.startsWith(QStringLiteral("842 x 595")));

    const QString all = dir.file(QStringLiteral("tutti.pdf"));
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
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.trimmed().endsWith(QStringLiteral("Nessun libro da stampare."))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));

    // Only a state code reaches the statement.
    r = cli({QStringLiteral("--database"), catalogue, QStringLiteral("--pdf"), pdf, QStringLiteral("--state"),
             QStringLiteral("0 OR 1=1")});
    EXPECT_EQ(r.code, 2);
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace
