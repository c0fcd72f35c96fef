// Copying items from another catalogue file: lookups matched by name, every
// item whole or not at all, and the other file never written.
#include "ImportFixture.h"

#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbScript.h"
#include "catalogue/fb/FbTransaction.h"
#include "import/CatalogueCopier.h"

#include "catalogue/data/DataError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QProcess>

namespace {

// Fixture with a fresh second catalogue, altro.fdb, as the source. The copier is built only on
// first use, so a test can fill the source and open the target before the copier attaches.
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
        // Attaches as SYSDBA with an empty password. All statements run in one transaction, and
        // the inner block ends that transaction before detach.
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
        // Item 1 carries every kind of link: publisher, series, category, two authors with
        // different roles, a word, extra and subtitle languages, and an image. Item 2 carries
        // none.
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
    // SHA-256 of the source file's bytes. Comparing it before and after shows that the source file
    // was not written.
    QByteArray digest() const
    {
        QFile f(source);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    // Built against the target *arc, with the source opened at once. Later calls return the same
    // instance, so its settings and cursor carry over within a test.
    CatalogueCopier &copier()
    {
        if (!m_copier) {
            m_copier = std::make_unique<CatalogueCopier>(*arc);
            m_copier->OpenSource(source);
        }
        return *m_copier;
    }
    // The copier is destroyed before the fixture's own teardown, because it was built on *arc.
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
    // 'EINAUDI' and 'mario rossi' differ from the source only in case, so the import must reuse
    // these rows rather than create new ones.
    exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (1, 'Altro')"));
    exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (2, 'EINAUDI')"));
    exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME) VALUES (5, 'mario rossi')"));
    // Setting the generators to the highest ids inserted by hand means any id drawn from them
    // comes after those rows.
    exec(QStringLiteral("SET GENERATOR AUTORI_ID_GEN TO 5"));
    exec(QStringLiteral("SET GENERATOR EDITORI_ID_GEN TO 2"));
    const QByteArray before = digest();

    dialogs.queueButton(UserDialogs::Yes);
    // The copier asks once for the whole list. The scripted Yes answers it, and the return value
    // is the number of items copied.
    EXPECT_EQ(copier().ImportFiltered(), 2);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Attenzione|Vuoi importare 2 libri?")});

    const int item = scalar(QStringLiteral("SELECT ID FROM LIBRI WHERE TITOLO = 'Il sentiero'")).toInt();
    const auto on = [&](const QString &sql) { return scalar(sql.arg(item)); };
    // Publisher 7, 'Einaudi', in the source maps to 'EINAUDI' (id 2) here, and no third publisher
    // is added.
    EXPECT_EQ(on(QStringLiteral("SELECT EDITORE FROM LIBRI WHERE ID = %1")).toInt(), 2);
    EXPECT_EQ(count(QStringLiteral("EDITORI")), 2);
    EXPECT_EQ(on(QStringLiteral("SELECT C.NOME FROM LIBRI L JOIN COLLANE C ON C.ID = L.COLLANA WHERE L.ID = %1")).toString(),
              QStringLiteral("Coralli"));
    EXPECT_EQ(on(QStringLiteral("SELECT VENDICHI FROM LIBRI WHERE ID = %1")).toString(), QStringLiteral("Luigi"));
    EXPECT_EQ(on(QStringLiteral("SELECT VENDIDATA FROM LIBRI WHERE ID = %1")).toDate(), QDate(2030, 5, 1));
    EXPECT_EQ(on(QStringLiteral("SELECT PREZZO FROM LIBRI WHERE ID = %1")).toDouble(), 12.5);
    EXPECT_EQ(on(QStringLiteral("SELECT ANTOLOGIA FROM LIBRI WHERE ID = %1")).toInt(), 1);
    // A sold item stays sold.
    EXPECT_EQ(on(QStringLiteral("SELECT STATO FROM LIBRI WHERE ID = %1")).toInt(), 2);
    EXPECT_TRUE(copier().Completed());
    EXPECT_EQ(on(QStringLiteral("SELECT L.NOME FROM LIBRI B JOIN LINGUE L ON L.ID = B.LINGUA WHERE B.ID = %1")).toString(),
              QStringLiteral("Inglese"));
    // Author matched across case; the other created with its link; roles by number.
    EXPECT_EQ(count(QStringLiteral("AUTORI")), 2);
    // 'Mario Rossi' is matched to the existing row 5 keeping role 0, and 'Anna Verdi' is created,
    // so there are 2 authors.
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

