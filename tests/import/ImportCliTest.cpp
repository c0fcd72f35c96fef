// varnok-cli import as a user runs it, and a run killed half way.
#include "support/CatalogueFixture.h"
#include "support/CliRun.h"
#include "support/TestPaths.h"

#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"

#include <QFile>
#include <QProcess>

#include <csignal>

namespace {

// The fixture drops its own transaction and connection so the CLI process can open the catalogue.
// query() attaches again, lazily, once a run is over.
class ImportCliTest : public CatalogueFixture
{
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        // The program opens the file itself.
        tr.reset();
        conn.detach();
    }
    // Every run goes through the import subcommand.
    CliRun cli(const QStringList &args) { return RunCli(QStringList{QStringLiteral("import")} + args); }
    // Writes the bytes into the temporary folder and returns the path. A failed open is reported
    // by EXPECT, but the path is still returned.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(tmp.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // Attaches and starts a new transaction on the first query after a run, so the data committed
    // by the CLI is visible.
    QVariant query(const QString &sql)
    {
        if (!conn.isAttached()) {
            conn.attach(QString(), path, {QStringLiteral("SYSDBA"), QString()});
            tr = std::make_unique<fb::Transaction>(conn);
        }
        return scalar(sql);
    }
    QStringList db() const { return {QStringLiteral("--database"), QLatin1Char(':') + path}; }
};

TEST_F(ImportCliTest, ImportsACsvFileWithAMapping)
{
    const QString csv =
        write(QStringLiteral("libri.csv"), "Titolo\tChi\tTipo\nUno\tMario Rossi\tFilm\n\tMario Rossi\t\n");
    // Map keys match headers regardless of case ("titolo" finds "Titolo"). Both rows are imported,
    // including the one with an empty title and type. The author shared by both rows is created
    // once.
    CliRun r =
        cli(db() + QStringList{"--csv", csv, "--map", "titolo=TITOLO,Chi=_Autore,Tipo=tipo", "--separator", "tab"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("Libri importati: 2\n"))) << r.out.toStdString();
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM LIBRI")).toInt(), 2);
    EXPECT_EQ(query(QStringLiteral("SELECT TIPO FROM LIBRI WHERE TITOLO = 'Uno'")).toInt(), 2);
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM AUTORI")).toInt(), 1);
}

