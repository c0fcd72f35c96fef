// The book lookup engine against recorded answers on 127.0.0.1: ISBN rules,
// the settings, each source's mapping, and every kind of bad answer.
#include "BookTestServers.h"
#include "core/IniFile.h"
#include "lookup/BookLookup.h"
#include "lookup/HostPacer.h"
#include "lookup/Isbn.h"
#include "lookup/ItemProposal.h"
#include "lookup/NameKey.h"
#include "lookup/SbnSource.h"
#include "lookup/UnimarcRecord.h"
#include "support/TempDir.h"
#include "support/shop/TestServerProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Each ISBN picks a different recorded answer from the test server; the names say what each is
// used for: a found book, a second book, a book without cover, an unknown ISBN and a record
// without title.
const QString kCalvino = QStringLiteral("9788804668237");
const QString kOmens = QStringLiteral("9780060853983");
const QString kNoCover = QStringLiteral("9788807900242");
const QString kUnknown = QStringLiteral("9780000000002");
const QString kNoTitle = QStringLiteral("9788845055218");

// Fixture for tests that reach the shared BookTestServer; a test stops in SetUp when the server
// could not start.
class LookupEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        server = BookTestServer::instance(&error);
        ASSERT_NE(server, nullptr) << qPrintable(error);
        HostPacer::setInterval(0);
        HostPacer::reset();
    }
    // The pacer is static and shared by every test in the program, so the default interval is put
    // back after each test.
    void TearDown() override { HostPacer::setInterval(HostPacer::DefaultIntervalMs); }

    // Runs one source against one server mode. Both URLs point to the same mode, and the single
    // entry in sources decides which of them is used. The test expects exactly one answer; if
    // there is none, value(0) returns a default SourceAnswer so later checks fail instead of
    // crashing.
    SourceAnswer ask(const QString &source, const QString &mode, const QString &isbn, int timeoutMs = 20000)
    {
        LookupSettings s;
        s.sources = {source};
        s.openLibraryUrl = server->url(mode);
        s.googleBooksUrl = server->url(mode);
        HttpFetcher::Limits limits;
        limits.totalTimeoutMs = timeoutMs;
        BookLookup lookup(s, limits);
        const QList<SourceAnswer> answers = lookup.lookup(isbn);
        EXPECT_EQ(answers.size(), 1);
        return answers.value(0);
    }

    BookTestServer *server = nullptr;
};

} // namespace

// Each row gives the input text, the ISBN-13 it should become (empty when refused) and a piece of
// the Italian refusal message.
TEST(IsbnRules, AcceptsEveryWrittenFormAndRefusesBadOnesInItalian)
{
    struct Case
    {
        const char *text;
        const char *isbn13;  // empty: refused
        const char *message; // part of the refusal
    } cases[] = {
        {"9788804668237", "9788804668237", ""},
        {"978-88-04-66823-7", "9788804668237", ""},
        {" 978 88 04 66823 7 ", "9788804668237", ""},
        {"8804668237", "9788804668237", ""},
        {"88-04-66823-7", "9788804668237", ""},
        {"0-8044-2957-x", "9780804429573", ""}, // ISBN-10 with X as its check digit
        {"9791200400103", "9791200400103", ""},
        {"9788804668238", "", "cifra di controllo dovrebbe essere 7"},
        {"8804668236", "", "cifra di controllo dovrebbe essere 7"},
        {"4006381333931", "", "deve iniziare con 978 o 979"},
        {"97888046682", "", "10 o 13 cifre"},
        {"97888O4668237", "", "caratteri non ammessi"},
        {"88X4668237", "", "la X può essere solo l'ultima"},
        {"", "", "Inserire un ISBN"},
    };
    for (const Case &c : cases) {
        const Isbn isbn = Isbn::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(isbn.isbn13(), QString::fromLatin1(c.isbn13)) << c.text;
        // A non-empty expected ISBN-13 means the text must parse as valid; an empty one means it
        // must be refused.
        EXPECT_EQ(isbn.valid(), *c.isbn13 != 0) << c.text;
        if (*c.message) {
            EXPECT_TRUE(isbn.error().contains(QString::fromUtf8(c.message)))
                << c.text << " -> " << qPrintable(isbn.error());
        }
    }
    // A 978 ISBN-13 converts back to ten digits; a 979 one has no ISBN-10 form, so isbn10() is
    // empty.
    EXPECT_EQ(Isbn::parse(QStringLiteral("978-88-04-66823-7")).isbn10(), QStringLiteral("8804668237"));
    EXPECT_EQ(Isbn::parse(QStringLiteral("9791200400103")).isbn10(), QString());
}