    // Closing the copier releases the source before its bytes are hashed again.
    m_copier.reset();
    EXPECT_EQ(digest(), before);
}

TEST_F(CopierTest, SameItemTwiceGivesTwoItemsAndImagesCanBeLeftOut)
{
    standardSource();
    open(false);
    CatalogueCopier &c = copier();
    // Locate moves the source list's cursor, and ImportCurrent copies the row under it without
    // asking anything.
    ASSERT_TRUE(c.SourceList.Locate(QStringLiteral("TITOLO"), QStringLiteral("Il sentiero")));
    EXPECT_TRUE(c.ImportCurrent());
    // Only the second copy leaves out the image, so one image row remains. The lookups are reused
    // rather than duplicated: still 2 authors and 1 publisher. Links count 2 per copy, so 4.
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
    // The title filter matches regardless of case, so "sentIERO" finds "Il sentiero" only.
    c.SetTitleFilter(QStringLiteral("sentIERO"));
    dialogs.queueButton(UserDialogs::Yes);
    EXPECT_EQ(c.ImportFiltered(), 1);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Attenzione|Vuoi importare 1 libri?")});
    EXPECT_EQ(count(QStringLiteral("LIBRI")), 1);
    dialogs.clear();
    // Answering No to the confirmation copies nothing and returns 0.
    dialogs.queueButton(UserDialogs::No);
    EXPECT_EQ(c.ImportFiltered(), 0);
    EXPECT_EQ(count(QStringLiteral("LIBRI")), 1);
}

TEST_F(CopierTest, BrokenSourceRowFailsWithItsMessageAndLeavesNothingOfThatItem)
{
    standardSource();
    // Dropping the foreign key lets the source hold an item whose publisher 999 does not exist.
    fillSource({"ALTER TABLE LIBRI DROP CONSTRAINT FK_LIBRI_EDITORE"});
    fillSource({"INSERT INTO AUTORI (ID, NOME) VALUES (13, 'Solo Qui')",
                "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, EDITORE) VALUES (3, 'Rotto', 0, 0, 999)",
                "INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (13, 3, 0)",
                "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO) VALUES (4, 'Dopo', 0, 0)"});
    open(false);
    CatalogueCopier &c = copier();
    // "o" matches 'Rotto', 'Dopo' and 'Il sentiero', but not 'Senza niente'.
    c.SetTitleFilter(QStringLiteral("o"));
    // Ordered by publisher: the broken row (no publisher name) comes before the others.
    dialogs.queueButton(UserDialogs::Yes);
    const int copied = c.ImportFiltered();
    // The failing item's message is shown. Its author 'Solo Qui' was not kept either, so the item
    // was rolled back whole. The number returned matches the rows actually present.
    EXPECT_TRUE(dialogs.messages().contains(QStringLiteral("Import2.Scegli|Import: EDITORE non trovato.")));
    EXPECT_EQ(count(QStringLiteral("LIBRI WHERE TITOLO = 'Rotto'")), 0);
    EXPECT_EQ(count(QStringLiteral("AUTORI WHERE NOME = 'Solo Qui'")), 0);
    EXPECT_EQ(count(QStringLiteral("LIBRI")), copied);
    EXPECT_EQ(count(QStringLiteral("LIBRI WHERE TITOLO = '_'")), 0);
    EXPECT_FALSE(c.Completed());
}

