// varnok-cli import as a user runs it, and a run killed half way.
#include "support/CatalogueFixture.h"
#include "support/CliRun.h"
#include "support/TestPaths.h"

#include "catalogue/fb/FbStatement.h"

#include <QFile>
#include <QProcess>

#include <csignal>

namespace {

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
    CliRun cli(const QStringList &args) { return RunCli(QStringList{QStringLiteral("import")} + args); }
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(tmp.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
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
    CliRun r = cli(db() + QStringList{"--csv", csv, "--map", "TITOLO=TITOLO,TIPO=TIPO"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Romanzo"))) << r.err.toStdString();
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM LIBRI")).toInt(), 0);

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
    for (int i = 0; i < 10000; ++i)
        csv += "Libro " + QByteArray::number(i) + ";Autore " + QByteArray::number(i % 500) + ";Trad " +
               QByteArray::number(i % 300) + "\n";
    const QString file = write(QStringLiteral("grande.csv"), csv);
    QProcess p;
    p.start(PrivateCliCopy(tmp.path()),
            QStringList{QStringLiteral("import")} + db() +
                QStringList{"--csv", file, "--map", "TITOLO=TITOLO,Autore=_Autore,Traduttore=_Traduttore"});
    QByteArray out;
    while (!out.contains("Importazione: 2000/") && p.state() != QProcess::NotRunning && p.waitForReadyRead(60000))
        out += p.readAllStandardOutput();
    ASSERT_TRUE(out.contains("Importazione: 2000/")) << out.toStdString();
    ::kill(pid_t(p.processId()), SIGKILL);
    p.waitForFinished(10000);
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM LIBRI")).toInt(), 0);
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM LIBRI WHERE TITOLO = '_'")).toInt(), 0);
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM AUTORI")).toInt(), 0);
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM AUTORILIBRI")).toInt(), 0);
}

} // namespace