// Covers three states of the [Ricerca] section: missing, filled with messy values, and Fonti
// present but empty.
TEST(LookupSettingsFile, ReadsRicercaWithDefaultsAndDropsUnknownSources)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("varnok.ini"));
    {
        // The file does not exist yet, so read() must fall back to its defaults: Open Library then
        // SBN, and the SBN Z39.50 address.
        IniFile ini(path);
        const LookupSettings s = LookupSettings::read(ini);
        EXPECT_EQ(s.sources, QStringList({QStringLiteral("openlibrary"), QStringLiteral("sbn")}));
        EXPECT_EQ(s.sbnZ3950, QStringLiteral("opac.sbn.it:2100/nopac"));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Fonti has padding, mixed case, an unknown name and google twice. The result keeps google
    // once, lower-cased, in the order of first appearance, and drops bogus.
    f.write("[Ricerca]\nFonti= Google, bogus ,sbn,google\nOpenLibraryUrl=http://127.0.0.1:8099/ol\n");
    f.close();
    IniFile ini(path);
    const LookupSettings s = LookupSettings::read(ini);
    EXPECT_EQ(s.sources, QStringList({QStringLiteral("google"), QStringLiteral("sbn")}));
    EXPECT_EQ(s.openLibraryUrl, QStringLiteral("http://127.0.0.1:8099/ol"));
    // Only OpenLibraryUrl is set, so the Google Books address keeps its default.
    EXPECT_EQ(s.googleBooksUrl, QStringLiteral("https://www.googleapis.com"));

    ini.writeString(QStringLiteral("Ricerca"), QStringLiteral("Fonti"), QString());
    // Unlike the missing key above, which gives the defaults, an empty Fonti value gives no
    // sources at all.
    EXPECT_FALSE(BookLookup(LookupSettings::read(ini)).hasSources()) << "an empty Fonti turns every source off";
}

TEST_F(LookupEngine, OpenLibraryMapsTheRecordedAnswersAndKeepsThePathOfTheAddress)
{
    server->clearLog();
    // Mode "ol/v1" puts a path in front of the API path; the logged request at 290 shows the path
    // is kept, not replaced.
    const SourceAnswer calvino = ask(QStringLiteral("openlibrary"), QStringLiteral("ol/v1"), kCalvino);
    ASSERT_TRUE(calvino.found()) << qPrintable(calvino.error);
    EXPECT_EQ(calvino.book.title, QStringLiteral("Il barone rampante"));
    EXPECT_EQ(calvino.book.authors, QList<FoundAuthor>{FoundAuthor{QStringLiteral("Italo Calvino")}});
    EXPECT_EQ(calvino.book.publisher, QStringLiteral("Mondadori"));
    EXPECT_EQ(calvino.book.year, QStringLiteral("1993"));
    EXPECT_EQ(calvino.book.pages, 250);
    EXPECT_TRUE(calvino.book.cover.endsWith(QStringLiteral("/covers/calvino-L.jpg")));

    // The log was cleared at the start of the test, so only the ol/v1 request is in it at this
    // point.
    const QStringList requests = server->requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(
        requests[0].contains(QStringLiteral(" /ol/v1/api/books?bibkeys=ISBN:9788804668237&format=json&jscmd=data |")))
        << qPrintable(requests[0]);
    // Each log line ends with "| " and the User-Agent; the pattern requires program name, slash
    // and a dotted version number.
    EXPECT_TRUE(requests[0].contains(QRegularExpression(QStringLiteral("\\| Varnok/\\d+\\.\\d+"))))
        << "the User-Agent names the program and its version: " << qPrintable(requests[0]);

    const SourceAnswer omens = ask(QStringLiteral("openlibrary"), QStringLiteral("ok"), kOmens);
    ASSERT_TRUE(omens.found());
    EXPECT_EQ(omens.book.authors.size(), 2);
    EXPECT_EQ(omens.book.year, QStringLiteral("2006"));
    EXPECT_EQ(omens.book.fullTitle(),
              QStringLiteral("Good Omens : The Nice and Accurate Prophecies of Agnes Nutter, Witch"));

    // A found record without a cover leaves cover empty; an unknown ISBN is NotFound with no error
    // text, which is not the same as Failed.
    EXPECT_TRUE(ask(QStringLiteral("openlibrary"), QStringLiteral("ok"), kNoCover).book.cover.isEmpty());
    const SourceAnswer unknown = ask(QStringLiteral("openlibrary"), QStringLiteral("ok"), kUnknown);
    EXPECT_EQ(unknown.status, SourceAnswer::Status::NotFound);
    EXPECT_TRUE(unknown.error.isEmpty());
}

