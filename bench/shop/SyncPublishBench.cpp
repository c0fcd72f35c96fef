// Publishing through the synchronisation engine: new items with their cover
// into an empty shop, then a run with a few changed items in a full shop;
// direct and through the tunnel, beside the mariadb client replaying the
// same writes as one batch.
// Options: --items N (catalogue, 10000) --new N (2000) --changed N (200)
// --route direct|tunnel (both) --passive 1 (FTP passive) --capture 0 (no replay)
// --ftp vsftpd (the runs' FTP server; pyftpdlib, which needs no root, by default).
#include "Bench.h"

#include "MariaDbClient.h"
#include "ShopBenchServers.h"
#include "ShopBenchUtil.h"
#include "ShopFiller.h"
#include "StatementCapture.h"
#include "catalogue/DataModule.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"
#include "core/AppPaths.h"
#include "core/Config.h"
#include "support/shop/ShopFixture.h"
#include "sync/engine/SyncEngine.h"
#include "sync/remote/DirectShopConnection.h"
#include "sync/remote/FtpClient.h"
#include "sync/remote/ShopContract.h"
#include "sync/remote/ShopTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace {

// Prefix of every shop table in this benchmark, used by the shop recreation, the counts, the
// filler and the captures.
const QString kPrefix = QStringLiteral("vk_");

struct Plan
{
    int items = 10000; // catalogue size, and products in the shop for the update run
    int newItems = 2000;
    int changed = 200;
    bool passive = true; // FTP transfers: passive (EPSV) or active
};

// The engine's log, kept to explain a failed run.
class KeptLog : public LogSink
{
public:
    // Multi-line messages are split, so each line is checked and printed on its own.
    void log(const QString &text) override { lines.append(text.split(QLatin1Char('\n'))); }
    void dumpTail(int count) const
    {
        // Prints the last COUNT lines, or all of them when fewer were kept.
        for (qsizetype i = std::max<qsizetype>(0, lines.size() - count); i < lines.size(); ++i)
            std::fprintf(stderr, "  | %s\n", qPrintable(lines.at(i)));
    }
    QStringList lines;
};

void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

// Runs STATEMENTS in order on FILE as SYSDBA, in one transaction committed after the last
// statement.
void runCatalogueSql(const QString &file, const QStringList &statements)
{
    fb::Connection conn;
    conn.attach(QString(), file, {QStringLiteral("SYSDBA"), QString()});
    fb::Transaction tr(conn);
    tr.start();
    for (const QString &sql : statements)
        fb::Statement(tr, sql).execute();
    tr.commit();
    conn.detach();
}

// The catalogue from varnok-gen with one cover per item; items up to
// NEWITEMS for sale, the rest kept in the collection (not published).
void makeCatalogue(const QString &file, const Plan &plan)
{
    // varnok-gen is looked for in the benchmark executable's own folder.
    const QString gen = QCoreApplication::applicationDirPath() + QStringLiteral("/varnok-gen");
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(gen, {QStringLiteral("--items"), QString::number(plan.items), file});
    // Fails when the generator runs longer than five minutes, crashes or exits with a non-zero
    // code.
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        fail(QStringLiteral("varnok-gen non riuscito (%1)").arg(gen));
    // Every book gets exactly one image row at copertine/ID.jpg and MODIFICATO 0. The STATO split
    // decides what the first run publishes: 2000 of 10000 items with the defaults.
    runCatalogueSql(
        file, {
                  QStringLiteral("DELETE FROM IMMAGINI"),
                  QStringLiteral("INSERT INTO IMMAGINI (ID, LIBRO, PATH, TIPO, MODIFICATO) "
                                 "SELECT ID, ID, 'copertine/' || ID || '.jpg', 0, 0 FROM LIBRI"),
                  QStringLiteral("UPDATE LIBRI SET MODIFICATO = 0, STATO = IIF(ID <= %1, 0, 3)").arg(plan.newItems),
              });
}

