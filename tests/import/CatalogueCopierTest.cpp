// Copying items from another catalogue file: lookups matched by name, every
// item whole or not at all, and the other file never written.
#include "ImportFixture.h"

#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbScript.h"
#include "catalogue/fb/FbTransaction.h"
#include "import/CatalogueCopier.h"

#include <QCryptographicHash>

namespace {

class CopierTest : public ImportFixture
{
protected:
    void SetUp() override
    {
        ImportFixture::SetUp();
        source = dir.freshCatalogue(QStringLiteral("altro.fdb"));
    }
    // Runs STATEMENTS on the source file and leaves it closed.
    void fillSource(const QStringList &statements)
    {
        fb::Connection c;
        c.attach(QString(), source, {QStringLiteral("SYSDBA"), QString()});
        {
            fb::Transaction t(c);
            t.start();
            for (const QString &s : statements)
                fb::Script::executeImmediate(t, s);
            t.commit();
        }
        c.detach();
    }
    // The usual source: two publishers, authors, a sold item, an item with nothing.
    void standardSource()
    {
        fillSource({
            "INSERT INTO EDITORI (ID, NOME) VALUES (7, 'Einaudi')",
            "INSERT INTO COLLANE (ID, NOME) VALUES (3, 'Coralli')",
            "INSERT INTO CATEGORIE (ID, NOME) VALUES (4, 'Narrativa')",
            "INSERT INTO AUTORI (ID, NOME, LINK) VALUES (11, 'Mario Rossi', 'www.rossi.it')",
            "INSERT INTO AUTORI (ID, NOME) VALUES (12, 'Anna Verdi')",
            "INSERT INTO PAROLE (ID, PAROLA) VALUES (1, 'guerra')",
            "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, EDITORE, COLLANA, CATEGORIA, LINGUA, PREZZO, VENDICHI, "
            "VENDIDATA, ANTOLOGIA, NUMCOLL) VALUES (1, 'Il sentiero', 0, 2, 7, 3, 4, 2, 12.5, 'Luigi', '2030-05-01', 1, "
            "'12')",
            "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO) VALUES (2, 'Senza niente', 3, 0)",
            "INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (11, 1, 0)",
            "INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (12, 1, 2)",
            "INSERT INTO PAROLELIBRI (LIBRO, PAROLA) VALUES (1, 1)",
            "INSERT INTO LINGUEEX (LIBRO, LINGUA) VALUES (1, 3)",
            "INSERT INTO LINGUESUBT (LIBRO, LINGUA) VALUES (1, 4)",
            "INSERT INTO IMMAGINI (ID, LIBRO, PATH, TIPO) VALUES (1, 1, 'copertine/1.jpg', 0)",
        });
    }
    QByteArray digest() const
    {
        QFile f(source);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    CatalogueCopier &copier()
    {
        if (!m_copier) {
            m_copier = std::make_unique<CatalogueCopier>(*arc);
            m_copier->OpenSource(source);
        }
        return *m_copier;
    }
    void TearDown() override
    {
        m_copier.reset();
        ImportFixture::TearDown();
    }

    QString source;
    std::unique_ptr<CatalogueCopier> m_copier;
};

TEST_F(CopierTest, CopiesItemsWithTheirLinksMatchingLookupsByName)
{
    standardSource();
    open(false);
    exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (1, 'Altro')"));
    exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (2, 'EINAUDI')"));
    exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME) VALUES (5, 'mario rossi')"));
    exec(QStringLiteral("SET GENERATOR AUTORI_ID_GEN TO 5"));
    exec(QStringLiteral("SET GENERATOR EDITORI_ID_GEN TO 2"));
    const QByteArray before = digest();

    dialogs.queueButton(UserDialogs::Yes);
    EXPECT_EQ(copier().ImportFiltered(), 2);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Attenzione|Vuoi importare 2 libri?")});

