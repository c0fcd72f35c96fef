// varnok-cli export: the default export list or named fields, one state or all.
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"
#include "support/CliRun.h"
#include "support/TempDir.h"
#include "support/WorkbookReader.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Puts "export" before the given options, so each test passes only its options.
CliRun cli(const QStringList &args)
{
    return RunCli(QStringList{QStringLiteral("export")} + args);
}

class ExportCli : public ::testing::Test
{
protected:
    // Fills a fresh catalogue with one publisher, two items and one author linked only to item 1.
    // Item 1 has STATO 0 and TIPO 0; item 2 has STATO 2 and TIPO 1. Everything is committed and
    // detached before any command runs.
    void SetUp() override
    {
        catalogue = dir.freshCatalogue(QStringLiteral("libri.fdb"));
        fb::Connection conn;
        conn.attach(QString(), catalogue, {QStringLiteral("SYSDBA"), QString()});
        fb::Transaction tr(conn);
        for (const char *sql :
             {"INSERT INTO EDITORI (ID, NOME) VALUES (1, 'P1')",
              "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, EDITORE, NUMCOLL) VALUES (1, 'Uno', 0, 0, 1, '7')",
              "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, EDITORE, NUMCOLL) VALUES (2, 'Due', 1, 2, 1, '8')",
              "INSERT INTO AUTORI (ID, NOME) VALUES (1, 'Rossi')",
              "INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (1, 1, 0)"})
            fb::Statement(tr, QString::fromLatin1(sql)).execute();
        tr.commit();
        conn.detach();
    }
    // The leading ':' marks a local path, as in the upgrade tests.
    QString db() const { return QLatin1Char(':') + catalogue; }
    QString target() const { return dir.file(QStringLiteral("out.xlsx")); }

    TempDir dir;
    QString catalogue;
};

// With --state 0 only item 1 is exported: row 2 holds the headers and row 3 the item, three rows
// in all. NUMCOLL '7' appears as 0007 and TIPO 0 as Libro.
TEST_F(ExportCli, DefaultListOfOneState)
{
    const CliRun r = cli({QStringLiteral("--database"), db(), QStringLiteral("--xlsx"), target(),
                          QStringLiteral("--state"), QStringLiteral("0")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    WorkbookReader wb(target());
    ASSERT_TRUE(wb.ok()) << wb.error().toStdString();
    ASSERT_EQ(wb.rowCount(), 3);
    EXPECT_EQ(wb.rowTexts(2).value(4), QStringLiteral("AUTORI"));
    EXPECT_EQ(wb.rowTexts(3).mid(2, 3), (QStringList{"0007", "Uno", "Rossi"}));
    EXPECT_EQ(wb.cell(3, 15).value.toString(), QStringLiteral("Libro"));
}

// Without --state every item is exported. cSTATO gives a column headed STATO that holds the
// state's text: empty for state 0 and Venduto for state 2. NUMCOLL is headed NUM and padded to
// four digits.
TEST_F(ExportCli, NamedFieldsOfEveryItem)
{
    const CliRun r = cli({QStringLiteral("--database"), db(), QStringLiteral("--xlsx"), target(),
                          QStringLiteral("--fields"), QStringLiteral("ID,cSTATO,TITOLO,NUMCOLL,TIPO")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    WorkbookReader wb(target());
    ASSERT_EQ(wb.rowCount(), 4);
    EXPECT_EQ(wb.rowTexts(2), (QStringList{"ID", "STATO", "TITOLO", "NUM", "TIPO"}));
    EXPECT_EQ(wb.rowTexts(3), (QStringList{"1", "", "Uno", "0007", "Libro"}));
    EXPECT_EQ(wb.rowTexts(4), (QStringList{"2", "Venduto", "Due", "0008", "Musica"}));
}

// A --state that is not a plain number is a usage error (64); an unknown field or the state 5
// passes parsing but fails with 1. Every case must write to standard error and must leave no
// non-empty output file.
TEST_F(ExportCli, BadArgumentsAndFieldsFailWithoutAFile)
{
    const struct
    {
        QStringList args;
        int code;
    } cases[] = {
        // A command line that makes no sense is a usage error, as for every command.
        {{QStringLiteral("--database"), db()}, 64},
        {{QStringLiteral("--database"), db(), QStringLiteral("--xlsx"), target(), QStringLiteral("--state"),
          QStringLiteral("0 OR 1=1")},
         64},
        {{QStringLiteral("--database"), db(), QStringLiteral("--xlsx"), target(), QStringLiteral("--fields"),
          QStringLiteral("ID,NOPE")},
         1},
        {{QStringLiteral("--database"), db(), QStringLiteral("--xlsx"), target(), QStringLiteral("--state"),
          QStringLiteral("5")},
         1},
    };
    for (const auto &c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        // An empty file left behind is tolerated; only a non-empty one fails the check.
        EXPECT_FALSE(QFile::exists(target()) && QFile(target()).size() > 0) << c.args.join(' ').toStdString();
    }
}

} // namespace
