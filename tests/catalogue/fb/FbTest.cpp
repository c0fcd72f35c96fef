// The Firebird layer on real catalogue files.
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbError.h"
#include "catalogue/fb/FbScript.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"
#include "support/FirebirdServer.h"
#include "support/TempDir.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// An empty host with SYSDBA attaches to the local file; the remote test passes a host and password
// instead.
const fb::Credentials kEmbedded{QStringLiteral("SYSDBA"), QString()};

// Runs a one-row query and gives its first column as an int; a query with no row is counted as a
// test failure.
int countRows(fb::Transaction &tr, const QString &sql)
{
    fb::Statement st(tr, sql);
    st.open();
    EXPECT_TRUE(st.fetch());
    return st.value(0).toInt();
}

// Each test gets a fresh catalogue in a temporary folder and an attached connection; members are
// destroyed in reverse order, so conn is released before dir.
class FbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = dir.freshCatalogue();
        conn.attach(QString(), file, kEmbedded);
    }
    TempDir dir;
    QString file;
    fb::Connection conn;
};

// commitRetaining keeps an open cursor reading, and rollback undoes only what came after the last
// commit.
TEST_F(FbTest, CommitRetainingKeepsAnOpenCursorAndRollbackUndoes)
{
    fb::Transaction tr(conn);
    fb::Statement ins(tr, QStringLiteral("INSERT INTO PAROLE (ID, PAROLA) VALUES (GEN_ID(PAROLE_ID_GEN, 1), :P)"));
    for (int i = 0; i < 50; ++i) {
        ins.setParam(QStringLiteral("P"), QStringLiteral("w%1").arg(i));
        ins.execute();
    }
    tr.commit();

    fb::Statement sel(tr, QStringLiteral("SELECT PAROLA FROM PAROLE ORDER BY ID"));
    sel.open();
    ASSERT_TRUE(sel.fetch());
    EXPECT_EQ(sel.value(0).toString(), QStringLiteral("w0"));
    fb::Statement(tr, QStringLiteral("UPDATE PAROLE SET PAROLA = 'x' WHERE ID = 50")).execute();
    // The cursor has read one row; after commitRetaining it goes on, and 1 + 49 gives 50 rows.
    tr.commitRetaining();
    int rows = 1;
    while (sel.fetch())
        ++rows;
    EXPECT_EQ(rows, 50);

    fb::Statement(tr, QStringLiteral("DELETE FROM PAROLE")).execute();
    EXPECT_EQ(countRows(tr, QStringLiteral("SELECT COUNT(*) FROM PAROLE")), 0);
    // Rollback undoes only the DELETE, since the inserts and the update were committed before it;
    // afterwards tr reports inactive, and countRows is run on it again.
    tr.rollback();
    EXPECT_FALSE(tr.isActive());
    EXPECT_EQ(countRows(tr, QStringLiteral("SELECT COUNT(*) FROM PAROLE")), 50);
}

// Values of several types go in by parameter and come back unchanged, along with the column data
// of the query.
TEST_F(FbTest, ValuesRoundTripWithNullsAndBlobs)
{
    fb::Transaction tr(conn);
    const QString rtf = QStringLiteral("{\\rtf1 perché €}");
    fb::Statement ins(tr, QStringLiteral(
        "INSERT INTO LIBRI (ID, TITOLO, TIPO, PREZZO, ISBN, COMPRADATA, TESTO, LINGUA) "
        "VALUES (:ID, :TITOLO, :TIPO, :PREZZO, :ISBN, :DATA, :TESTO, :LINGUA)"));
    // The lower-case "id" binds :ID.
    ins.setParam(QStringLiteral("id"), 7); // names are case-insensitive
    ins.setParam(QStringLiteral("TITOLO"), QStringLiteral("Città 'e' \"virgolette\""));
    ins.setParam(QStringLiteral("TIPO"), 0);
    ins.setParam(QStringLiteral("PREZZO"), 12.5);
    ins.setParam(QStringLiteral("ISBN"), QStringLiteral("978"));
    ins.setParam(QStringLiteral("DATA"), QDate(2031, 3, 3));
    // A QByteArray goes into the BLOB TESTO; the UTF-8 bytes are decoded again for the comparison.
    ins.setParam(QStringLiteral("TESTO"), rtf.toUtf8());
    // An empty QVariant binds SQL NULL, which isNull(5) reports below.
    ins.setParam(QStringLiteral("LINGUA"), QVariant());
    ins.execute();
    EXPECT_EQ(ins.affectedRows(), 1);

    fb::Statement sel(tr, QStringLiteral("SELECT TITOLO, PREZZO, ISBN, COMPRADATA, TESTO, LINGUA, ID FROM LIBRI"));
    sel.open();
    ASSERT_TRUE(sel.fetch());
    EXPECT_EQ(sel.value(0).toString(), QStringLiteral("Città 'e' \"virgolette\""));
    EXPECT_DOUBLE_EQ(sel.value(1).toDouble(), 12.5);
    EXPECT_EQ(sel.value(2).toString(), QStringLiteral("978")); // CHAR without its trailing blanks
    EXPECT_EQ(sel.value(3).toDate(), QDate(2031, 3, 3));
    EXPECT_EQ(QString::fromUtf8(sel.value(4).toByteArray()), rtf);
    EXPECT_TRUE(sel.isNull(5));
    // The column length stays the declared 20 although the value comes back without padding.
    EXPECT_EQ(sel.column(2).length, 20);
    EXPECT_EQ(sel.column(6).type, fb::ColumnType::Integer);
    // columnIndex matches the name without regard to case.
    EXPECT_EQ(sel.columnIndex(QStringLiteral("testo")), 4);
    EXPECT_NE(sel.blobId(4), 0u);
    EXPECT_FALSE(sel.fetch());
}

