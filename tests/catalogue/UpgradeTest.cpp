// The schema upgrade on real catalogue files at older revisions.
#include "CatalogueBuilder.h"
#include "catalogue/SchemaUpgrade.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"
#include "core/Diag.h"
#include "core/HeadlessDiag.h"
#include "core/Seams.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Keeps every line, also after the window was freed.
class RecordingDiag : public HeadlessDiag
{
public:
    void begin() override
    {
        ++begins;
        HeadlessDiag::begin();
    }
    void log(const QString &text) override
    {
        HeadlessDiag::log(text);
        if (exists())
            all << DiagLines(text);
    }
    QStringList lines() const { return all; }
    QStringList all;
    int begins = 0;
};

const fb::Credentials kEmbedded{QStringLiteral("SYSDBA"), QString()};

class UpgradeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setDiagSink(&diag);
        setUserDialogs(&dialogs);
        DBUpdater::setProgramEnd([this](int code) { endedWith = code; });
    }
    void TearDown() override
    {
        setDiagSink(nullptr);
        setUserDialogs(nullptr);
        DBUpdater::setProgramEnd({});
    }
    QString oldCatalogue(int revision)
    {
        const QString file = dir.file(QStringLiteral("old%1.fdb").arg(revision));
        catalogue_builder::build(testpaths::sourceDir() + QStringLiteral("/src/catalogue/schema"), file, revision);
        return file;
    }
    void writeFile(const QString &name, const QByteArray &text)
    {
        QFile f(dir.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    DBUpdater::Outcome upgrade(const QString &file)
    {
        conn.attach(QString(), file, kEmbedded);
        DBUpdater up(conn, dir.path());
        return up.UpgradeSchema();
    }
    QList<QVariant> row(const QString &sql)
    {
        fb::Transaction tr(conn);
        fb::Statement st(tr, sql);
        st.open();
        QList<QVariant> out;
        if (st.fetch())
            for (int i = 0; i < st.columnCount(); ++i)
                out << st.value(i);
        return out;
    }

    TempDir dir;
    RecordingDiag diag;
    ScriptedDialogs dialogs;
    fb::Connection conn;
    int endedWith = -1;
};

TEST_F(UpgradeTest, CurrentCatalogueNeedsNothingAndShowsNoWindow)
{
    EXPECT_EQ(upgrade(dir.freshCatalogue()), DBUpdater::Nothing);
    EXPECT_TRUE(diag.lines().isEmpty());
    EXPECT_EQ(diag.begins, 0);
    EXPECT_EQ(endedWith, -1);
}

TEST_F(UpgradeTest, Revision18ComesUpToDateKeepingComments)
{
    const QString file = oldCatalogue(18);
    {
        fb::Connection c;
        c.attach(QString(), file, kEmbedded);
        fb::Transaction tr(c);
        fb::Statement(tr, QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, DURATA, TESTO) VALUES "
                                         "(1, 'a', 0, 120, '{\\rtf1 commento prezioso}')")).execute();
        tr.commit();
    }
    EXPECT_EQ(upgrade(file), DBUpdater::Upgraded);
    const QStringList expected = {QStringLiteral("Aggiornamento database:"), "Update 19", "Update 20", "Update 21",
                                  "Update 22", "Update 23", "Update 24", "Update 25",
                                  QStringLiteral("Aggiornamento completato con successo.")};
    EXPECT_EQ(diag.lines(), expected);
    EXPECT_EQ(row(QStringLiteral("SELECT HIGHVERSION, LOWVERSION, REVISION, BUILD FROM VERSIONE")),
              (QList<QVariant>{1, 2, 25, 63}));
    const QList<QVariant> item = row(QStringLiteral("SELECT DURATA, TESTO, DATAMOD FROM LIBRI WHERE ID = 1"));
    ASSERT_EQ(item.size(), 3);
    EXPECT_EQ(item[0].typeId(), QMetaType::Double);
    EXPECT_EQ(item[1].toByteArray(), QByteArray("{\\rtf1 commento prezioso}"));
    EXPECT_TRUE(item[2].isNull());
    EXPECT_EQ(endedWith, -1);
}