// FOLDER/NAME for every item, hard links to one real cover.
void linkCovers(const QString &cover, const QString &folder, int first, int last, bool shopNames)
{
    QDir().mkpath(folder);
    for (int id = first; id <= last; ++id) {
        // shopNames gives the shop's image file names, used for covers placed on the FTP server.
        // Otherwise files are named ID.jpg, matching the catalogue's image paths.
        const QString name = shopNames ? ShopContract::ImageFileName(id, 0) : QStringLiteral("%1.jpg").arg(id);
        const QString target = folder + QLatin1Char('/') + name;
        // A hard link is tried first and a copy only when linking fails. It fails only when both
        // fail, for example when the target already exists.
        if (::link(QFile::encodeName(cover).constData(), QFile::encodeName(target).constData()) != 0 &&
            !QFile::copy(cover, target))
            fail(QStringLiteral("copertina non creata: ") + target);
    }
}

// Drops every table the fixture makes, with the prefix, in one statement, then creates them all
// empty again.
void recreateShop(const ShopConnectionSettings &shop)
{
    DirectShopConnection c(shop);
    c.open();
    const ShopTables tables(kPrefix);
    QStringList names;
    for (const QString &base : ShopTables::baseNames() + ShopTables::writtenOnlyBaseNames())
        names.append(tables.quoted(base));
    names.append(tables.quoted(QStringLiteral("taxonomy_term_data")));
    c.execute(QStringLiteral("DROP TABLE IF EXISTS ") + names.join(QStringLiteral(", ")));
    ShopFixture::createTables(c, kPrefix);
    c.close();
}

qint64 shopCount(const ShopConnectionSettings &shop, const char *base)
{
    DirectShopConnection c(shop);
    c.open();
    const ShopResult r =
        c.query(QStringLiteral("SELECT COUNT(*) FROM ") + ShopTables(kPrefix).quoted(QString::fromLatin1(base)));
    // First cell of the first row. value() on a missing row or cell gives an invalid QVariant,
    // which becomes 0.
    return r.rows.value(0).value(0).toLongLong();
}

struct RunResult
{
    double seconds = 0;
    double roundTrips = 0;
};

// The runs of one route, each Round with its own temporary folder, catalogue copy, FTP folder and
// freshly recreated shop. The engine, built last, reaches all of these through the program's
// preferences.
class Round
{
public:
    Round(const QString &route, const ShopBenchServers &servers, const QString &pristine, const QString &cover,
          const Plan &plan)
        : m_route(route), m_servers(servers), m_cover(cover), m_plan(plan), m_passive(plan.passive)
    {
        if (!m_dir.isValid())
            fail(QStringLiteral("cartella temporanea non creata"));
        const QString catalogue = m_dir.filePath(QStringLiteral("libri.fdb"));
        // The pristine catalogue stays untouched; each round works on its own copy, made readable
        // and writable by the owner.
        if (!QFile::copy(pristine, catalogue))
            fail(QStringLiteral("catalogo non copiato"));
        QFile::setPermissions(catalogue, QFile::ReadOwner | QFile::WriteOwner);
        // Covers for every item under covers/copertine, matching the catalogue's copertine/ID.jpg
        // paths below the CopertinePath set further down.
        linkCovers(cover, m_dir.filePath(QStringLiteral("covers/copertine")), 1, plan.items, false);

        FtpTestServer *ftp = servers.ftp();
        // Each route uploads into its own bench_ROUTE/ folder, emptied first, so uploaded() counts
        // only this round's covers.
        m_ftpFolder = QStringLiteral("bench_") + route + QLatin1Char('/');
        m_ftpDisk = ftp->folder() + QLatin1Char('/') + m_ftpFolder;
        QDir(m_ftpDisk).removeRecursively();
        QDir().mkpath(m_ftpDisk);
        // The FTP server's user writes here whoever runs the benchmark.
        QFile::setPermissions(m_ftpDisk, QFileDevice::Permissions(0x7777));

        // The shop starts empty for every round, so the first run adds every item that is for
        // sale.
        recreateShop(servers.direct());

        // The program folder and settings file point into the round's folder before the archive is
        // created and the catalogue opened.
        AppPaths::setProgramFolder(m_dir.path());
        SetSettingsPath(m_dir.filePath(QStringLiteral("varnok.ini")));
        ResetPreferences();
        m_arc = std::make_unique<TArc>();
        m_arc->Create();
        m_arc->OpenCatalogue(false, false);

        const ShopConnectionSettings db = servers.direct();
        const ShopConnectionSettings tunnel = servers.tunnel();
        const FtpSettings fs = ftp->settings();
        Preferences &p = prefs();
        p.MySQLServer = db.server;
        p.MySQLPort = db.port;
        p.MySQLDatabase = db.database;
        p.MySQLUsername = db.user;
        p.MySQLPassword = db.password;
        p.MySQLPrefix = kPrefix;
        // The tunnel route goes over HTTP with the tunnel's URL and login; any other route name
        // connects directly.
        p.MySQLProtocol = route == QLatin1String("tunnel") ? QStringLiteral("mpHttp") : QStringLiteral("mpDirect");
        p.MySQLHTTPUrl = tunnel.tunnelUrl;
        p.MySQLHTTPUser = tunnel.tunnelUser;
        p.MySQLHTTPPass = tunnel.tunnelPassword;
        p.FTPServer = QStringLiteral("%1:%2").arg(fs.host).arg(fs.port);
        p.FTPUsername = fs.user;
        p.FTPPassword = fs.password;
        p.FTPPassivo = m_passive;
        p.FTPSSL = false;
        // FTP folder relative to the server's root, the same folder as m_ftpDisk on disk.
        p.FTPFilePath = m_ftpFolder;
        p.CopertinePath = m_dir.filePath(QStringLiteral("covers")) + QLatin1Char('/');
        p.PrenotatiSito = false;
        p.OnlyFirst = true;

        // The engine is given the archive, so it is built after the archive and destroyed before
        // it.
        m_engine = std::make_unique<SyncEngine>(*m_arc, prefs());
        m_engine->Context.LogTarget = &m_log;
        m_engine->Context.ProgressBar1 = &m_bar1;
        m_engine->Context.ProgressBar2 = &m_bar2;
    }