TEST_F(LookupEngine, GoogleBooksMapsVolumeInfo)
{
    const SourceAnswer omens = ask(QStringLiteral("google"), QStringLiteral("g"), kOmens);
    ASSERT_TRUE(omens.found()) << qPrintable(omens.error);
    EXPECT_EQ(omens.book.subtitle, QStringLiteral("The Nice and Accurate Prophecies of Agnes Nutter, Witch"));
    EXPECT_EQ(omens.book.authors.value(1).name, QStringLiteral("Terry Pratchett"));
    EXPECT_EQ(omens.book.publisher, QStringLiteral("HarperCollins"));
    EXPECT_EQ(omens.book.pages, 413);
    EXPECT_EQ(omens.book.language, QStringLiteral("eng"));
    EXPECT_TRUE(omens.book.cover.endsWith(QStringLiteral("/covers/omens-M.png")));
    EXPECT_EQ(ask(QStringLiteral("google"), QStringLiteral("ok"), kUnknown).status, SourceAnswer::Status::NotFound);
}

// Each mode makes the server answer badly in one way. The answer must be Failed, a single line
// starting with the source's display name, and must carry no book data.
TEST_F(LookupEngine, EveryBadAnswerIsOneItalianLineForItsSource)
{
    struct Case
    {
        const char *mode;
        const char *isbn;
        const char *expected;
    } cases[] = {
        {"status404", "9788804668237", "HTTP 404"},
        {"status429", "9788804668237", "troppe richieste"},
        {"status500", "9788804668237", "errore del server (HTTP 500)"},
        {"html", "9788804668237", "pagina web"},
        {"badjson", "9788804668237", "JSON non valido"},
        {"huge", "9788804668237", "risposta troppo grande"},
        {"slow", "9788804668237", "nessuna risposta entro 1 secondi"},
        {"ok", "9788845055218", "non ha titolo"},
    };
    // Both HTTP sources run through all eight cases, 16 lookups in all.
    for (const char *source : {"openlibrary", "google"}) {
        for (const Case &c : cases) {
            // The 1000 ms timeout gives the "slow" case its expected "entro 1 secondi"; the other
            // cases answer well within it.
            const SourceAnswer a =
                ask(QString::fromLatin1(source), QString::fromLatin1(c.mode), QString::fromLatin1(c.isbn), 1000);
            EXPECT_EQ(a.status, SourceAnswer::Status::Failed) << source << " " << c.mode;
            EXPECT_TRUE(a.error.contains(QString::fromUtf8(c.expected)))
                << source << " " << c.mode << ": " << qPrintable(a.error);
            EXPECT_TRUE(
                a.error.startsWith(ItemProposal::sourceName(QString::fromLatin1(source)) + QStringLiteral(": ")));
            EXPECT_FALSE(a.error.contains(QLatin1Char('\n')));
            EXPECT_TRUE(a.book.title.isEmpty()) << "nothing of a bad answer is kept";
        }
    }
    // Nobody listens on the port.
    LookupSettings s;
    s.sources = {QStringLiteral("openlibrary")};
    // freePort() returns a port that nothing is listening on, so the connection is refused and the
    // error must say the source cannot be reached.
    s.openLibraryUrl = QStringLiteral("http://127.0.0.1:%1/ok").arg(TestServerProcess::freePort());
    const QList<SourceAnswer> dead = BookLookup(s).lookup(kCalvino);
    EXPECT_TRUE(dead.value(0).error.contains(QStringLiteral("non raggiungibile"))) << qPrintable(dead.value(0).error);
}