TEST_F(ImportCliTest, FailsWithTheErrorTextWhenNothingWasImported)
{
    const QString csv = write(QStringLiteral("male.csv"), "TITOLO;TIPO\nUno;Libro\nDue;Romanzo\n");
    // "Romanzo" is not an accepted type, so the run exits 1, names the bad value and leaves no
    // items at all.
    CliRun r = cli(db() + QStringList{"--csv", csv, "--map", "TITOLO=TITOLO,TIPO=TIPO"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Romanzo"))) << r.err.toStdString();
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM LIBRI")).toInt(), 0);

    // A mapping to an unknown field fails and names that field.
    CliRun bad = cli(db() + QStringList{"--csv", csv, "--map", "TITOLO=NESSUNO"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("NESSUNO")));
}

TEST_F(ImportCliTest, CopiesFromAnotherCatalogue)
{
    const QString other = tmp.freshCatalogue(QStringLiteral("altro.fdb"));
    {
        fb::Connection c;
        c.attach(QString(), other, {QStringLiteral("SYSDBA"), QString()});
        fb::Transaction t(c);
        t.start();
        fb::Statement(t, QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO) VALUES (1, 'Alfa', 0, 0)"))
            .execute();
        fb::Statement(t, QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO) VALUES (2, 'Beta', 0, 0)"))
            .execute();
        t.commit();
    }
    // Only 'Beta' matches "bet". A filter that matches nothing makes the run exit 1.
    CliRun r = cli(db() + QStringList{"--from", other, "--title-like", "bet"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("Libri importati: 1\n")));
    EXPECT_EQ(query(QStringLiteral("SELECT TITOLO FROM LIBRI")).toString(), QStringLiteral("Beta"));

    CliRun none = cli(db() + QStringList{"--from", other, "--title-like", "zzz"});
    EXPECT_EQ(none.code, 1);
}

TEST_F(ImportCliTest, KilledHalfWayLeavesNothingOfTheFile)
{
    QByteArray csv = "TITOLO;Autore;Traduttore\n";
    // 10000 rows with 500 distinct authors and 300 distinct translators.
    for (int i = 0; i < 10000; ++i)
        csv += "Libro " + QByteArray::number(i) + ";Autore " + QByteArray::number(i % 500) + ";Trad " +
               QByteArray::number(i % 300) + "\n";
    const QString file = write(QStringLiteral("grande.csv"), csv);
    QProcess p;
    // Runs a private copy of the CLI binary so this process can be killed.
    p.start(PrivateCliCopy(tmp.path()),
            QStringList{QStringLiteral("import")} + db() +
                QStringList{"--csv", file, "--map", "TITOLO=TITOLO,Autore=_Autore,Traduttore=_Traduttore"});
    QByteArray out;
    // Reads output until progress reaches 2000 or the process ends. A 60-second wait with no
    // output also ends the loop.
    while (!out.contains("Importazione: 2000/") && p.state() != QProcess::NotRunning && p.waitForReadyRead(60000))
        out += p.readAllStandardOutput();
    ASSERT_TRUE(out.contains("Importazione: 2000/")) << out.toStdString();
    ::kill(pid_t(p.processId()), SIGKILL);
    p.waitForFinished(10000);
    // Killed with SIGKILL, so the exit is a crash.
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);

    // Nothing from the file remains: no items, authors, links or "_" titles, although 2000 rows
    // had been processed.
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM LIBRI")).toInt(), 0);
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM LIBRI WHERE TITOLO = '_'")).toInt(), 0);
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM AUTORI")).toInt(), 0);
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM AUTORILIBRI")).toInt(), 0);
}

TEST_F(ImportCliTest, ColumnsByHeaderOrNumberAndFilesWithoutAHeaderRefused)
{
    // Without --map the headers that name a field are taken; a file whose
    // first line names none is refused rather than imported as "_" titles.
    QByteArray noise;
    // Deterministic bytes, so every run feeds the same noise.
    for (int i = 0; i < 4096; ++i)
        noise += char((i * 7919 + 13) % 256);
    const struct
    {
        const char *name;
        QByteArray file;
        QStringList map;
        int code;
        QStringList titles;
    } cases[] = {
        {"headers name the fields", "titolo;ANNO\nUno;1990\nDue;1991\n", {}, 0, {"Due", "Uno"}},
        {"random bytes", noise, {}, 1, {}},
        {"a header with a leading blank", " TITOLO;x\nUno;y\n", {"--map", "TITOLO=TITOLO"}, 0, {"Uno"}},
        {"a repeated header by its number", "A;A;A\nx;Uno;z\n", {"--map", "#2=TITOLO"}, 0, {"Uno"}},
        {"a number past the last column", "A;B\nx;y\n", {"--map", "#3=TITOLO"}, 1, {}},
    };
    // Each case runs against an emptied catalogue; the database is cleared again at the end of the
    // loop.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString csv = write(QStringLiteral("in.csv"), c.file);
        const CliRun r = cli(db() + QStringList{"--csv", csv} + c.map);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        QStringList titles;
        const int n = query(QStringLiteral("SELECT COUNT(*) FROM LIBRI")).toInt();
        // Titles are read one at a time in title order, using 1-based ROWS n TO n.
        for (int i = 0; i < n; ++i)
            titles << query(QStringLiteral("SELECT TITOLO FROM LIBRI ORDER BY TITOLO ROWS %1 TO %1").arg(i + 1))
                          .toString();
        EXPECT_EQ(titles, c.titles);
        if (c.code != 0) {
            EXPECT_FALSE(r.err.isEmpty());
        }
        // Closes the test's handle, empties LIBRI and detaches again, so the next CLI run can open
        // the file.
        tr.reset();
        conn.detach();
        conn.attach(QString(), path, {QStringLiteral("SYSDBA"), QString()});
        {
            fb::Transaction t(conn);
            t.start();
            fb::Statement(t, QStringLiteral("DELETE FROM LIBRI")).execute();
            t.commit();
        }
        conn.detach();
    }
}