TEST_F(CopierTest, AbortAsksAndStopsOnYes)
{
    QStringList rows;
    // Series numbers are padded to three digits, for example 7 becomes "007", so sorting them as
    // text keeps the id order.
    for (int i = 1; i <= 25; ++i)
        rows << QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, NUMCOLL) VALUES (%1, 'T%1', 0, 0, '%2')")
                    .arg(i)
                    .arg(i, 3, 10, QLatin1Char('0'));
    fillSource(rows);
    open(false);
    CatalogueCopier &c = copier();
    // OnItem receives the running count. Setting Aborted makes the copier ask whether to stop: the
    // first question, after 5, is answered No, and the second, after 12, is answered Yes, so 12
    // items remain.
    c.OnItem = [&](int done) {
        if (done == 5 || done == 12)
            c.Aborted = true;
    };
    dialogs.queueButton(UserDialogs::Yes); // import 25
    dialogs.queueButton(UserDialogs::No);  // go on after 5
    dialogs.queueButton(UserDialogs::Yes); // stop after 12
    EXPECT_EQ(c.ImportFiltered(), 12);
    EXPECT_FALSE(c.Completed());
    EXPECT_EQ(count(QStringLiteral("LIBRI")), 12);
    EXPECT_EQ(dialogs.messages().count(QStringLiteral("Attenzione|Interrompi l'importazione?")), 2);
}

TEST_F(CopierTest, SourceFileIsNeverWritten)
{
    standardSource();
    open(false);
    const QByteArray before = digest();
    CatalogueCopier &c = copier();
    // Copies the last row of the source list. The source is then reopened to show that it still
    // has its 2 rows.
    c.SourceList.Last();
    EXPECT_TRUE(c.ImportCurrent());
    c.CloseSource();
    c.OpenSource(source);
    EXPECT_EQ(c.SourceList.RecordCount(), 2);
    m_copier.reset();
    EXPECT_EQ(digest(), before);
}

TEST_F(CopierTest, EachItemKeepsItsStateUnlessAllArePutOnSale)
{
    QStringList rows;
    // One item for each state 0 to 6, all with a buyer name.
    for (int state = 0; state <= 6; ++state)
        rows << QStringLiteral(
                    "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, VENDICHI) VALUES (%1, 'S%2', 0, %2, 'Luigi')")
                    .arg(state + 1)
                    .arg(state);
    fillSource(rows);
    open(false);
    for (const bool forSale : {false, true}) {
        // The same copier is reused on each pass, so the target is emptied first.
        exec(QStringLiteral("DELETE FROM LIBRI"));
        CatalogueCopier &c = copier();
        c.ForSale = forSale;
        // Passing false skips the confirmation. With ForSale every state becomes 0; without it
        // every state is kept. The buyer name is copied in both cases.
        EXPECT_EQ(c.ImportFiltered(false), 7);
        EXPECT_TRUE(c.Completed());
        for (int state = 0; state <= 6; ++state)
            EXPECT_EQ(scalar(QStringLiteral("SELECT STATO FROM LIBRI WHERE TITOLO = 'S%1'").arg(state)).toInt(),
                      forSale ? 0 : state)
                << "state " << state << (forSale ? " put on sale" : " kept");
        EXPECT_EQ(count(QStringLiteral("LIBRI WHERE VENDICHI = 'Luigi'")), 7);
    }
}

