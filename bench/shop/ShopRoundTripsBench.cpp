// Reading the whole shop and writing one product, direct and through the
// tunnel, in time and round trips, beside the mariadb client reading the
// same tables from the same server.
// Options: --products N (10000) --runs N (3, median) --writes N (20) --prefix P.
#include "Bench.h"

#include "MariaDbClient.h"
#include "ShopBenchServers.h"
#include "ShopBenchUtil.h"
#include "ShopFiller.h"
#include "ShopItemWriter.h"
#include "support/shop/ShopFixture.h"
#include "sync/remote/ShopConnection.h"
#include "sync/remote/ShopTables.h"

#include <QElapsedTimer>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

// Results for one connection. Read time is the median of the runs and read round trips are those
// of the last run. Item time is the median per product and item round trips the average per
// product.
struct Figures
{
    double readSeconds = 0;
    double readRoundTrips = 0;
    double itemSeconds = 0;
    double itemRoundTrips = 0;
    // Statements of the last product written.
    int statements = 0;
};

// RUNS full reads (the median reported) and then ITEMS single-product
// transactions on CONNECTION, already open.
Figures measure(ShopConnection &connection, const QString &prefix, int runs, int items, qint64 firstItem)
{
    Figures f;
    QList<double> reads;
    // A new writer each run, so every opening reads all tables again. The last writer also does
    // the writes, using the ids it read.
    std::unique_ptr<ShopItemWriter> writer;
    for (int r = 0; r < runs; ++r) {
        writer = std::make_unique<ShopItemWriter>(connection, prefix);
        // Reset before each run, so only that run's round trips are counted.
        connection.resetRoundTrips();
        QElapsedTimer t;
        t.start();
        writer->openTables();
        reads.append(t.nsecsElapsed() / 1e9);
        f.readRoundTrips = double(connection.roundTrips());
    }
    f.readSeconds = shopbench::median(reads);

    QList<double> writes;
    // Reset once; the total over all items is divided by their count below, and zero items report
    // zero.
    connection.resetRoundTrips();
    for (int i = 0; i < items; ++i) {
        QElapsedTimer t;
        t.start();
        f.statements = writer->publishNewItem(firstItem + i);
        writes.append(t.nsecsElapsed() / 1e9);
    }
    f.itemSeconds = shopbench::median(writes);
    f.itemRoundTrips = items > 0 ? double(connection.roundTrips()) / items : 0;
    return f;
}

// Four figures named after WAY, for example shop.read.direct.s.
void reportFigures(const QString &way, const Figures &f)
{
    bench::report(QStringLiteral("shop.read.%1.s").arg(way), f.readSeconds, QStringLiteral("s"));
    bench::report(QStringLiteral("shop.read.%1.roundtrips").arg(way), f.readRoundTrips, QStringLiteral("roundtrips"));
    bench::report(QStringLiteral("shop.item.%1.s").arg(way), f.itemSeconds, QStringLiteral("s"));
    bench::report(QStringLiteral("shop.item.%1.roundtrips").arg(way), f.itemRoundTrips, QStringLiteral("roundtrips"));
}

int roundTrips(const bench::Options &opt)
{
    const int products = shopbench::intOption(opt, QStringLiteral("products"), 10000);
    const int runs = shopbench::intOption(opt, QStringLiteral("runs"), 3);
    const int items = shopbench::intOption(opt, QStringLiteral("writes"), 20);
    const QString prefix = opt.extra.value(QStringLiteral("prefix"));

    ShopBenchServers servers;
    QString error;
    // No FTP server here: only the database and the tunnel are used.
    if (!servers.start(false, &error)) {
        std::fprintf(stderr, "shop-roundtrips: %s\n", qPrintable(error));
        return 1;
    }
    try {
        auto direct = ShopConnection::create(servers.direct());
        direct->open();
        // The tables are made and filled through the direct connection, and the tunnel round later
        // reads the same rows.
        ShopFixture::createTables(*direct, prefix);
        QElapsedTimer fill;
        fill.start();
        ShopFiller::fill(*direct, prefix, products);
        bench::report(QStringLiteral("shop.fill.s"), fill.nsecsElapsed() / 1e9, QStringLiteral("s"));
        bench::report(QStringLiteral("shop.products"), products, QStringLiteral("products"));
        {
            // Cold read: fills the server's buffer pool for the measured ones.
            ShopItemWriter warm(*direct, prefix);
            QElapsedTimer t;
            t.start();
            warm.openTables();
            bench::report(QStringLiteral("shop.read.direct.cold.s"), t.nsecsElapsed() / 1e9, QStringLiteral("s"));
            bench::report(QStringLiteral("shop.read.rows"), warm.rowCount(), QStringLiteral("rows"));
        }

        // Written item ids start at 1000000 for direct and 2000000 for the tunnel, above the
        // filled ids 1..products. Models and file names therefore stay distinct while products and
        // writes each stay below 1000000.
        const Figures d = measure(*direct, prefix, runs, items, 1000000);
        reportFigures(QStringLiteral("direct"), d);
        // Statement count of the direct round only.
        bench::report(QStringLiteral("shop.item.statements"), d.statements, QStringLiteral("statements"));

        MariaDbClient client(servers.direct());
        if (client.isAvailable()) {
            const ShopTables tables(prefix);
            QString sql;
            // One SELECT * per table, all in one script, so the client reads the same tables the
            // writer opens.
            for (const QString &base : ShopTables::baseNames())
                sql += QStringLiteral("SELECT * FROM ") + tables.quoted(base) + QStringLiteral(";\n");
            QList<double> times;
            for (int r = 0; r < runs; ++r) {
                const double s = client.run(sql, &error);
                // A negative time means the client failed, with ERROR set.
                if (s < 0) {
                    std::fprintf(stderr, "shop-roundtrips: mariadb: %s\n", qPrintable(error));
                    return 1;
                }
                times.append(s);
            }
            bench::report(QStringLiteral("shop.read.mysqlclient.s"), shopbench::median(times), QStringLiteral("s"));
        } else {
            std::fprintf(stderr, "shop-roundtrips: no mariadb client, its figure left out\n");
        }
        // Closed before the tunnel round, so the two connections are never open at the same time.
        direct->close();

        auto tunnel = ShopConnection::create(servers.tunnel());
        tunnel->open();
        reportFigures(QStringLiteral("tunnel"), measure(*tunnel, prefix, runs, items, 2000000));
        tunnel->close();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "shop-roundtrips: %s\n", e.what());
        return 1;
    }
    return 0;
}

// Registers the benchmark as shop-roundtrips during static initialisation.
const bool registered = bench::add(QStringLiteral("shop-roundtrips"), roundTrips);

} // namespace