    ~Round()
    {
        // The engine goes first because it refers to the archive; the temporary folder itself is
        // removed when m_dir is destroyed.
        m_engine.reset();
        m_arc.reset();
        AppPaths::setProgramFolder(QString());
        QDir(m_ftpDisk).removeRecursively();
    }

    // Opening a session alone: the connection and every shop table read once.
    double timeSession()
    {
        // Only Init and OpenTables are timed; Close is not.
        SyncSession session;
        QElapsedTimer t;
        t.start();
        session.Init(prefs(), true, QString());
        session.OpenTables();
        const double s = t.nsecsElapsed() / 1e9;
        session.Close();
        return s;
    }

    // COUNT items sold: the next run withdraws their products.
    void sellItems(int count)
    {
        // Items newItems+1 to newItems+COUNT get STATO 2; with the defaults, ids 2001 to 2200.
        fb::Statement(m_arc->TransFB,
                      QStringLiteral("UPDATE LIBRI SET STATO = 2 WHERE ID > %1 AND ID <= %2")
                          .arg(m_plan.newItems)
                          .arg(m_plan.newItems + count))
            .execute();
        // Commits while keeping the transaction open, then closes every dataset and reopens the
        // catalogue so the next run reads the new states.
        m_arc->TransFB.commitRetaining();
        for (DataSet *ds : m_arc->AllDataSets())
            ds->Close();
        m_arc->OpenCatalogue(false, false);
    }

    // An update run over everything; the counts are checked against what the
    // run was set up to do.
    RunResult run(int expectAdded, int expectChanged, int expectDeleted = 0)
    {
        // Cleared so the error check below sees only this run's lines.
        m_log.lines.clear();
        m_engine->Operation = SyncOperations::UpdateAll;
        QElapsedTimer t;
        t.start();
        const bool ok = m_engine->Run();
        RunResult r;
        r.seconds = t.nsecsElapsed() / 1e9;
        // Zero when the run opened no SQL session.
        r.roundTrips = m_engine->Context.Session.HasSql() ? double(m_engine->Context.Session.Sql().roundTrips()) : 0;
        const SyncEngine::Counts &c = m_engine->LastCounts();
        // Log lines that start with "Errore" or contain " - " count as errors. Errors alone only
        // print the log tail; a failed run or wrong counts also throw.
        const bool errors = std::any_of(m_log.lines.cbegin(), m_log.lines.cend(), [](const QString &l) {
            return l.startsWith(QLatin1String("Errore")) || l.contains(QLatin1String(" - "));
        });
        const bool counted = c.added == expectAdded && c.changed == expectChanged && c.deleted == expectDeleted;
        if (!ok || !counted || errors) {
            std::fprintf(stderr, "sync-publish: %s run: ok=%d added=%d (%d) changed=%d (%d) deleted=%d (%d)\n",
                         qPrintable(m_route), int(ok), c.added, expectAdded, c.changed, expectChanged, c.deleted,
                         expectDeleted);
            m_log.dumpTail(30);
            if (!ok || !counted)
                fail(QStringLiteral("la sincronizzazione non ha fatto quanto atteso"));
        }
        return r;
    }

