// Found data written into real catalogue items: the review's defaults, the
// matching of existing lookup values, new ones made by the editor's rules,
// the cover in the covers folder, the many-items fill and varnok-cli lookup.
#include "BookTestServers.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbTransaction.h"
#include "lookup/BookLookup.h"
#include "lookup/CatalogueFill.h"
#include "lookup/HostPacer.h"
#include "lookup/ItemFiller.h"
#include "support/ArcFixture.h"
#include "support/CliRun.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <thread>

namespace {

// Catalogue fixture with the shared book server. Pacing is off for the whole test and restored
// before the catalogue is torn down.
class LookupFill : public ArcFixture
{
protected:
    void SetUp() override
    {
        ArcFixture::SetUp();
        QString error;
        server = BookTestServer::instance(&error);
        ASSERT_NE(server, nullptr) << qPrintable(error);
        HostPacer::setInterval(0);
    }
    void TearDown() override
    {
        HostPacer::setInterval(HostPacer::DefaultIntervalMs);
        ArcFixture::TearDown();
    }
    // Items 1, 2, ... titled "_", for sale, with these ISBNs.
    void addItemsWithIsbns(const QStringList &isbns)
    {
        // IDs start at 1 and follow the list order; each ISBN is pasted into the SQL text as
        // given.
        for (int i = 0; i < isbns.size(); ++i)
            exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, ISBN, MODIFICATO) VALUES (%1, '_', 0, 0, "
                                "'%2', 0)")
                     .arg(i + 1)
                     .arg(isbns[i]));
    }
    TArc &openWithCovers()
    {
        open();
        // The trailing slash lets tests build a cover's path as covers plus file name, as at 591.
        covers = dir.file(QStringLiteral("copertine/"));
        QDir().mkpath(covers);
        // The filler stores covers in this folder through the absolute path preference.
        prefs().CopertinePathAbs = covers;
        return *arc;
    }
    // Open Library always comes first; Google is added only when a mode is given. For example
    // sources("status404", "ok") gives a failing first source and a working second one.
    LookupSettings sources(const QString &olMode, const QString &googleMode = {})
    {
        LookupSettings s;
        s.sources = {QStringLiteral("openlibrary")};
        s.openLibraryUrl = server->url(olMode);
        if (!googleMode.isEmpty()) {
            s.sources.append(QStringLiteral("google"));
            s.googleBooksUrl = server->url(googleMode);
        }
        return s;
    }
    void showItem(int id)
    {
        // The filler works on the current record of arc, so the browse is reopened and item ID
        // moved to. The second assertion checks that TLibri follows the locate.
        arc->ReopenBrowse();
        ASSERT_TRUE(arc->Varnok.Locate(QStringLiteral("ID"), id));
        ASSERT_EQ(arc->TLibri.FieldByName(QStringLiteral("ID")).AsInteger(), id);
    }
    // The argument follows FROM, so callers can pass joins and WHERE clauses, as at 587 and 622.
    int count(const QString &sqlFrom) { return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + sqlFrom).toInt(); }
    // Values are trimmed before comparison, so padded column values compare equal to plain
    // strings.
    QString text(const QString &sql) { return scalar(sql).toString().trimmed(); }
    // Returns a pointer into rows, valid only while that list lives; null when no row of that kind
    // was proposed.
    const ProposedField *row(const QList<ProposedField> &rows, ProposedField::Kind kind)
    {
        for (const ProposedField &r : rows)
            if (r.kind == kind)
                return &r;
        return nullptr;
    }

    BookTestServer *server = nullptr;
    QString covers;
};

} // namespace

