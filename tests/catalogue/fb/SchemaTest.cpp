// The catalogue schema of the template and of the older revisions.
#include "CatalogueBuilder.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbError.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace {

// An empty host with SYSDBA attaches to the local file.
const fb::Credentials kEmbedded{QStringLiteral("SYSDBA"), QString()};

// Each test gets a fresh catalogue and one transaction for the whole test; members are destroyed
// in reverse order, tr before conn and conn before dir.
class SchemaTest : public ::testing::Test
{
protected:
    void SetUp() override { conn.attach(QString(), dir.freshCatalogue(), kEmbedded); }

    void exec(const QString &sql) { fb::Statement(tr, sql).execute(); }
    // First column of the first row, or an empty QVariant when the query gives no row.
    QVariant scalar(const QString &sql)
    {
        fb::Statement st(tr, sql);
        st.open();
        return st.fetch() ? st.value(0) : QVariant();
    }
    // The statement is only prepared, never opened: the column names come from the prepared query,
    // in order.
    QStringList columns(const QString &relation)
    {
        fb::Statement st(tr, QStringLiteral("SELECT * FROM %1").arg(relation));
        QStringList names;
        for (const fb::Column &c : st.columns())
            names << c.name;
        return names;
    }
    // An item with an author, a keyword, two languages and an image.
    void insertItem(int id)
    {
        // Callers must insert AUTORI 1 and PAROLE 1 first; LINGUE 2 and 3 come with the template.
        exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO) VALUES (%1, 'Titolo %1', 0)").arg(id));
        exec(QStringLiteral("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (1, %1, 0)").arg(id));
        exec(QStringLiteral("INSERT INTO PAROLELIBRI (LIBRO, PAROLA) VALUES (%1, 1)").arg(id));
        exec(QStringLiteral("INSERT INTO LINGUEEX (LIBRO, LINGUA) VALUES (%1, 2)").arg(id));
        exec(QStringLiteral("INSERT INTO LINGUESUBT (LIBRO, LINGUA) VALUES (%1, 3)").arg(id));
        // The IMMAGINI ID is taken from its generator.
        exec(QStringLiteral("INSERT INTO IMMAGINI (ID, LIBRO, PATH, TIPO) VALUES (GEN_ID(IMMAGINI_ID_GEN, 1), %1, 'a.jpg', 0)").arg(id));
    }

    TempDir dir;
    fb::Connection conn;
    fb::Transaction tr{conn};
};

TEST_F(SchemaTest, TemplateHasVersionRolesAndStartingRows)
{
    fb::Statement v(tr, QStringLiteral("SELECT HIGHVERSION, LOWVERSION, REVISION, BUILD FROM VERSIONE WHERE ID = 1"));
    v.open();
    ASSERT_TRUE(v.fetch());
    EXPECT_EQ(QList<int>({v.value(0).toInt(), v.value(1).toInt(), v.value(2).toInt(), v.value(3).toInt()}),
              QList<int>({1, 2, 25, 63}));

    // Roles numbered 0.. without gaps, each with a name; 7 exists for the music tab.
    const int maxId = scalar(QStringLiteral("SELECT MAX(ID) FROM TIPOAUT")).toInt();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TIPOAUT")).toInt(), maxId + 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MIN(ID) FROM TIPOAUT")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TIPOAUT WHERE TRIM(DESCR) = ''")).toInt(), 0);
    EXPECT_GE(maxId, 7);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NOME FROM LINGUE WHERE ID = 1")).toString(), QStringLiteral("Italiano"));
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM FORMATI")).toInt(), 0);
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM SUPPORTI")).toInt(), 0);
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM TIPOAUDIO")).toInt(), 0);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT CODE FROM XSQL WHERE ID = 1")).toString().contains(QStringLiteral("VENDIDATA")));
}

// Each view must give exactly these columns in this order.
TEST_F(SchemaTest, ViewsDeliverTheirColumns)
{
    const struct
    {
        const char *view;
        QStringList columns;
    } cases[] = {
        {"VSCONTI", {"ID", "SCONTO", "STATO"}},
        {"STAT_AUTORI", {"ID", "AUTORE", "NUMERO"}},
        {"STAT_CATEGORIE", {"ID", "CATEGORIA", "NUMERO"}},
        {"STAT_COLLANE", {"ID", "COLLANA", "NUMERO"}},
        {"STAT_EDITORI", {"ID", "EDITORE", "NUMERO"}},
        {"MODIFICATI", {"ID", "MODIFICATO"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(columns(QString::fromLatin1(c.view)), c.columns) << c.view;
}

TEST_F(SchemaTest, LookupInUseCannotBeDeletedAndItemTakesItsRowsAlong)
{
    exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME) VALUES (1, 'Eco Umberto')"));
    exec(QStringLiteral("INSERT INTO PAROLE (ID, PAROLA) VALUES (1, 'rosa')"));
    exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (1, 'Bompiani')"));
    insertItem(1);
    exec(QStringLiteral("UPDATE LIBRI SET EDITORE = 1 WHERE ID = 1"));
    // The setup rows are committed before the deletes that must fail.
    tr.commitRetaining();

    // Each row is referenced by the item from insertItem or by its EDITORE, so each delete must
    // fail with a foreign key violation; LINGUE 2 is used through LINGUEEX.
    for (const char *del : {"DELETE FROM AUTORI WHERE ID = 1", "DELETE FROM PAROLE WHERE ID = 1",
                            "DELETE FROM EDITORI WHERE ID = 1", "DELETE FROM LINGUE WHERE ID = 2"}) {
        try {
            exec(QString::fromLatin1(del));
            ADD_FAILURE() << "deleted: " << del;
        } catch (const fb::Error &e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("violation of FOREIGN KEY constraint"))) << e.what();
        }
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM AUTORI")).toInt(), 1);

    // Deleting the item must take its rows in all five linked tables with it.
    exec(QStringLiteral("DELETE FROM LIBRI WHERE ID = 1"));
    for (const char *t : {"AUTORILIBRI", "PAROLELIBRI", "LINGUEEX", "LINGUESUBT", "IMMAGINI"})
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(t))).toInt(), 0) << t;
}