    // The shop made full: products for the items after the new ones, their
    // covers already on the server; every item for sale, CHANGED of them
    // edited since the last run.
    void prepareUpdate()
    {
        DirectShopConnection c(m_servers.direct());
        c.open();
        // Products for items newItems+1 to items, matching the catalogue ids; with the defaults,
        // nids 2001 to 10000.
        ShopFiller::fill(c, kPrefix, m_plan.items - m_plan.newItems, m_plan.newItems);
        c.close();
        // Their covers go straight into the round's FTP folder under the shop's file names.
        linkCovers(m_cover, m_ftpDisk, m_plan.newItems + 1, m_plan.items, true);
        // Every step-th id is changed. 10000 items with 200 changed give step 50; with 300
        // changed, step is 33, giving 303 changed items. A changed count of 0 is treated as 1.
        const int step = std::max(1, m_plan.items / std::max(1, m_plan.changed));
        // The first statement puts every item up for sale and flags the changed ones; the second
        // edits their title and price.
        for (const QString &sql :
             {QStringLiteral("UPDATE LIBRI SET STATO = 0, MODIFICATO = IIF(MOD(ID, %1) = 0, 1, 0)").arg(step),
              QStringLiteral("UPDATE LIBRI SET TITOLO = TITOLO || ' (2a ed.)', PREZZO = PREZZO + 1 "
                             "WHERE MOD(ID, %1) = 0")
                  .arg(step)})
            fb::Statement(m_arc->TransFB, sql).execute();
        m_arc->TransFB.commitRetaining();
        for (DataSet *ds : m_arc->AllDataSets())
            ds->Close();
        m_arc->OpenCatalogue(false, false);
    }

    // Uses the same step as prepareUpdate, so the count matches the flagged ids: items / step, for
    // example 10000 / 50 = 200.
    int changedCount() const
    {
        const int step = std::max(1, m_plan.items / std::max(1, m_plan.changed));
        return m_plan.items / step;
    }
    // Number of jpg files in this round's FTP folder.
    int uploaded() const { return int(QDir(m_ftpDisk).entryList({QStringLiteral("*.jpg")}, QDir::Files).size()); }

private:
    QString m_route;
    const ShopBenchServers &m_servers;
    QString m_cover;
    Plan m_plan;
    bool m_passive;
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/varnok-bench-XXXXXX")};
    QString m_ftpFolder, m_ftpDisk;
    KeptLog m_log;
    CountingProgressBar m_bar1, m_bar2;
    std::unique_ptr<TArc> m_arc;
    std::unique_ptr<SyncEngine> m_engine;
};

// Figures of one run over ITEMS, named sync.PHASE.ROUTE.*.
void reportRun(const QString &phase, const QString &route, const RunResult &r, int items)
{
    bench::report(QStringLiteral("sync.%1.%2.s").arg(phase, route), r.seconds, QStringLiteral("s"));
    bench::report(QStringLiteral("sync.%1.%2.items_per_s").arg(phase, route), items / r.seconds,
                  QStringLiteral("items/s"));
    bench::report(QStringLiteral("sync.%1.%2.roundtrips_per_item").arg(phase, route), r.roundTrips / items,
                  QStringLiteral("roundtrips/item"));
}