// Item 1 already has a title and the year 1957. A publisher and an author are already in the
// tables, spelled with different case, accents and name order from what the source sends.
TEST_F(LookupFill, FillsEmptyFieldsMatchesExistingValuesAndStoresTheCoverUnderItsOwnName)
{
    openWithCovers();
    exec(QStringLiteral("INSERT INTO AUTORI (ID, NOME, MODIFICATO) VALUES (10, 'CALVINO, Italo', 0)"));
    exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME, MODIFICATO) VALUES (20, 'mondadòri', 0)"));
    exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, ISBN, ANNO, MODIFICATO) "
                        "VALUES (1, 'Il barone (mia copia)', 0, 0, '978-88-04-66823-7', '1957', 0)"));
    showItem(1);

    BookLookup lookup(sources(QStringLiteral("ok")));
    ItemFiller filler(*arc);
    const QList<ProposedField> rows =
        ItemProposal::build(filler.current(), lookup.lookup(QStringLiteral("9788804668237")));
    using Kind = ProposedField::Kind;
    ASSERT_NE(row(rows, Kind::Title), nullptr);
    // Fields that already have a value are proposed but left unticked, so apply() keeps title and
    // year and fills only the empty fields.
    EXPECT_FALSE(row(rows, Kind::Title)->ticked) << "a filled field is proposed, not ticked";
    EXPECT_EQ(row(rows, Kind::Title)->current, QStringLiteral("Il barone (mia copia)"));
    EXPECT_FALSE(row(rows, Kind::Year)->ticked);
    EXPECT_TRUE(row(rows, Kind::Publisher)->ticked);
    EXPECT_TRUE(row(rows, Kind::Authors)->ticked);
    EXPECT_TRUE(row(rows, Kind::Cover)->ticked);
    EXPECT_EQ(row(rows, Kind::Series), nullptr) << "nothing found, nothing proposed";

    // apply() returns a list of problems, which the test expects to be empty.
    EXPECT_EQ(filler.apply(rows, QStringLiteral("9788804668237")), QStringList());
    EXPECT_EQ(arc->TLibri.State(), DataSetState::Edit) << "the item stays in edit until the user confirms";
    arc->TLibri.Post();

    EXPECT_EQ(text(QStringLiteral("SELECT TITOLO FROM LIBRI WHERE ID = 1")), QStringLiteral("Il barone (mia copia)"));
    EXPECT_EQ(text(QStringLiteral("SELECT ANNO FROM LIBRI WHERE ID = 1")), QStringLiteral("1957"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT EDITORE FROM LIBRI WHERE ID = 1")).toInt(), 20);
    // DURATA receives the page count 250 that Open Library reports for this ISBN.
    EXPECT_EQ(scalar(QStringLiteral("SELECT DURATA FROM LIBRI WHERE ID = 1")).toDouble(), 250.0);
    // "mondadòri" (ID 20) is reused for the found publisher, so no second publisher row is made.
    EXPECT_EQ(count(QStringLiteral("EDITORI")), 1) << "matched without regard to case and accents";
    EXPECT_EQ(count(QStringLiteral("AUTORI")), 1) << "\"Italo Calvino\" is \"CALVINO, Italo\"";
    // TIPO 0 is the link kind the filler writes for a found author.
    EXPECT_EQ(count(QStringLiteral("AUTORILIBRI WHERE LIBRO = 1 AND AUTORE = 10 AND TIPO = 0")), 1);
    // The cover is stored under a name built from the ISBN-13, not under the server's file name,
    // and its bytes must equal the recorded cover.
    EXPECT_EQ(text(QStringLiteral("SELECT PATH FROM IMMAGINI WHERE LIBRO = 1")),
              QStringLiteral("isbn9788804668237.jpg"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TIPO FROM IMMAGINI WHERE LIBRO = 1")).toInt(), 0);
    QFile stored(covers + QStringLiteral("isbn9788804668237.jpg"));
    QFile original(BookTestServer::fixtures() + QStringLiteral("/covers/calvino-L.jpg"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), original.readAll());
}

TEST_F(LookupFill, NewAuthorsAndPublisherAreMadeAsTheEditorMakesThem)
{
    openWithCovers();
    exec(QStringLiteral(
        "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, ISBN, MODIFICATO) VALUES (1, '_', 0, 0, '0060853980', 0)"));
    showItem(1);
    // Open Library answers 404 and only Google finds the book, so every found value here comes
    // from Google.
    BookLookup lookup(sources(QStringLiteral("status404"), QStringLiteral("ok")));
    ItemFiller filler(*arc);
    const QList<SourceAnswer> answers = lookup.lookup(QStringLiteral("9780060853983"));
    QList<ProposedField> rows = ItemProposal::build(filler.current(), answers);
    // Item 1 was inserted with the title "_".
    EXPECT_TRUE(row(rows, ProposedField::Kind::Title)->ticked) << "the new item's placeholder title counts as empty";
    // The source gives the language code "eng", and the proposal shows the name "Inglese".
    EXPECT_EQ(row(rows, ProposedField::Kind::Language)->found, QStringLiteral("Inglese"));
    // The user leaves the cover out.
    for (ProposedField &r : rows)
        if (r.kind == ProposedField::Kind::Cover)
            r.ticked = false;
    EXPECT_EQ(filler.apply(rows, QStringLiteral("9780060853983")), QStringList());
    arc->TLibri.Post();

    EXPECT_EQ(text(QStringLiteral("SELECT TITOLO FROM LIBRI WHERE ID = 1")),
              QStringLiteral("Good Omens : The Nice and Accurate Prophecies of Agnes Nutter, Witch"));
    EXPECT_EQ(text(QStringLiteral("SELECT E.NOME FROM LIBRI L JOIN EDITORI E ON E.ID = L.EDITORE WHERE L.ID = 1")),
              QStringLiteral("HarperCollins"));
    EXPECT_EQ(text(QStringLiteral("SELECT G.NOME FROM LIBRI L JOIN LINGUE G ON G.ID = L.LINGUA WHERE L.ID = 1")),
              QStringLiteral("Inglese"));
    // The authors are created by the filler, and the test expects MODIFICATO = 1 on both, as when
    // they are added in the editor.
    EXPECT_EQ(count(QStringLiteral("AUTORILIBRI A JOIN AUTORI N ON N.ID = A.AUTORE WHERE A.LIBRO = 1 AND "
                                   "N.NOME IN ('Neil Gaiman', 'Terry Pratchett') AND N.MODIFICATO = 1")),
              2);
    // With the cover unticked, no IMMAGINI row is written and no file lands in the covers folder.
    EXPECT_EQ(count(QStringLiteral("IMMAGINI")), 0);
    EXPECT_TRUE(QDir(covers).isEmpty());
}

TEST_F(LookupFill, CatalogueFillCountsFoundNotFoundAndFailedAndKeepsFilledFields)
{
    openWithCovers();
    exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, ISBN, MODIFICATO) VALUES (1, 'Mio titolo', 0, 0, "
                        "'9788804668237', 0)"));
    exec(QStringLiteral(
        "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, ISBN, MODIFICATO) VALUES (2, 'X', 0, 0, '9780000000002', 0)"));
    exec(QStringLiteral(
        "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, ISBN, MODIFICATO) VALUES (3, 'Y', 0, 3, '9788804668238', 0)"));
    // Item 4 has no ISBN, so itemsWithIsbn leaves it out. Item 3 has STATO 3 and a wrong check
    // digit.
    exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO) VALUES (4, 'Z', 0, 0, 0)"));
    EXPECT_EQ(CatalogueFill::itemsWithIsbn(*arc), (QList<int>{1, 2, 3}));
    // The second argument filters by state: only item 3 has state 3.
    EXPECT_EQ(CatalogueFill::itemsWithIsbn(*arc, 3), QList<int>{3});

    BookLookup lookup(sources(QStringLiteral("ok")));
    CatalogueFill fill(*arc, lookup);
    QList<int> progress;
    fill.OnProgress = [&](int done, int) { progress.append(done); };
    // The three items end as three different outcomes: item 1 found, item 2 unknown to the server,
    // and item 3 refused before any request because its ISBN is invalid.
    const CatalogueFill::Summary s = fill.fill(CatalogueFill::itemsWithIsbn(*arc));
    EXPECT_EQ(s.found, 1);
    EXPECT_EQ(s.notFound, 1);
    EXPECT_EQ(s.failed, 1);
    ASSERT_EQ(s.problems.size(), 1);
    EXPECT_TRUE(s.problems[0].startsWith(QStringLiteral("Libro 3: L'ISBN 9788804668238 non è valido")))
        << qPrintable(s.problems[0]);
    // OnProgress fires once per item with the running count.
    EXPECT_EQ(progress, (QList<int>{1, 2, 3}));
    // The title was already filled, so it is kept, while the empty year takes 1993.
    EXPECT_EQ(text(QStringLiteral("SELECT TITOLO FROM LIBRI WHERE ID = 1")), QStringLiteral("Mio titolo"));
    EXPECT_EQ(text(QStringLiteral("SELECT ANNO FROM LIBRI WHERE ID = 1")), QStringLiteral("1993"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MODIFICATO FROM LIBRI WHERE ID = 1")).toInt(), 1);
    // A not-found item is left untouched, including its MODIFICATO flag.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MODIFICATO FROM LIBRI WHERE ID = 2")).toInt(), 0) << "nothing written";
    EXPECT_EQ(count(QStringLiteral("IMMAGINI WHERE LIBRO = 1")), 1);

    // Stopped before the first item: nothing is asked.
    server->clearLog();
    // ShouldStop is checked before each item, so a stop that is already requested ends the run
    // before any request.
    fill.ShouldStop = [] { return true; };
    EXPECT_EQ(fill.fill({2}).notFound, 0);
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(LookupFill, InterruptStopsTheRequestInFlightAndKeepsTheItemsAlreadyFilled)
{
    openWithCovers();
    const char *isbns[] = {"9788804668237", "9780060853983", "9788807900242"};
    addItemsWithIsbns({QLatin1String(isbns[0]), QLatin1String(isbns[1]), QLatin1String(isbns[2])});
    // The inserted items are committed now, so that the rollback at 702 removes only what the run
    // left uncommitted.
    arc->TransFB.commitRetaining();
    // The second item's answer takes 5 seconds: "Interrompi" comes while it is awaited.
    BookLookup lookup(sources(QStringLiteral("slow-9780060853983")));
    CatalogueFill fill(*arc, lookup);
    const auto asked = [&](const char *isbn) {
        return server->requests().join(QLatin1Char('\n')).contains(QStringLiteral("ISBN:") + QLatin1String(isbn));
    };
    int calls = 0;
    QElapsedTimer sinceCancel;
    // RunRequests is the hook through which the fill runs each item's requests; here they run on
    // another thread, and the hook waits for it to finish. On the second call it polls up to 300 ×
    // 10 ms = 3 s for item 2's request to reach the server, and then cancels while that request is
    // in flight.
    fill.RunRequests = [&](const std::function<void()> &requests) {
        std::thread aside(requests);
        if (++calls == 2) {
            for (int i = 0; i < 300 && !asked(isbns[1]); ++i)
                QThread::msleep(10);
            lookup.cancel();
            sinceCancel.start();
        }
        aside.join();
    };
    server->clearLog();
    const CatalogueFill::Summary s = fill.fill({1, 2, 3});
    // The slow answer comes 5 s after the request: ending well before it means the request was cut.
    ASSERT_TRUE(sinceCancel.isValid());
    // Less than 4000 ms after cancel, against the 5 s delay, shows the request was cut instead of
    // waited out.
    EXPECT_LT(sinceCancel.elapsed(), 4000);
    EXPECT_TRUE(s.interrupted);
    EXPECT_EQ(s.found, 1);
    // A cancelled item counts as neither found, not found nor failed, and leaves no problem line.
    EXPECT_EQ(s.failed, 0) << "the cut request is not a failure of the item";
    EXPECT_TRUE(s.problems.isEmpty()) << qPrintable(s.problems.join(QLatin1Char('\n')));
    // After the interrupt, item 3 is never requested.
    EXPECT_FALSE(asked(isbns[2]));

    arc->TransFB.rollbackRetaining(); // what the run did not commit goes
    // Item 1's fill survives the rollback, so the run committed it before moving on; item 2 keeps
    // its placeholder title.
    EXPECT_EQ(text(QStringLiteral("SELECT ANNO FROM LIBRI WHERE ID = 1")), QStringLiteral("1993"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MODIFICATO FROM LIBRI WHERE ID = 2")).toInt(), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT TITOLO FROM LIBRI WHERE ID = 2")), QStringLiteral("_"));
}

TEST_F(LookupFill, AnItemThatCannotBeSavedIsUndoneAloneAndTheNextOneMakesItsNamesAgain)
{
    openWithCovers();
    // Items 2 and 3 share an ISBN, so both would create the same new author and publisher.
    const char *isbns[] = {"9780060853983", "9788804668237", "9788804668237"};
    addItemsWithIsbns({QLatin1String(isbns[0]), QLatin1String(isbns[1]), QLatin1String(isbns[2])});
    // Item 2 is held by another desk: its author and publisher, made before
    // its save fails, go with it; item 3 makes them anew.
    fb::Connection other;
    other.attach(QString(), dir.file(QStringLiteral("libri.fdb")), fb::Credentials{QStringLiteral("SYSDBA"), {}});
    fb::Transaction lock(other);
    lock.start();
    // The update stays uncommitted in the other connection's transaction, which holds item 2 until
    // lock.rollback() after the fill, so the fill's save of item 2 fails.
    fb::Statement(lock, QStringLiteral("UPDATE LIBRI SET POSIZIONE = 'x' WHERE ID = 2")).execute();

    BookLookup lookup(sources(QStringLiteral("ok")));
    CatalogueFill fill(*arc, lookup);
    const CatalogueFill::Summary s = fill.fill({1, 2, 3});
    lock.rollback();
    EXPECT_EQ(s.found, 2);
    EXPECT_EQ(s.failed, 1);
    ASSERT_FALSE(s.problems.isEmpty());
    // The problem line names the item and says it was not saved, followed by the database's
    // reason.
    EXPECT_TRUE(s.problems.last().startsWith(QStringLiteral("Libro 2: non salvato:"))) << qPrintable(s.problems.last());

    arc->TransFB.rollbackRetaining(); // only what was committed is left
    // The item before the failure keeps both its authors.
    EXPECT_EQ(count(QStringLiteral("AUTORILIBRI WHERE LIBRO = 1")), 2) << "the item before the failure is kept";
    EXPECT_EQ(text(QStringLiteral("SELECT TITOLO FROM LIBRI WHERE ID = 2")), QStringLiteral("_"));
    EXPECT_EQ(count(QStringLiteral("AUTORILIBRI WHERE LIBRO = 2")), 0);
    EXPECT_EQ(count(QStringLiteral("IMMAGINI WHERE LIBRO = 2")), 0);
    // Item 3 is linked to an author and a publisher, which it had to make again after item 2's
    // attempt was undone.
    EXPECT_EQ(count(QStringLiteral("AUTORILIBRI l JOIN AUTORI a ON a.ID = l.AUTORE WHERE l.LIBRO = 3")), 1);
    EXPECT_EQ(count(QStringLiteral("EDITORI e JOIN LIBRI b ON b.EDITORE = e.ID WHERE b.ID = 3")), 1);
    // Only one author matching the name exists, so the names made for item 2 went away with it and
    // were not duplicated by item 3.
    EXPECT_EQ(count(QStringLiteral("AUTORI WHERE NOME CONTAINING 'Calvino'")), 1);
}

TEST_F(LookupFill, CtrlCOnTheCommandLineCutsTheRequestAndKeepsWhatWasFilled)
{
    open(false);
    addItemsWithIsbns({QStringLiteral("9788804668237"), QStringLiteral("9780060853983")});
    // The fixture's connection is closed and dropped before the command-line program works on the
    // same database file; open(false) at 780 reconnects to check the result.
    arc->CloseConnection();
    arc.reset();
    const QString folder = dir.file(QStringLiteral("cli"));
    QDir().mkpath(folder);
    QFile ini(folder + QStringLiteral("/varnok.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Only Open Library is configured, and in slow mode for item 2's ISBN, so the run hangs on the
    // second item.
    ini.write(QStringLiteral("[Ricerca]\nFonti=openlibrary\nOpenLibraryUrl=%1\n")
                  .arg(server->url(QStringLiteral("slow-9780060853983")))
                  .toUtf8());
    ini.close();

    server->clearLog();
    QProcess p;
    p.setWorkingDirectory(dir.path());
    // The program is run from the folder that holds the varnok.ini written above.
    p.start(PrivateCliCopy(folder), {QStringLiteral("lookup"), QStringLiteral("--fill"), QStringLiteral("--database"),
                                     dir.file(QStringLiteral("libri.fdb"))});
    ASSERT_TRUE(p.waitForStarted());
    const auto asked = [&] {
        return server->requests().join(QLatin1Char('\n')).contains(QStringLiteral("ISBN:9780060853983"));
    };
    // Polls up to 1000 × 10 ms = 10 s for item 2's request, stopping early if the program exits
    // first.
    for (int i = 0; i < 1000 && !asked() && p.state() == QProcess::Running; ++i)
        QThread::msleep(10);
    ASSERT_TRUE(asked()) << p.readAllStandardError().toStdString();
    ::kill(pid_t(p.processId()), SIGINT);
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ASSERT_TRUE(p.waitForFinished(10000));
    // The slow answer comes 5 s after the request: ending well before it means the request was cut.
    EXPECT_LT(sinceSignal.elapsed(), 4000);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    // A normal exit with code 1 is what the test expects from an interrupted run, which also
    // prints its summary with the one item found.
    EXPECT_EQ(p.exitCode(), 1);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("Ricerca interrotta"))) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Trovati: 1, non trovati: 0, non riusciti: 0"))) << out.toStdString();

    open(false);
    EXPECT_EQ(text(QStringLiteral("SELECT ANNO FROM LIBRI WHERE ID = 1")), QStringLiteral("1993"));
    // Item 1's fill stays in the database after the program ends, and item 2 stays unmodified.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MODIFICATO FROM LIBRI WHERE ID = 2")).toInt(), 0);
}

TEST_F(LookupFill, CommandLineAnswersAndExitCodes)
{
    open(false);
    exec(QStringLiteral(
        "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, ISBN, MODIFICATO) VALUES (1, '_', 0, 0, '9788807900242', 0)"));
    exec(QStringLiteral(
        "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, ISBN, MODIFICATO) VALUES (2, 'Q', 0, 2, '9788804668237', 0)"));
    arc->CloseConnection();
    arc.reset();

    // A portable copy of the program with its own settings file.
    const QString folder = dir.file(QStringLiteral("cli"));
    QDir().mkpath(folder);
    const QString exe = folder + QStringLiteral("/varnok-cli");
    ASSERT_TRUE(QFile::copy(testpaths::binDir() + QStringLiteral("/varnok-cli"), exe));
    // The copy is made executable for its owner so RunCli can start it.
    QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
    // Rewrites the settings file for each run, with both sources in the order Open Library then
    // Google.
    const auto settings = [&](const QString &ol, const QString &google) {
        QFile ini(folder + QStringLiteral("/varnok.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Ricerca]\nFonti=openlibrary,google\nOpenLibraryUrl=%1\nGoogleBooksUrl=%2\n")
                      .arg(server->url(ol), server->url(google))
                      .toUtf8());
    };
    const auto cli = [&](const QStringList &args) { return RunCli(QStringList{QStringLiteral("lookup")} + args, exe); };
    settings(QStringLiteral("ok"), QStringLiteral("ok"));

    // With --json there is one JSON object per line, one for each source, in the order of the
    // settings. Open Library's page count 432 differs from the 413 that Google gives for the same
    // book.
    const CliRun json = cli({QStringLiteral("--isbn"), QStringLiteral("978-0-06-085398-3"), QStringLiteral("--json")});
    EXPECT_EQ(json.code, 0) << json.err.toStdString();
    const QStringList lines = json.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << json.out.toStdString();
    const QJsonObject ol = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    EXPECT_EQ(ol.value(QStringLiteral("source")).toString(), QStringLiteral("openlibrary"));
    EXPECT_EQ(ol.value(QStringLiteral("isbn")).toString(), QStringLiteral("9780060853983"));
    EXPECT_EQ(ol.value(QStringLiteral("pages")).toInt(), 432);
    EXPECT_EQ(ol.value(QStringLiteral("authors")).toArray().size(), 2);
    EXPECT_FALSE(ol.contains(QStringLiteral("series"))) << "absent values are left out";
    EXPECT_EQ(QJsonDocument::fromJson(lines[1].toUtf8()).object().value(QStringLiteral("language")).toString(),
              QStringLiteral("eng"));

    // --source limits the run to one source, and without --json the output is plain labelled
    // lines.
    const CliRun one = cli({QStringLiteral("--isbn"), QStringLiteral("9788804668237"), QStringLiteral("--source"),
                            QStringLiteral("google")});
    EXPECT_EQ(one.code, 0);
    EXPECT_TRUE(one.out.startsWith(QStringLiteral("Google Books: ISBN 9788804668237\n"))) << one.out.toStdString();
    EXPECT_TRUE(one.out.contains(QStringLiteral("  Titolo: Il barone rampante\n")));

    struct Case
    {
        QStringList args;
        int code;
        const char *err;
    } cases[] = {
        {{"--isbn", "9788804668238"}, 64, "cifra di controllo"},
        {{"--isbn", "9780000000002"}, 3, ""},
        {{"--isbn", "9788804668237", "--source", "amazon"}, 64, "--source"},
        {{"--fill"}, 64, "--database"},
        {{}, 64, "--isbn"},
        {{"--fill", "--database", dir.file(QStringLiteral("missing.fdb"))}, 2, ""},
        {{"--fill", "--database", dir.file(QStringLiteral("libri.fdb")), "--state", "9"}, 64, "--state"},
    };
    for (const Case &c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(QLatin1Char(' ')).toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err))) << r.err.toStdString();
    }

    // One source failing makes the run 3, and its line says which.
    settings(QStringLiteral("status500"), QStringLiteral("ok"));
    // --state 0 limits the fill to item 1, which Google finds while Open Library fails, so the run
    // counts it as found and exits with 0.
    const CliRun fill = cli({QStringLiteral("--fill"), QStringLiteral("--database"),
                             dir.file(QStringLiteral("libri.fdb")), QStringLiteral("--state"), QStringLiteral("0")});
    EXPECT_EQ(fill.code, 0) << "the item was found by the other source: " << fill.err.toStdString();
    EXPECT_TRUE(fill.out.contains(QStringLiteral("Trovati: 1, non trovati: 0, non riusciti: 0")))
        << fill.out.toStdString();
    settings(QStringLiteral("status500"), QStringLiteral("status500"));
    // Both sources fail, and without --state items 1 and 2 are both tried; the run exits with 3
    // and names item 2's failing source.
    const CliRun failed =
        cli({QStringLiteral("--fill"), QStringLiteral("--database"), dir.file(QStringLiteral("libri.fdb"))});
    EXPECT_EQ(failed.code, 3);
    EXPECT_TRUE(failed.err.contains(QStringLiteral("Libro 2: Open Library: errore del server (HTTP 500).")))
        << failed.err.toStdString();

    open(false);
    // Item 1 keeps the title filled by the --state 0 run, and item 2 keeps "Q", since every run
    // that reached it failed.
    EXPECT_EQ(text(QStringLiteral("SELECT TITOLO FROM LIBRI WHERE ID = 1")), QStringLiteral("Lessico famigliare"));
    EXPECT_EQ(text(QStringLiteral("SELECT TITOLO FROM LIBRI WHERE ID = 2")), QStringLiteral("Q"));
}