    const int item = scalar(QStringLiteral("SELECT ID FROM LIBRI WHERE TITOLO = 'Il sentiero'")).toInt();
    const auto on = [&](const QString &sql) { return scalar(sql.arg(item)); };
    EXPECT_EQ(on(QStringLiteral("SELECT EDITORE FROM LIBRI WHERE ID = %1")).toInt(), 2);
    EXPECT_EQ(count(QStringLiteral("EDITORI")), 2);
    EXPECT_EQ(on(QStringLiteral("SELECT C.NOME FROM LIBRI L JOIN COLLANE C ON C.ID = L.COLLANA WHERE L.ID = %1")).toString(),
              QStringLiteral("Coralli"));
    EXPECT_EQ(on(QStringLiteral("SELECT VENDICHI FROM LIBRI WHERE ID = %1")).toString(), QStringLiteral("Luigi"));
    EXPECT_EQ(on(QStringLiteral("SELECT VENDIDATA FROM LIBRI WHERE ID = %1")).toDate(), QDate(2030, 5, 1));
    EXPECT_EQ(on(QStringLiteral("SELECT PREZZO FROM LIBRI WHERE ID = %1")).toDouble(), 12.5);
    EXPECT_EQ(on(QStringLiteral("SELECT ANTOLOGIA FROM LIBRI WHERE ID = %1")).toInt(), 1);
    // The state is not carried over: a new item is in the archive.
    EXPECT_EQ(on(QStringLiteral("SELECT STATO FROM LIBRI WHERE ID = %1")).toInt(), 0);
    EXPECT_EQ(on(QStringLiteral("SELECT L.NOME FROM LIBRI B JOIN LINGUE L ON L.ID = B.LINGUA WHERE B.ID = %1")).toString(),
              QStringLiteral("Inglese"));
    // Author matched across case; the other created with its link; roles by number.
    EXPECT_EQ(count(QStringLiteral("AUTORI")), 2);
    EXPECT_EQ(count(QStringLiteral("AUTORILIBRI WHERE AUTORE = 5 AND TIPO = 0 AND LIBRO = %1").arg(item)), 1);
    EXPECT_EQ(count(QStringLiteral("AUTORILIBRI A JOIN AUTORI N ON N.ID = A.AUTORE WHERE N.NOME = 'Anna Verdi' AND A.TIPO = 2")), 1);
    EXPECT_EQ(count(QStringLiteral("PAROLELIBRI P JOIN PAROLE W ON W.ID = P.PAROLA WHERE W.PAROLA = 'guerra'")), 1);
    EXPECT_EQ(count(QStringLiteral("LINGUEEX X JOIN LINGUE L ON L.ID = X.LINGUA WHERE L.NOME = 'Francese'")), 1);
    EXPECT_EQ(count(QStringLiteral("LINGUESUBT X JOIN LINGUE L ON L.ID = X.LINGUA WHERE L.NOME = 'Tedesco'")), 1);
    EXPECT_EQ(count(QStringLiteral("IMMAGINI WHERE PATH = 'copertine/1.jpg' AND TIPO = 0")), 1);
    EXPECT_EQ(count(QStringLiteral("LINGUE")), 6);

    // The item with nothing: no category, never sold.
    const int bare = scalar(QStringLiteral("SELECT ID FROM LIBRI WHERE TITOLO = 'Senza niente'")).toInt();
    EXPECT_TRUE(scalar(QStringLiteral("SELECT CATEGORIA FROM LIBRI WHERE ID = %1").arg(bare)).isNull());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT VENDICHI FROM LIBRI WHERE ID = %1").arg(bare)).isNull());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT VENDIDATA FROM LIBRI WHERE ID = %1").arg(bare)).isNull());
    EXPECT_EQ(scalar(QStringLiteral("SELECT TIPO FROM LIBRI WHERE ID = %1").arg(bare)).toInt(), 3);

    m_copier.reset();
    EXPECT_EQ(digest(), before);
}