// 40 characters are more than PAROLA takes, and the error keeps the engine's text with
// "truncation".
TEST_F(FbTest, TooLongTextIsRefusedWithTheEngineMessage)
{
    fb::Transaction tr(conn);
    fb::Statement ins(tr, QStringLiteral("INSERT INTO PAROLE (ID, PAROLA) VALUES (1, :P)"));
    ins.setParam(QStringLiteral("P"), QString(40, QLatin1Char('x')));
    try {
        ins.execute();
        FAIL() << "no error";
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("truncation"))) << e.what();
    }
}

TEST_F(FbTest, GeneratorsAndProcedures)
{
    fb::Transaction tr(conn);
    fb::Statement gen(tr, QStringLiteral("SELECT GEN_ID(AUTORI_ID_GEN, 1) FROM RDB$DATABASE"));
    gen.open();
    ASSERT_TRUE(gen.fetch());
    const qint64 first = gen.value(0).toLongLong();
    // Opening the same statement again runs it again, so the generator moves one step: first + 1.
    gen.open();
    ASSERT_TRUE(gen.fetch());
    EXPECT_EQ(gen.value(0).toLongLong(), first + 1);

    fb::Statement(tr, QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO) VALUES (1, 'a', 0)")).execute();
    fb::Statement proc(tr, QStringLiteral("EXECUTE PROCEDURE DUPLICA_LIBRI(:ORIG, :NUOVO)"));
    proc.setParam(QStringLiteral("ORIG"), 1);
    proc.setParam(QStringLiteral("NUOVO"), 2);
    EXPECT_NO_THROW(proc.execute());
}

// split cuts at the current terminator, skipping those in single or double quotes and comments;
// SET TERM changes the terminator and is not returned, and terminators are dropped from the parts.
TEST(FbScriptTest, SplitsOnTerminatorsOutsideQuotesAndComments)
{
    const QStringList parts = fb::Script::split(QStringLiteral(
        "INSERT INTO T VALUES ('a;b'); -- c; d\n"
        "/* e; f */ COMMIT;\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE P AS BEGIN X = 1; Y = 2; END^\n"
        "SET TERM ; ^\n"
        "SELECT \"x;y\" FROM T;"));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("INSERT INTO T VALUES ('a;b')"));
    // The comments before COMMIT stay in its part, so only its end is checked.
    EXPECT_TRUE(parts[1].endsWith(QStringLiteral("COMMIT")));
    EXPECT_EQ(parts[2], QStringLiteral("CREATE PROCEDURE P AS BEGIN X = 1; Y = 2; END"));
    EXPECT_EQ(parts[3], QStringLiteral("SELECT \"x;y\" FROM T"));
}

