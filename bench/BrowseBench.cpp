// The browse statement straight through the engine: the limit the data layer
// is measured against.
#include "Bench.h"

#include "catalogue/CatalogueSql.h"

#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbError.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"

#include <QElapsedTimer>
#include <cstdio>

namespace {



// The browse statement as the engine gets it: no keyword filter in the macro's place.
QString browseSql() { return QString::fromUtf8(catalogue_sql::Browse).replace(QStringLiteral("&PAROLE"), QString()); }

int browse(const bench::Options &opt)
{
    QString server, path;
    bench::splitLocation(opt.database, server, path);
    try {
        long rows = 0;
        bench::timeStatement(server, path, browseSql(), 100, rows); // warm the page cache
        bench::report(QStringLiteral("engine.browse.first100"), bench::timeStatement(server, path, browseSql(), 100, rows), QStringLiteral("s"));
        bench::report(QStringLiteral("engine.browse.all"), bench::timeStatement(server, path, browseSql(), -1, rows), QStringLiteral("s"));
        bench::report(QStringLiteral("engine.browse.rows"), double(rows), QStringLiteral("rows"));
    } catch (const fb::Error &e) {
        std::fprintf(stderr, "browse: %s\n", e.what());
        return 1;
    }
    // A location with a colon is taken as it is; a bare path is a local file.
    const QString location = opt.database.contains(QLatin1Char(':')) ? opt.database : QLatin1Char(':') + opt.database;
    return bench::dataBrowse(location) ? 0 : 1;
}

const bool registered = bench::add(QStringLiteral("browse"), browse);

} // namespace

double bench::timeStatement(const QString &server, const QString &path, const QString &sql, int limit, long &rows)
{
    // An attachment of its own, whose page cache starts as the program's does.
    fb::Connection conn;
    conn.attach(server, path, {QStringLiteral("SYSDBA"), QStringLiteral("masterkey")});
    fb::Transaction tr(conn);
    tr.start();
    QElapsedTimer t;
    t.start();
    fb::Statement st(tr, sql);
    if (st.hasParameter(QStringLiteral("Modo")))
        st.setParam(QStringLiteral("Modo"), 0);
    st.open();
    rows = 0;
    while ((limit < 0 || rows < limit) && st.fetch())
        ++rows;
    const double secs = t.nsecsElapsed() / 1e9;
    st.close();
    tr.commit();
    return secs;
}