// The captured writes replayed by the mariadb client on the copy of the shop.
void replay(const QString &phase, const StatementCapture &capture, const QString &script, int items)
{
    // Runs as the administrator on the replay copy.
    MariaDbClient client(capture.replaySettings());
    if (!client.isAvailable()) {
        std::fprintf(stderr, "sync-publish: no mariadb client, its figures left out\n");
        return;
    }
    QString error;
    const double s = client.run(script, &error);
    // A negative time is a client failure and ends the benchmark. A missing client, by contrast,
    // only leaves the figures out.
    if (s < 0)
        fail(QStringLiteral("mariadb: ") + error);
    bench::report(QStringLiteral("sync.%1.mysqlclient.s").arg(phase), s, QStringLiteral("s"));
    bench::report(QStringLiteral("sync.%1.mysqlclient.items_per_s").arg(phase), items / s, QStringLiteral("items/s"));
    // Statements counted by their ";\n" separators, one per entry stop() kept.
    bench::report(QStringLiteral("sync.%1.mysqlclient.statements").arg(phase), script.count(QStringLiteral(";\n")),
                  QStringLiteral("entries"));
}

// Seconds per upload of COVER through the program's FTP client, COUNT files
// over one connection.
double timeUploads(const FtpSettings &server, bool passive, const QString &cover, const QString &folder, int count)
{
    // Only the passive flag differs from the server's own settings.
    FtpSettings s = server;
    s.passive = passive;
    FtpClient ftp;
    ftp.setSettings(s);
    ftp.connectToHost(10000);
    // Timing starts after connecting, so the figure is for the puts alone: their total divided by
    // COUNT.
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i)
        ftp.put(cover, folder + QStringLiteral("probe%1.jpg").arg(i));
    const double secs = t.nsecsElapsed() / 1e9 / count;
    ftp.disconnect();
    return secs;
}

// sync.ftp.[LABEL]passive|active.put_s on a folder of its own.
void probeUploads(const FtpTestServer &server, const QString &label, const QString &cover)
{
    // Probes use bench_probe/, apart from the runs' folders; it is opened to every user as they
    // are, and removed afterwards.
    const QString probe = QStringLiteral("bench_probe/");
    const QString disk = server.folder() + QLatin1Char('/') + probe;
    QDir().mkpath(disk);
    QFile::setPermissions(disk, QFileDevice::Permissions(0x7777));
    for (const bool passive : {true, false})
        bench::report(QStringLiteral("sync.ftp.%1%2.put_s")
                          .arg(label, passive ? QStringLiteral("passive") : QStringLiteral("active")),
                      timeUploads(server.settings(), passive, cover, probe, 20), QStringLiteral("s/file"));
    QDir(disk).removeRecursively();
}