TEST_F(ImportCliTest, ARelativeFileIsReadInTheCallersFolder)
{
    write(QStringLiteral("qui.csv"), "TITOLO\nQui\n");
    // Runs the CLI with the temporary folder as its working directory, so "qui.csv" is resolved
    // there.
    const CliRun r = RunCli(QStringList{"import"} + db() + QStringList{"--csv", "qui.csv"}, QString(), tmp.path());
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(query(QStringLiteral("SELECT TITOLO FROM LIBRI")).toString(), QStringLiteral("Qui"));
}

class CliSourceCatalogue : public ImportCliTest
{
protected:
    // Creates altro.fdb, runs the statements in one transaction and detaches before returning, so
    // the CLI can open the file.
    QString source(const QStringList &statements)
    {
        const QString other = tmp.freshCatalogue(QStringLiteral("altro.fdb"));
        fb::Connection c;
        c.attach(QString(), other, {QStringLiteral("SYSDBA"), QString()});
        {
            fb::Transaction t(c);
            t.start();
            for (const QString &sql : statements)
                fb::Statement(t, sql).execute();
            t.commit();
        }
        c.detach();
        return other;
    }
};

TEST_F(CliSourceCatalogue, StatesAreKeptUnlessForSaleIsAsked)
{
    const QString other = source({"INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO) VALUES (1, 'Venduto', 0, 2)",
                                  "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO) VALUES (2, 'Nascosto', 0, 5)"});
    CliRun kept = cli(db() + QStringList{"--from", other});
    EXPECT_EQ(kept.code, 0) << kept.err.toStdString();
    // LIST over the ordered subquery gives "2,5": the sold and hidden states are kept.
    EXPECT_EQ(query(QStringLiteral("SELECT LIST(STATO) FROM (SELECT STATO FROM LIBRI ORDER BY STATO)")).toString(),
              QStringLiteral("2,5"));
    // The test's handle is closed so the second run can open the catalogue.
    tr.reset();
    conn.detach();
    CliRun onSale = cli(db() + QStringList{"--from", other, "--for-sale"});
    EXPECT_EQ(onSale.code, 0) << onSale.err.toStdString();
    // The second run adds two more items with state 0. The first two are 2 and 5, so only the new
    // ones match.
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM LIBRI WHERE STATO = 0")).toInt(), 2);
}

TEST_F(CliSourceCatalogue, ARunThatStopsHalfWayExitsWithAFailure)
{
    QStringList rows = {"ALTER TABLE LIBRI DROP CONSTRAINT FK_LIBRI_EDITORE",
                        "INSERT INTO CATEGORIE (ID, NOME) VALUES (1, NULL)"};
    // No publisher names: the list goes by series number, so the broken key comes last.
    for (int i = 1; i <= 30; ++i)
        rows << QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, NUMCOLL, CATEGORIA, EDITORE) "
                               "VALUES (%1, 'T%1', 0, 0, '%2', %3, %4)")
                    .arg(i)
                    .arg(i, 3, 10, QLatin1Char('0'))
                    .arg(i % 3 == 0 ? QStringLiteral("1") : QStringLiteral("NULL"))
                    .arg(i == 30 ? QStringLiteral("999") : QStringLiteral("NULL"));
    // Every third item, 3 through 30, uses the nameless category, which is 10 items. Item 30 also
    // has the missing publisher 999.
    const QString other = source(rows);
    const CliRun r = cli(db() + QStringList{"--from", other});
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Import: EDITORE non trovato."))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Importazione non completata"))) << r.err.toStdString();
    // The nameless category stopped nothing: only the broken item is missing.
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM LIBRI")).toInt(), 29);
    // Of the 10 items with the nameless category, item 30 failed, which leaves 9.
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM LIBRI WHERE CATEGORIA IS NOT NULL")).toInt(), 9);
}

} // namespace