// Mode 0 joins names with "; " and adds the short role name in parentheses for non-zero roles;
// mode 1 puts role 0 names before "~" and the others after; in both the role 0 names come sorted.
TEST_F(SchemaTest, CombinedAuthorsInBothModes)
{
    exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME) VALUES (1, 'Rossi Mario')"));
    exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME) VALUES (2, 'Bianchi Anna')"));
    exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME) VALUES (3, 'Verdi Luca')"));
    exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO) VALUES (1, 'x', 0)"));
    exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO) VALUES (2, 'y', 0)"));
    exec(QStringLiteral("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (3, 1, 2)")); // translator
    exec(QStringLiteral("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (1, 1, 0)"));
    exec(QStringLiteral("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (2, 1, 0)"));
    // The role's short name is read from TIPOAUT, so the expected text follows whatever the
    // template holds.
    const QString shortName = scalar(QStringLiteral("SELECT TRIM(SHORT) FROM TIPOAUT WHERE ID = 2")).toString();

    EXPECT_EQ(scalar(QStringLiteral("SELECT CAUTORI FROM COMBINA_AUTORI(1, 0, 0)")).toString(),
              QStringLiteral("Bianchi Anna; Rossi Mario; Verdi Luca (%1)").arg(shortName));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CAUTORI FROM COMBINA_AUTORI(1, 1, 0)")).toString(),
              QStringLiteral("Bianchi Anna; Rossi Mario~Verdi Luca"));
    // With no authors, mode 0 gives an empty text and mode 1 only the "~".
    EXPECT_EQ(scalar(QStringLiteral("SELECT CAUTORI FROM COMBINA_AUTORI(2, 0, 0)")).toString(), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT CAUTORI FROM COMBINA_AUTORI(2, 1, 0)")).toString(), QStringLiteral("~"));

    // Many long names stop at 500 characters instead of failing.
    for (int i = 10; i < 40; ++i) {
        exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME) VALUES (%1, '%2')").arg(i).arg(QString(60, QLatin1Char('a' + i % 26))));
        exec(QStringLiteral("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (%1, 2, 0)").arg(i));
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT CHAR_LENGTH(CAUTORI) FROM COMBINA_AUTORI(2, 0, 0)")).toInt(), 500);
}

// DUPLICA_LIBRI(1, 2) gives item 2 one copy of each linked row of item 1, keeping the role TIPO 0.
TEST_F(SchemaTest, DuplicateCopiesTheLinkRows)
{
    exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME) VALUES (1, 'Eco Umberto')"));
    exec(QStringLiteral("INSERT INTO PAROLE (ID, PAROLA) VALUES (1, 'rosa')"));
    insertItem(1);
    exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO) VALUES (2, 'copia', 0)"));
    exec(QStringLiteral("EXECUTE PROCEDURE DUPLICA_LIBRI(1, 2)"));
    for (const char *t : {"AUTORILIBRI", "PAROLELIBRI", "LINGUEEX", "LINGUESUBT"})
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE LIBRO = 2").arg(QString::fromLatin1(t))).toInt(), 1) << t;
    EXPECT_EQ(scalar(QStringLiteral("SELECT TIPO FROM AUTORILIBRI WHERE LIBRO = 2")).toInt(), 0);
}

TEST(OlderCatalogueTest, Revision18HasTheOldColumnTypes)
{
    TempDir dir;
    const QString file = dir.file(QStringLiteral("old18.fdb"));
    // The revision 18 catalogue is built from the schema sources rather than copied from the
    // template.
    catalogue_builder::build(testpaths::sourceDir() + QStringLiteral("/src/catalogue/schema"), file, 18);
    fb::Connection conn;
    conn.attach(QString(), file, kEmbedded);
    fb::Transaction tr(conn);
    fb::Statement st(tr, QStringLiteral("SELECT DURATA, TESTO FROM LIBRI"));
    EXPECT_EQ(st.column(0).type, fb::ColumnType::Integer);
    EXPECT_EQ(st.column(1).type, fb::ColumnType::Text);
    // The error comes while constructing the statement, since DATAMOD does not exist in revision
    // 18.
    EXPECT_THROW(fb::Statement(tr, QStringLiteral("SELECT DATAMOD FROM LIBRI")), fb::Error);
    fb::Statement v(tr, QStringLiteral("SELECT REVISION FROM VERSIONE"));
    v.open();
    ASSERT_TRUE(v.fetch());
    EXPECT_EQ(v.value(0).toInt(), 18);
}

} // namespace