TEST_F(CopierTest, SameItemTwiceGivesTwoItemsAndImagesCanBeLeftOut)
{
    standardSource();
    open(false);
    CatalogueCopier &c = copier();
    ASSERT_TRUE(c.SourceList.Locate(QStringLiteral("TITOLO"), QStringLiteral("Il sentiero")));
    EXPECT_TRUE(c.ImportCurrent());
    c.CopyImages = false;
    EXPECT_TRUE(c.ImportCurrent());
    EXPECT_EQ(count(QStringLiteral("LIBRI WHERE TITOLO = 'Il sentiero'")), 2);
    EXPECT_EQ(count(QStringLiteral("IMMAGINI")), 1);
    EXPECT_EQ(count(QStringLiteral("AUTORI")), 2);
    EXPECT_EQ(count(QStringLiteral("EDITORI")), 1);
    EXPECT_EQ(count(QStringLiteral("AUTORILIBRI")), 4);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(CopierTest, FilteredImportCopiesOnlyTheListedRows)
{
    standardSource();
    open(false);
    CatalogueCopier &c = copier();
    c.SetTitleFilter(QStringLiteral("sentIERO"));
    dialogs.queueButton(UserDialogs::Yes);
    EXPECT_EQ(c.ImportFiltered(), 1);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Attenzione|Vuoi importare 1 libri?")});
    EXPECT_EQ(count(QStringLiteral("LIBRI")), 1);
    dialogs.clear();
    dialogs.queueButton(UserDialogs::No);
    EXPECT_EQ(c.ImportFiltered(), 0);
    EXPECT_EQ(count(QStringLiteral("LIBRI")), 1);
}

TEST_F(CopierTest, BrokenSourceRowFailsWithItsMessageAndLeavesNothingOfThatItem)
{
    standardSource();
    fillSource({"ALTER TABLE LIBRI DROP CONSTRAINT FK_LIBRI_EDITORE"});
    fillSource({"INSERT INTO AUTORI (ID, NOME) VALUES (13, 'Solo Qui')",
                "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, EDITORE) VALUES (3, 'Rotto', 0, 0, 999)",
                "INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (13, 3, 0)",
                "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO) VALUES (4, 'Dopo', 0, 0)"});
    open(false);
    CatalogueCopier &c = copier();
    c.SetTitleFilter(QStringLiteral("o"));
    // Ordered by publisher: the broken row (no publisher name) comes before the others.
    dialogs.queueButton(UserDialogs::Yes);
    const int copied = c.ImportFiltered();
    EXPECT_TRUE(dialogs.messages().contains(QStringLiteral("Import2.Scegli|Import: EDITORE non trovato.")));
    EXPECT_EQ(count(QStringLiteral("LIBRI WHERE TITOLO = 'Rotto'")), 0);
    EXPECT_EQ(count(QStringLiteral("AUTORI WHERE NOME = 'Solo Qui'")), 0);
    EXPECT_EQ(count(QStringLiteral("LIBRI")), copied);
    EXPECT_EQ(count(QStringLiteral("LIBRI WHERE TITOLO = '_'")), 0);
}

TEST_F(CopierTest, AbortAsksAndStopsOnYes)
{
    QStringList rows;
    for (int i = 1; i <= 25; ++i)
        rows << QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, NUMCOLL) VALUES (%1, 'T%1', 0, 0, '%2')")
                    .arg(i)
                    .arg(i, 3, 10, QLatin1Char('0'));
    fillSource(rows);
    open(false);
    CatalogueCopier &c = copier();
    c.OnItem = [&](int done) {
        if (done == 5 || done == 12)
            c.Aborted = true;
    };
    dialogs.queueButton(UserDialogs::Yes); // import 25
    dialogs.queueButton(UserDialogs::No);  // go on after 5
    dialogs.queueButton(UserDialogs::Yes); // stop after 12
    EXPECT_EQ(c.ImportFiltered(), 12);
    EXPECT_EQ(count(QStringLiteral("LIBRI")), 12);
    EXPECT_EQ(dialogs.messages().count(QStringLiteral("Attenzione|Interrompi l'importazione?")), 2);
}

TEST_F(CopierTest, SourceFileIsNeverWritten)
{
    standardSource();
    open(false);
    const QByteArray before = digest();
    CatalogueCopier &c = copier();
    c.SourceList.Last();
    EXPECT_TRUE(c.ImportCurrent());
    c.CloseSource();
    c.OpenSource(source);
    EXPECT_EQ(c.SourceList.RecordCount(), 2);
    m_copier.reset();
    EXPECT_EQ(digest(), before);
}

} // namespace