// Open Library gets HTTP 500 and Google answers. Both answers come back in the order of sources,
// and the proposal takes its rows from the source that found the book.
TEST_F(LookupEngine, OneSourceFailingLeavesTheNextOneAnswering)
{
    LookupSettings s;
    s.sources = {QStringLiteral("openlibrary"), QStringLiteral("google")};
    s.openLibraryUrl = server->url(QStringLiteral("status500"));
    s.googleBooksUrl = server->url(QStringLiteral("ok"));
    const QList<SourceAnswer> answers = BookLookup(s).lookup(kCalvino);
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers[0].status, SourceAnswer::Status::Failed);
    EXPECT_TRUE(answers[1].found());
    const QList<ProposedField> rows = ItemProposal::build(ItemValues{}, answers);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows[0].source, QStringLiteral("Google Books"));
}

TEST_F(LookupEngine, RequestsToOneHostAreAtLeastASecondApart)
{
    // This test needs the real interval, which SetUp switched off; TearDown restores it anyway.
    HostPacer::setInterval(HostPacer::DefaultIntervalMs);
    server->clearLog();
    LookupSettings s;
    s.sources = {QStringLiteral("openlibrary"), QStringLiteral("google")};
    s.openLibraryUrl = server->url();
    s.googleBooksUrl = server->url();
    BookLookup(s).lookup(kCalvino);
    const QStringList requests = server->requests();
    ASSERT_EQ(requests.size(), 2);
    // Each log line starts with a time in seconds before the first space. 0.95 leaves 50 ms of
    // slack against the one-second interval.
    const double first = requests[0].section(QLatin1Char(' '), 0, 0).toDouble();
    const double second = requests[1].section(QLatin1Char(' '), 0, 0).toDouble();
    EXPECT_GE(second - first, 0.95);
}