TEST_F(UpgradeTest, LowVersionOneIsOnlyStamped)
{
    const QString file = dir.freshCatalogue();
    {
        fb::Connection c;
        c.attach(QString(), file, kEmbedded);
        fb::Transaction tr(c);
        fb::Statement(tr, QStringLiteral("UPDATE VERSIONE SET LOWVERSION = 1")).execute();
        tr.commit();
    }
    EXPECT_EQ(upgrade(file), DBUpdater::Upgraded);
    EXPECT_EQ(diag.lines(), QStringList({QStringLiteral("Aggiornamento database:"),
                                         QStringLiteral("Aggiornamento completato con successo.")}));
    EXPECT_EQ(row(QStringLiteral("SELECT LOWVERSION, BUILD FROM VERSIONE")), (QList<QVariant>{2, 63}));
}

TEST_F(UpgradeTest, OlderHeadersAreSkippedAndKept)
{
    writeFile(QStringLiteral("Update03.sql"), "BDE 5\nDELETE FROM TIPOAUT;\n");
    writeFile(QStringLiteral("Update04.sql"), "DELETE FROM TIPOAUT;\n");
    EXPECT_EQ(upgrade(dir.freshCatalogue()), DBUpdater::Upgraded);
    EXPECT_EQ(diag.lines(), QStringList({QStringLiteral("Aggiornamento database:"), dir.file("Update03.sql"),
                                         dir.file("Update04.sql"),
                                         QStringLiteral("Aggiornamento completato con successo.")}));
    EXPECT_TRUE(QFile::exists(dir.file("Update03.sql")));
    EXPECT_TRUE(QFile::exists(dir.file("Update04.sql")));
    EXPECT_GT(row(QStringLiteral("SELECT COUNT(*) FROM TIPOAUT")).value(0).toInt(), 0);
}

TEST_F(UpgradeTest, FilesForThisProgramRunOnceAndAreDeleted)
{
    writeFile(QStringLiteral("Update01.sql"), "UNIDAC 1\nINSERT INTO PAROLE (ID, PAROLA) VALUES (99, 'nuova');\nCOMMIT;\n");
    EXPECT_EQ(upgrade(dir.freshCatalogue()), DBUpdater::Upgraded);
    EXPECT_FALSE(QFile::exists(dir.file("Update01.sql")));
    EXPECT_EQ(row(QStringLiteral("SELECT PAROLA FROM PAROLE WHERE ID = 99")).value(0).toString(), QStringLiteral("nuova"));
}

TEST_F(UpgradeTest, FailingFileLogsErrorAndScriptThenEndsTheProgram)
{
    writeFile(QStringLiteral("Update05.sql"), "UNIDAC 1\nSELEC broken;\n");
    EXPECT_EQ(upgrade(dir.freshCatalogue()), DBUpdater::Failed);
    const QStringList lines = diag.lines();
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[1], dir.file("Update05.sql"));
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("Token unknown")));
    EXPECT_TRUE(lines.contains(QStringLiteral("SELEC broken;")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Aggiornamento terminato con errori.")));
    EXPECT_EQ(lines.last(), QStringLiteral("Se i problemi persistono contatta l'assistenza."));
    EXPECT_TRUE(QFile::exists(dir.file("Update05.sql")));
    EXPECT_EQ(dialogs.messages(), QStringList({QStringLiteral("Errore:|Non riesco ad aprire il database.")}));
    EXPECT_EQ(endedWith, 2);
}

TEST_F(UpgradeTest, Revision10CannotBeUpgraded)
{
    EXPECT_EQ(upgrade(oldCatalogue(10)), DBUpdater::Failed);
    EXPECT_EQ(dialogs.messages(), QStringList({QStringLiteral("Errore:|Non riesco ad aprire il database.")}));
    EXPECT_EQ(endedWith, 2);
}

TEST_F(UpgradeTest, MissingFileFailsThroughTheConnector)
{
    DBUpdater up(conn, dir.path());
    up.setConnector([this] { conn.attach(QString(), dir.file("absent.fdb"), kEmbedded); });
    EXPECT_EQ(up.UpgradeSchema(), DBUpdater::Failed);
    EXPECT_EQ(endedWith, 2);
}

} // namespace