int syncPublish(const bench::Options &opt)
{
    Plan plan;
    plan.items = shopbench::intOption(opt, QStringLiteral("items"), 10000);
    // The new and changed counts are capped at the catalogue size.
    plan.newItems = std::min(plan.items, shopbench::intOption(opt, QStringLiteral("new"), 2000));
    plan.changed = std::min(plan.items, shopbench::intOption(opt, QStringLiteral("changed"), 200));
    // Active by default, as the runs have always been measured.
    plan.passive = opt.extra.value(QStringLiteral("passive")) == QLatin1String("1");
    QStringList routes = {QStringLiteral("direct"), QStringLiteral("tunnel")};
    // --route runs only that one route instead of both.
    if (opt.extra.contains(QStringLiteral("route")))
        routes = {opt.extra.value(QStringLiteral("route"))};

    const bool vsftpdRuns = opt.extra.value(QStringLiteral("ftp")) == QLatin1String("vsftpd");
    ShopBenchServers servers;
    QString error;
    if (!servers.start(true, &error, vsftpdRuns ? FtpTestServer::Kind::Vsftpd : FtpTestServer::Kind::Pyftpdlib)) {
        std::fprintf(stderr, "sync-publish: %s\n", qPrintable(error));
        return 1;
    }
    // Holds the pristine catalogue and the cover for all rounds; the folder is removed when the
    // function returns.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/varnok-bench-XXXXXX"));
    try {
        const QString pristine = work.filePath(QStringLiteral("pristine.fdb"));
        QElapsedTimer t;
        t.start();
        makeCatalogue(pristine, plan);
        bench::report(QStringLiteral("sync.catalogue.s"), t.nsecsElapsed() / 1e9, QStringLiteral("s"));

        // A real cover of a usual size, below the upload limit.
        const QString cover = work.filePath(QStringLiteral("cover.jpg"));
        // 400 by 560 pixels, filled with a fixed colour pattern computed from each pixel's
        // coordinates, saved as JPEG at quality 85.
        QImage image(400, 560, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x * 7) % 256, (y * 3) % 256, ((x ^ y) * 5) % 256));
        if (!image.save(cover, "JPG", 85))
            fail(QStringLiteral("copertina non scritta"));

        // The upload alone, passive and active: on the runs' server, and on
        // vsftpd (root only) to tell the client's share from the server's.
        probeUploads(*servers.ftp(), vsftpdRuns ? QStringLiteral("vsftpd.") : QString(), cover);
        // The extra vsftpd probe runs only as root, and only when the runs' server is not already
        // vsftpd, whose probe the line above has made.
        if (!vsftpdRuns && ::geteuid() == 0) {
            FtpTestServer vsftpd(FtpTestServer::Kind::Vsftpd);
            QString why;
            if (vsftpd.start(&why))
                probeUploads(vsftpd, QStringLiteral("vsftpd."), cover);
            else
                std::fprintf(stderr, "sync-publish: vsftpd: %s\n", qPrintable(why));
        }

        // Each route gets a fresh Round, so its shop, catalogue and FTP folder start over.
        for (const QString &route : routes) {
            Round round(route, servers, pristine, cover, plan);
            // Writes are captured and replayed only on the direct route, and not when --capture is
            // 0.
            const bool capture =
                route == QLatin1String("direct") && opt.extra.value(QStringLiteral("capture")) != QLatin1String("0");
            StatementCapture insertCapture(servers.root(), servers.direct(), kPrefix);
            if (capture)
                insertCapture.start();
            const RunResult insert = round.run(plan.newItems, 0);
            const QString insertScript = capture ? insertCapture.stop() : QString();
            // The first run must leave exactly newItems covers in the FTP folder and exactly
            // newItems rows in uc_products.
            if (round.uploaded() != plan.newItems || shopCount(servers.direct(), "uc_products") != plan.newItems)
                fail(QStringLiteral("%1: pubblicati %2 prodotti, %3 copertine, attesi %4")
                         .arg(route)
                         .arg(shopCount(servers.direct(), "uc_products"))
                         .arg(round.uploaded())
                         .arg(plan.newItems));
            reportRun(QStringLiteral("insert"), route, insert, plan.newItems);
            if (capture)
                replay(QStringLiteral("insert"), insertCapture, insertScript, plan.newItems);

            round.prepareUpdate();
            StatementCapture updateCapture(servers.root(), servers.direct(), kPrefix);
            if (capture)
                updateCapture.start();
            // Expects no additions and changedCount() changes over the full shop.
            const RunResult update = round.run(0, round.changedCount());
            const QString updateScript = capture ? updateCapture.stop() : QString();
            reportRun(QStringLiteral("update"), route, update, round.changedCount());
            if (capture)
                replay(QStringLiteral("update"), updateCapture, updateScript, round.changedCount());

            // Measured after the update run, on the full shop.
            bench::report(QStringLiteral("sync.session.%1.s").arg(route), round.timeSession(), QStringLiteral("s"));

            // Withdrawals: round trips beyond those of a run with nothing to do.
            const int withdrawn = std::min(200, plan.items - plan.newItems);
            round.sellItems(withdrawn);
            const RunResult withdraw = round.run(0, 0, withdrawn);
            // A run right after, with nothing left to do, gives the baseline subtracted from the
            // withdrawal's round trips. max(1, ...) keeps the division defined when nothing is
            // withdrawn.
            const RunResult idle = round.run(0, 0, 0);
            bench::report(QStringLiteral("sync.withdraw.%1.s").arg(route), withdraw.seconds, QStringLiteral("s"));
            bench::report(QStringLiteral("sync.withdraw.%1.roundtrips_per_item").arg(route),
                          (withdraw.roundTrips - idle.roundTrips) / std::max(1, withdrawn),
                          QStringLiteral("roundtrips/item"));
            bench::report(QStringLiteral("sync.idle.%1.s").arg(route), idle.seconds, QStringLiteral("s"));
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "sync-publish: %s\n", e.what());
        return 1;
    }
    return 0;
}

// Registers the benchmark as sync-publish during static initialisation.
const bool registered = bench::add(QStringLiteral("sync-publish"), syncPublish);

} // namespace