// Reads recorded UNIMARC XML straight from the fixtures, without any server; read() must succeed
// even for the record without title, whose title is then empty.
TEST(UnimarcMapping, RecordedSbnRecordsGiveTheBooksFields)
{
    const auto read = [](const char *name) {
        QFile f(BookTestServer::fixtures() + QStringLiteral("/sbn/") + QLatin1String(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        FoundBook book;
        EXPECT_TRUE(UnimarcRecord::read(f.readAll(), book)) << name;
        return book;
    };
    const FoundBook calvino = read("calvino-barone.xml");
    EXPECT_EQ(calvino.title, QStringLiteral("Il barone rampante")) << "the non-sorting marks are dropped";
    EXPECT_EQ(calvino.authors, QList<FoundAuthor>{FoundAuthor{QStringLiteral("Calvino, Italo")}});
    EXPECT_EQ(calvino.publisher, QStringLiteral("A. Mondadori"));
    EXPECT_EQ(calvino.year, QStringLiteral("1993"));
    EXPECT_EQ(calvino.pages, 250) << "the roman-numbered front pages are not the count";
    EXPECT_EQ(calvino.language, QStringLiteral("ita"));
    EXPECT_EQ(calvino.series, QStringLiteral("Oscar"));
    EXPECT_EQ(calvino.number, QStringLiteral("3"));

    const FoundBook omens = read("omens-traduzione.xml");
    EXPECT_EQ(omens.fullTitle(), QStringLiteral("Buona apocalisse a tutti! : romanzo"));
    EXPECT_EQ(omens.publisher, QStringLiteral("Mondadori"));
    EXPECT_EQ(omens.year, QStringLiteral("2007"));
    EXPECT_EQ(omens.pages, 358);
    // Each author comes with a role, so translator and editor are kept apart from the two authors
    // and keep their order.
    EXPECT_EQ(omens.authors, (QList<FoundAuthor>{{QStringLiteral("Pratchett, Terry"), QStringLiteral("autore")},
                                                 {QStringLiteral("Gaiman, Neil"), QStringLiteral("autore")},
                                                 {QStringLiteral("Brunelli, Luca"), QStringLiteral("traduttore")},
                                                 {QStringLiteral("Rossi, Anna"), QStringLiteral("curatore")}}));
    EXPECT_EQ(omens.series, QStringLiteral("Oscar bestsellers"));
    EXPECT_EQ(omens.number, QStringLiteral("1780"));

    EXPECT_TRUE(read("senza-titolo.xml").title.isEmpty());
}

TEST(SbnOverZ3950, SearchesByIsbnAndReportsDiagnosticsAndRecordsWithoutTitle)
{
    QString error;
    ZTestServer *z = ZTestServer::instance(&error);
    ASSERT_NE(z, nullptr) << qPrintable(error);
    // The three lookups below hit the same local Z39.50 host, so pacing is switched off and put
    // back at the end.
    HostPacer::setInterval(0);

    // yaz-ztest serves MARC 21 records: the client gets one, and its UNIMARC
    // reading finds no 200 title, which must not pass as a book.
    const SourceAnswer served = SbnSource(z->address()).lookup(kCalvino);
    EXPECT_EQ(served.status, SourceAnswer::Status::Failed);
    EXPECT_EQ(served.error, QStringLiteral("SBN: il record trovato non ha titolo, dati scartati."));
    // The yaz-ztest log shows the search as use attribute 7 with the ISBN-13, so the query went by
    // ISBN.
    EXPECT_TRUE(z->log().contains(QStringLiteral("@attr 1=7 9788804668237"))) << qPrintable(z->log());

    // yaz-ztest answers for the database "nopac" with a diagnostic, and the message must carry its
    // number 109.
    const SourceAnswer diagnostic = SbnSource(z->address(QStringLiteral("nopac"))).lookup(kCalvino);
    EXPECT_EQ(diagnostic.status, SourceAnswer::Status::Failed);
    EXPECT_TRUE(diagnostic.error.contains(QStringLiteral("ha risposto con un errore"))) << qPrintable(diagnostic.error);
    EXPECT_TRUE(diagnostic.error.contains(QStringLiteral("109"))) << qPrintable(diagnostic.error);

    // A free port has no listener; the second argument is passed to SbnSource together with the
    // address, and the lookup must end with the fixed "non raggiungibile" message.
    const SourceAnswer dead =
        SbnSource(QStringLiteral("127.0.0.1:%1/nopac").arg(TestServerProcess::freePort()), 2).lookup(kCalvino);
    EXPECT_EQ(dead.error, QStringLiteral("SBN: server Z39.50 non raggiungibile."));
    HostPacer::setInterval(HostPacer::DefaultIntervalMs);
}

TEST(NameMatching, IgnoresCaseAccentsAndTheOrderOfAPersonsNames)
{
    // fold() drops case and accents and collapses spaces, so the two publisher spellings give the
    // same key.
    EXPECT_EQ(NameKey::fold(QStringLiteral("  ÉDITIONS   Gallimard ")),
              NameKey::fold(QStringLiteral("editions gallimard")));
    EXPECT_EQ(NameKey::words(QStringLiteral("Italo Calvino")), NameKey::words(QStringLiteral("CALVINO, Italo")));
    EXPECT_EQ(NameKey::words(QStringLiteral("Gabriel García Márquez")),
              NameKey::words(QStringLiteral("Garcia Marquez, Gabriel")));
    // words() ignores order and the comma, but not a missing word: one name is not the same as
    // first name plus surname.
    EXPECT_NE(NameKey::words(QStringLiteral("Italo Calvino")), NameKey::words(QStringLiteral("Calvino")));
}
