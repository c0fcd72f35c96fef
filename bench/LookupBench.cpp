// varnok-bench lookup --database FILE [--server URL] [--items N]: filling N
// items from their ISBN (two sources, answer, match, write, cover) against
// the recorded-answer server on 127.0.0.1, beside the same HTTP requests made
// bare with libcurl in the same run; the difference per item is the lookup's
// own overhead. Without --server the test server of the sources is started.
// The items it adds, with their authors, publishers and images, are removed.
#include "Bench.h"

#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "catalogue/fb/FbStatement.h"
#include "core/Config.h"
#include "lookup/BookLookup.h"
#include "lookup/CatalogueFill.h"
#include "lookup/HostPacer.h"
#include "lookup/HttpFetcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

// The single ISBN that every inserted item carries, so each of the N fills asks the server the
// same questions and the bare loop below can repeat exactly the same URLs.
const QString kIsbn = QStringLiteral("9788804668237");

// Runs one statement in the catalogue's open transaction and reads no result; nothing is committed
// here, and callers commit with commitRetaining.
void exec(TArc &arc, const QString &sql)
{
    fb::Statement(arc.TransFB, sql).execute();
}

// Returns column 0 of the first row as an int, or 0 when the query yields no row.
int scalar(TArc &arc, const QString &sql)
{
    fb::Statement st(arc.TransFB, sql);
    st.open();
    return st.fetch() ? st.value(0).toInt() : 0;
}

// Polls until the server answers at all: any non-zero status counts as up, even for a cover path
// that does not exist, while status 0 is taken as no answer. One hundred tries, each of at most
// 500 ms plus a 50 ms sleep, give up after roughly 5 to 55 seconds.
bool waitForServer(int port)
{
    HttpFetcher::Limits quick;
    quick.connectTimeoutMs = 200;
    quick.totalTimeoutMs = 500;
    const QUrl probe(QStringLiteral("http://127.0.0.1:%1/covers/none").arg(port));
    for (int i = 0; i < 100; ++i) {
        if (HttpFetcher(quick).get(probe).status != 0)
            return true;
        QThread::msleep(50);
    }
    return false;
}

