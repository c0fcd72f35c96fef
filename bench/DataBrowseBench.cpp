// The browse list through the data module and the data layer, beside the
// engine's own figures (BrowseBench.cpp), in the same run.
#include "Bench.h"

#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "core/Config.h"

#include <QElapsedTimer>
#include <cstdio>
#include <malloc.h>

namespace bench {

// The data layer's figures for LOCATION; false on an error.
bool dataBrowse(const QString &location)
{
    try {
        double first = 0, all = 0, perRow = 0;
        for (int pass = 0; pass < 2; ++pass) { // the first pass warms the page cache
            TArc arc;
            prefs().RequestedDatabase = location;
            QElapsedTimer t;
            t.start();
            arc.OpenCatalogue(false, false);
            arc.ReopenBrowse();
            arc.Varnok.FetchTo(100);
            first = t.nsecsElapsed() / 1e9;

            arc.Varnok.Close();
            const size_t before = mallinfo2().uordblks;
            t.restart();
            arc.ReopenBrowse();
            arc.Varnok.FetchAll();
            all = t.nsecsElapsed() / 1e9;
            const size_t after = mallinfo2().uordblks;
            const int rows = arc.Varnok.FetchedCount();
            perRow = rows > 0 ? double(after - before) / rows : 0;
        }
        report(QStringLiteral("data.browse.first100"), first, QStringLiteral("s"));
        report(QStringLiteral("data.browse.all"), all, QStringLiteral("s"));
        report(QStringLiteral("data.browse.bytes_per_row"), perRow, QStringLiteral("bytes"));
        return true;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "browse: %s\n", qPrintable(ErrorText(e)));
        return false;
    }
}

} // namespace bench