// run executes each COMMIT in the script on tr, so the closing rollback undoes only the insert
// after the last COMMIT.
TEST_F(FbTest, ScriptRunsCommitInsideAndProcedureBodies)
{
    fb::Transaction tr(conn);
    fb::Script::run(tr, QStringLiteral(
        "INSERT INTO PAROLE (ID, PAROLA) VALUES (1, 'uno;due');\n"
        "COMMIT;\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE CONTA RETURNS (N INTEGER) AS BEGIN SELECT COUNT(*) FROM PAROLE INTO :N; SUSPEND; END^\n"
        "SET TERM ; ^\n"
        "COMMIT;\n"
        "INSERT INTO PAROLE (ID, PAROLA) VALUES (2, 'tre');\n"));
    tr.rollback(); // the last insert was after the final COMMIT
    // CONTA counts PAROLE: 1 means insert 1 was kept and insert 2 was undone.
    EXPECT_EQ(countRows(tr, QStringLiteral("SELECT N FROM CONTA")), 1);
    fb::Statement sel(tr, QStringLiteral("SELECT PAROLA FROM PAROLE"));
    sel.open();
    ASSERT_TRUE(sel.fetch());
    EXPECT_EQ(sel.value(0).toString(), QStringLiteral("uno;due"));
}

// run stops at the broken second statement, so the third never runs while the first stays visible
// in tr: count 1.
TEST_F(FbTest, ScriptStopsAtTheFirstErrorWithItsText)
{
    fb::Transaction tr(conn);
    try {
        fb::Script::run(tr, QStringLiteral("INSERT INTO PAROLE (ID, PAROLA) VALUES (1, 'a'); SELEC nothing; "
                                           "INSERT INTO PAROLE (ID, PAROLA) VALUES (2, 'b');"));
        FAIL() << "no error";
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("Token unknown"))) << e.what();
    }
    EXPECT_EQ(countRows(tr, QStringLiteral("SELECT COUNT(*) FROM PAROLE")), 1);
}

// Attaching to a missing path throws fb::Error naming the file with the engine's message, and the
// connection stays unattached.
TEST(FbConnectionTest, MissingFileGivesTheEngineText)
{
    fb::Connection conn;
    try {
        conn.attach(QString(), QStringLiteral("/nonexistent/folder/nothing.fdb"), kEmbedded);
        FAIL() << "attached to a missing file";
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("nothing.fdb"))) << e.what();
        EXPECT_TRUE(e.text().contains(QStringLiteral("No such file"), Qt::CaseInsensitive) ||
                    e.text().contains(QStringLiteral("I/O error"))) << e.what();
    }
    EXPECT_FALSE(conn.isAttached());
}

// After the commit a separate isql-fb process opens the same file while this connection is
// attached and sees the row.
TEST_F(FbTest, ASecondProcessOpensTheSameFile)
{
    fb::Transaction tr(conn);
    fb::Statement(tr, QStringLiteral("INSERT INTO PAROLE (ID, PAROLA) VALUES (1, 'condivisa')")).execute();
    tr.commit();
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                                           QStringLiteral("-user"), QStringLiteral("SYSDBA"), file});
    ASSERT_TRUE(isql.waitForStarted(5000));
    isql.write("SELECT PAROLA FROM PAROLE;\n");
    // Closing the input gives isql its end of input, so it runs the query and exits.
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(20000));
    const QString out = QString::fromUtf8(isql.readAll());
    EXPECT_TRUE(out.contains(QStringLiteral("condivisa"))) << out.toStdString();
}

TEST_F(FbTest, RemoteProviderAttachesThroughTheServer)
{
    // The machine's own security database stays as it was.
    const auto digest = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    };
    const QString system = QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb");
    const QByteArray before = digest(system);
    QString why;
    // Skipped, with the reason in why, when no server can be started.
    if (!testfb::ensureServer(&why))
        GTEST_SKIP() << "Firebird server cannot run here: " << why.toStdString();
    // The local connection is released before the server attaches to the same file.
    conn.detach();
    fb::Connection remote;
    remote.attach(testfb::serverHost(), file, {QStringLiteral("SYSDBA"), testfb::serverPassword()});
    fb::Transaction tr(remote);
    // Revision 25 is the template's, as SchemaTest checks.
    EXPECT_EQ(countRows(tr, QStringLiteral("SELECT REVISION FROM VERSIONE WHERE ID = 1")), 25);
    tr.commit();

    fb::Connection wrong;
    EXPECT_THROW(wrong.attach(testfb::serverHost(), file, {QStringLiteral("SYSDBA"), QStringLiteral("bad")}),
                 fb::Error);
    // The two attaches through the server, the right and the wrong password, leave the system
    // security file as it was.
    EXPECT_EQ(digest(system), before);
}

} // namespace