int lookupBench(const bench::Options &opt)
{
    const int items = opt.extra.value(QStringLiteral("items"), QStringLiteral("100")).toInt();
    QString server = opt.extra.value(QStringLiteral("server"));
    HostPacer::setInterval(0);
    QProcess process;
    QTemporaryDir scratch;
    if (server.isEmpty()) {
        // The port depends on the process id so that concurrent runs rarely collide, and it always
        // lies in 20000..28999; for example, pid 123456 gives 20000 + 6456 = 26456.
        const int port = 20000 + int(QCoreApplication::applicationPid() % 9000);
        // The script gets the port, the fixtures folder and a log file in the scratch directory,
        // which QTemporaryDir deletes when the function returns.
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(VARNOK_SOURCE_DIR "/tests/lookup/book_server.py"), QString::number(port),
                       QStringLiteral(VARNOK_SOURCE_DIR "/tests/lookup/fixtures"),
                       scratch.filePath(QStringLiteral("log"))});
        if (!process.waitForStarted() || !waitForServer(port)) {
            std::fprintf(stderr, "lookup: the test server did not start\n");
            return 1;
        }
        // This URL is the base of both sources; the API paths below are appended to it.
        server = QStringLiteral("http://127.0.0.1:%1/ok").arg(port);
    }
    // The pacing of public hosts would measure the wait, not the work.
    HostPacer::setInterval(0);
    LookupSettings settings;
    settings.sources = {QStringLiteral("openlibrary"), QStringLiteral("google")};
    settings.openLibraryUrl = server;
    settings.googleBooksUrl = server;

    int code = 0;
    try {
        TArc arc; // reads the settings: ours go in afterwards
        const QString covers = scratch.filePath(QStringLiteral("copertine/"));
        QDir().mkpath(covers);
        // Covers saved by the fill land in the scratch folder and vanish with it.
        prefs().CopertinePathAbs = covers;
        // A name without a colon gets one prepended, so "cat.fdb" becomes ":cat.fdb"; a name that
        // already has a colon is passed unchanged.
        prefs().RequestedDatabase =
            opt.database.contains(QLatin1Char(':')) ? opt.database : QLatin1Char(':') + opt.database;
        arc.OpenCatalogue(false, false);
        arc.FillCodedLists(false);
        if (!arc.TLibri.Active())
            return 2;
        // COALESCE makes an empty table give 1 here and 0 below. The new items take a contiguous
        // id range from this bound, and the author and publisher maxima mark what the fill adds,
        // so the final DELETEs can use simple bounds.
        const int firstItem = scalar(arc, QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM LIBRI"));
        const int lastAuthor = scalar(arc, QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM AUTORI"));
        const int lastPublisher = scalar(arc, QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM EDITORI"));
        QList<int> ids;
        for (int i = 0; i < items; ++i) {
            // Each row has only a placeholder title and the ISBN, leaving everything else to the
            // fill.
            exec(arc,
                 QStringLiteral(
                     "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, ISBN, MODIFICATO) VALUES (%1, '_', 0, 0, '%2', 0)")
                     .arg(firstItem + i)
                     .arg(kIsbn));
            ids.append(firstItem + i);
        }
        // The commit makes the inserts visible, and the refresh lets the items dataset include
        // them before the fill.
        arc.TransFB.commitRetaining();
        arc.TLibri.Refresh();

        // The same requests bare: the two answers and the cover, per item.
        const HttpFetcher fetcher;
        const QUrl ol(server + QStringLiteral("/api/books?bibkeys=ISBN:%1&format=json&jscmd=data").arg(kIsbn));
        const QUrl google(server + QStringLiteral("/books/v1/volumes?q=isbn:%1").arg(kIsbn));
        const QUrl cover(QUrl(server).resolved(QUrl(QStringLiteral("/covers/calvino-L.jpg"))));
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < items; ++i) {
            fetcher.get(ol);
            fetcher.get(google);
            fetcher.get(cover);
        }
        // Nanoseconds become milliseconds per item; for example, 2.5e9 ns over 100 items gives 25
        // ms.
        const double rawMs = double(t.nsecsElapsed()) / 1e6 / items;

        BookLookup lookup(settings);
        CatalogueFill fill(arc, lookup);
        t.restart();
        const CatalogueFill::Summary s = fill.fill(ids);
        const double fillMs = double(t.nsecsElapsed()) / 1e6 / items;
        // A missing item marks the run as failed, but the figures are still reported and the rows
        // still deleted.
        if (s.found != items) {
            std::fprintf(stderr, "lookup: %d of %d items found\n", s.found, items);
            code = 1;
        }
        bench::report(QStringLiteral("lookup-fill-per-item"), fillMs, QStringLiteral("ms"));
        bench::report(QStringLiteral("lookup-bare-requests-per-item"), rawMs, QStringLiteral("ms"));
        // Plain difference of the two means, so timing noise can make it negative.
        bench::report(QStringLiteral("lookup-overhead-per-item"), fillMs - rawMs, QStringLiteral("ms"));

        exec(arc, QStringLiteral("DELETE FROM LIBRI WHERE ID >= %1").arg(firstItem));
        exec(arc, QStringLiteral("DELETE FROM AUTORI WHERE ID > %1").arg(lastAuthor));
        exec(arc, QStringLiteral("DELETE FROM EDITORI WHERE ID > %1").arg(lastPublisher));
        arc.TransFB.commitRetaining();
        arc.CloseConnection();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "lookup: %s\n", qPrintable(ErrorText(e)));
        code = 1;
    }
    // With --server no process was started, so its state is NotRunning and this block is skipped.
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        process.waitForFinished(5000);
    }
    return code;
}

// Registration runs during static initialisation, so "lookup" is known to the bench runner without
// an explicit call.
const bool registered = bench::add(QStringLiteral("lookup"), lookupBench);

} // namespace