TEST_F(CopierTest, ALookupWithoutANameIsCopiedWhereTheSchemaAllowsIt)
{
    // Two categories without a name (one NULL, one empty) and an audio type with a NULL name.
    QStringList rows = {"INSERT INTO CATEGORIE (ID, NOME) VALUES (101, NULL)",
                        "INSERT INTO CATEGORIE (ID, NOME) VALUES (102, '')",
                        "INSERT INTO TIPOAUDIO (ID, NOME) VALUES (101, NULL)"};
    // Items 21 and 22 use the two nameless categories, item 23 uses the nameless audio type, and
    // the rest have neither.
    for (int i = 1; i <= 30; ++i) {
        const char *category = i == 21 ? "101" : (i == 22 ? "102" : "NULL");
        const char *audio = i == 23 ? "101" : "NULL";
        rows << QStringLiteral(
                    "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, CATEGORIA, AUDIO) VALUES (%1, 'T%1', 0, 0, %2, %3)")
                    .arg(i)
                    .arg(QLatin1String(category), QLatin1String(audio));
    }
    fillSource(rows);
    open(false);
    const int categories = count(QStringLiteral("CATEGORIE"));
    CatalogueCopier &c = copier();
    EXPECT_EQ(c.ImportFiltered(false), 30);
    EXPECT_TRUE(c.Completed());
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('\n').toStdString();
    // Both nameless categories are one nameless category here.
    EXPECT_EQ(count(QStringLiteral("CATEGORIE")), categories + 1);
    // Both items keep a category, and the audio link is copied as well.
    EXPECT_EQ(count(QStringLiteral("LIBRI WHERE CATEGORIA IS NOT NULL")), 2);
    EXPECT_EQ(count(QStringLiteral("LIBRI WHERE AUDIO IS NOT NULL")), 1);
}

TEST_F(CopierTest, ABrokenSourceIsNamedByTheUsersFile)
{
    open(false);
    // 8192 bytes of 'x' are not a catalogue, so opening must throw.
    const QString broken = writeFile(QStringLiteral("rotto.fdb"), QByteArray(8192, 'x'));
    CatalogueCopier c(*arc);
    try {
        c.OpenSource(broken);
        FAIL() << "a broken file opened";
    } catch (const std::exception &e) {
        const QString text = ErrorText(e);
        EXPECT_TRUE(text.contains(broken)) << text.toStdString();
        // The error names the user's path, not "sorgente.fdb", the name of the copy in the
        // snapshot folder. After the failure the source is reported as not open.
        EXPECT_FALSE(text.contains(QStringLiteral("sorgente.fdb"))) << text.toStdString();
    }
    EXPECT_FALSE(c.SourceOpen());
}

TEST_F(CopierTest, CopiesLeftByAKilledRunAreRemovedAtTheNextOpen)
{
    standardSource();
    open(false);
    // A process that has ended, and one that still runs.
    QProcess ended;
    // The process exits at once, so its pid belongs to no running process. "sleep 30" stays alive
    // while the copier opens.
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 deadPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    QProcess running;
    running.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(running.waitForStarted());
    const QDir temp(QDir::tempPath());
    // Snapshot folders are named prefix, pid and a suffix. Each gets a dummy sorgente.fdb below.
    const QString stale = CatalogueCopier::SnapshotPrefix() + QString::number(deadPid) + QStringLiteral("-test01");
    const QString live =
        CatalogueCopier::SnapshotPrefix() + QString::number(running.processId()) + QStringLiteral("-test02");
    for (const QString &d : {stale, live}) {
        ASSERT_TRUE(temp.mkpath(d));
        QFile f(temp.filePath(d + QStringLiteral("/sorgente.fdb")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1024, 'x'));
    }
    CatalogueCopier &c = copier();
    EXPECT_TRUE(c.SourceOpen());
    // On opening, the folder of the ended process is removed and that of the live one is kept.
    EXPECT_FALSE(temp.exists(stale));
    EXPECT_TRUE(temp.exists(live));
    // The copy of this run goes when the source is closed.
    EXPECT_EQ(temp.entryList({CatalogueCopier::SnapshotPrefix() + QString::number(QCoreApplication::applicationPid()) +
                              QStringLiteral("-*")},
                             QDir::Dirs)
                  .size(),
              1);
    // Before closing, exactly one folder carries this process's pid; after closing there is none.
    c.CloseSource();
    EXPECT_TRUE(temp.entryList({CatalogueCopier::SnapshotPrefix() +
                                QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-*")},
                               QDir::Dirs)
                    .isEmpty());
    // Removes the live process and its folder, which the copier left alone.
    running.kill();
    running.waitForFinished();
    QDir(temp.filePath(live)).removeRecursively();
}

} // namespace
