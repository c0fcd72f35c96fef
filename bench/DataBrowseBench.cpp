// The browse list through the data module and the data layer, beside the
// engine's own figures (BrowseBench.cpp), in the same run: opening, status
// and filter-row changes, a sort, a save with the list re-positioned, and
// the memory held.
#include "Bench.h"

#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"
#include "core/Config.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <malloc.h>
#include <stdexcept>

namespace bench {

namespace {

// Reads every field of rows 1..COUNT as the grid shows them.
void readRows(DataSet &ds, int count)
{
    const int n = std::min(count, ds.RecordCount());
    for (int r = 1; r <= n; ++r)
        ds.WithRecord(r, [&] {
            for (Field *f : ds.Fields())
                (void)f->DisplayText();
        });
}

// The key statement alone, straight through the engine; seconds.
double timeKeys(TArc &arc)
{
    QElapsedTimer t;
    t.start();
    fb::Statement st(arc.TransFB, arc.Varnok.KeySQL());
    if (st.hasParameter(QStringLiteral("Modo")))
        st.setParam(QStringLiteral("Modo"), 0);
    st.open();
    while (st.fetch()) {
    }
    st.close();
    return t.nsecsElapsed() / 1e9;
}

// The same on an attachment of its own, whose page cache starts empty as
// the program's does when it opens the catalogue; seconds.
double timeKeysCold(TArc &arc, const QString &location)
{
    QString server, path;
    splitLocation(location, server, path);
    long rows = 0;
    return timeStatement(server, path, arc.Varnok.KeySQL(), -1, rows);
}

double residentMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Opens the catalogue as the program does and shows the first rows of CONDITION; seconds.
double timeOpen(TArc &arc, const QString &location, const QString &condition, double *catalogue = nullptr)
{
    prefs().RequestedDatabase = location;
    QElapsedTimer t;
    t.start();
    arc.OpenCatalogue(false, false);
    if (catalogue)
        *catalogue = t.nsecsElapsed() / 1e9;
    arc.StatusCondition = condition;
    arc.ReopenBrowse();
    readRows(arc.Varnok, 100);
    return t.nsecsElapsed() / 1e9;
}

int browseRss(const Options &opt)
{
    TArc arc;
    prefs().RequestedDatabase = opt.database;
    arc.OpenCatalogue(false, false);
    report(QStringLiteral("data.browse.rss_mb_catalogue"), residentMb(), QStringLiteral("MB"));
    arc.StatusCondition = QStringLiteral("STATO = 0");
    arc.ReopenBrowse();
    readRows(arc.Varnok, 100);
    report(QStringLiteral("data.browse.rss_mb"), residentMb(), QStringLiteral("MB"));
    // The engine keeps sort memory it used: "Tutti" sorted on TITOLO sorts every item.
    arc.StatusCondition.clear();
    arc.Varnok.SetOrderBy(QString::number(arc.Varnok.FieldByName(QStringLiteral("TITOLO")).Index() + 1));
    arc.ReopenBrowse();
    readRows(arc.Varnok, 100);
    report(QStringLiteral("data.browse.rss_mb_sorted_all"), residentMb(), QStringLiteral("MB"));
    return 0;
}

const bool registered = add(QStringLiteral("browse-rss"), browseRss);

} // namespace

// The data layer's figures for LOCATION; false on an error.
bool dataBrowse(const QString &location)
{
    try {
        { // warms the page cache
            TArc arc;
            timeOpen(arc, location, QString());
        }
        {
            TArc arc;
            report(QStringLiteral("data.browse.open_state0"), timeOpen(arc, location, QStringLiteral("STATO = 0")),
                   QStringLiteral("s"));
            report(QStringLiteral("engine.browse.keys_state0"), timeKeys(arc), QStringLiteral("s"));
            report(QStringLiteral("engine.browse.keys_state0_cold"), timeKeysCold(arc, location), QStringLiteral("s"));
        }
        TArc arc;
        double catalogue = 0;
        report(QStringLiteral("data.browse.open_all"), timeOpen(arc, location, QString(), &catalogue),
               QStringLiteral("s"));
        // Of which the other data sets of the catalogue, before the browse list.
        report(QStringLiteral("data.browse.open_catalogue"), catalogue, QStringLiteral("s"));
        report(QStringLiteral("engine.browse.keys"), timeKeys(arc), QStringLiteral("s"));
        report(QStringLiteral("engine.browse.keys_cold"), timeKeysCold(arc, location), QStringLiteral("s"));
        arc.Varnok.Close();
        const size_t before = mallinfo2().uordblks;
        QElapsedTimer t;
        t.start();
        arc.ReopenBrowse();
        readRows(arc.Varnok, 100);
        // Again, with the edit table already holding the rows up to the first item.
        report(QStringLiteral("data.browse.reopen_all"), t.nsecsElapsed() / 1e9, QStringLiteral("s"));
        const size_t after = mallinfo2().uordblks;
        const int rows = arc.Varnok.RecordCount();
        report(QStringLiteral("data.browse.bytes_per_row"), rows > 0 ? double(after - before) / rows : 0,
               QStringLiteral("bytes"));
        report(QStringLiteral("data.browse.rows"), rows, QStringLiteral("rows"));

        t.restart();
        arc.StatusCondition = QStringLiteral("STATO = 2");
        arc.ReopenBrowse();
        readRows(arc.Varnok, 100);
        report(QStringLiteral("data.browse.status_change"), t.nsecsElapsed() / 1e9, QStringLiteral("s"));
        arc.StatusCondition.clear();
        arc.ReopenBrowse();

        t.restart();
        arc.Varnok.SetFilter(QStringLiteral("UPPER(LIBRI.TITOLO) LIKE '%ROSA%'"));
        readRows(arc.Varnok, 100);
        report(QStringLiteral("data.browse.filter_titolo"), t.nsecsElapsed() / 1e9, QStringLiteral("s"));
        arc.Varnok.SetFilter(QString());

        // The author filter as the filter row writes it for "Rossi", beside the
        // engine finding the same items from the links and names alone.
        const QString authorFilter = QStringLiteral("UPPER(COMBINA_AUTORI.CAUTORI) LIKE '%ROSSI%'");
        const QString authorExists =
            QStringLiteral("EXISTS (SELECT 1 FROM AUTORILIBRI AL JOIN AUTORI A ON (A.ID = AL.AUTORE) "
                           "WHERE AL.LIBRO = LIBRI.ID AND UPPER(A.NOME) LIKE '%ROSSI%')");
        // Nothing held, nothing read ahead.
        arc.BrowseAuthorTexts.Reset();
        t.restart();
        arc.Varnok.SetFilter(authorFilter);
        readRows(arc.Varnok, 100);
        report(QStringLiteral("data.browse.filter_autori"), t.nsecsElapsed() / 1e9, QStringLiteral("s"));
        const int rowsFound = arc.Varnok.RecordCount();
        report(QStringLiteral("data.browse.filter_autori_rows"), rowsFound, QStringLiteral("rows"));
        t.restart();
        arc.Varnok.Refresh();
        readRows(arc.Varnok, 100);
        // Again, the texts held already.
        report(QStringLiteral("data.browse.filter_autori_again"), t.nsecsElapsed() / 1e9, QStringLiteral("s"));
        arc.Varnok.Close();
        arc.Varnok.SetFilter(authorExists);
        {
            t.restart();
            fb::Statement st(arc.TransFB, arc.Varnok.KeySQL());
            if (st.hasParameter(QStringLiteral("Modo")))
                st.setParam(QStringLiteral("Modo"), 0);
            st.open();
            int rows = 0;
            while (st.fetch())
                ++rows;
            st.close();
            report(QStringLiteral("engine.browse.filter_autori"), t.nsecsElapsed() / 1e9, QStringLiteral("s"));
            report(QStringLiteral("engine.browse.filter_autori_rows"), rows, QStringLiteral("rows"));
        }
        arc.Varnok.SetFilter(QString());
        // The first author filter once the texts were read ahead, as a large list does after it opens.
        arc.BrowseAuthorTexts.Reset();
        t.restart();
        arc.ReadAuthorTextsAhead();
        while (!arc.BrowseAuthorTexts.WarmedUp() && t.elapsed() < 60000)
            QThread::msleep(5);
        report(QStringLiteral("data.browse.author_texts_read_ahead"), t.nsecsElapsed() / 1e9, QStringLiteral("s"));
        const int loads = arc.BrowseAuthorTexts.Loads();
        t.restart();
        arc.Varnok.SetFilter(authorFilter);
        arc.Varnok.Open();
        readRows(arc.Varnok, 100);
        report(QStringLiteral("data.browse.filter_autori_read_ahead"), t.nsecsElapsed() / 1e9, QStringLiteral("s"));
        if (arc.BrowseAuthorTexts.Loads() != loads || arc.Varnok.RecordCount() != rowsFound)
            throw std::runtime_error("the texts read ahead were not used, or found other rows");
        arc.Varnok.Close();
        arc.Varnok.SetFilter(QString());
        // Reading the texts of every item, as the first author sort does.
        arc.BrowseAuthorTexts.Clear();
        std::vector<qint64> items;
        {
            fb::Statement st(arc.TransFB, QStringLiteral("SELECT ID FROM LIBRI"));
            st.open();
            while (st.fetch())
                items.push_back(st.value(0).toLongLong());
        }
        t.restart();
        arc.BrowseAuthorTexts.prepare(arc.TransFB);
        arc.BrowseAuthorTexts.require(arc.TransFB, items);
        report(QStringLiteral("data.browse.author_texts_read"), t.nsecsElapsed() / 1e9, QStringLiteral("s"));

        t.restart();
        arc.Varnok.SetOrderBy(QString::number(arc.Varnok.FieldByName(QStringLiteral("CAUTORI")).Index() + 1));
        arc.Varnok.Open();
        readRows(arc.Varnok, 100);
        report(QStringLiteral("data.browse.sort_autori"), t.nsecsElapsed() / 1e9, QStringLiteral("s"));

        t.restart();
        arc.Varnok.SetOrderBy(QString::number(arc.Varnok.FieldByName(QStringLiteral("TITOLO")).Index() + 1));
        arc.Varnok.Open();
        readRows(arc.Varnok, 100);
        report(QStringLiteral("data.browse.sort_titolo"), t.nsecsElapsed() / 1e9, QStringLiteral("s"));

        // A save that moves the item: its title goes to the end of the order, then back.
        arc.OnItemPosted = [&](DataSet &) { arc.RelocateBrowseAfterSave(); };
        arc.Varnok.SetRecNo(50);
        const QString title = arc.TLibri.FieldByName(QStringLiteral("TITOLO")).AsString();
        arc.TLibri.Edit();
        arc.TLibri.FieldByName(QStringLiteral("TITOLO")).SetAsString(QStringLiteral("zzz ") + title);
        t.restart();
        arc.TLibri.Post();
        readRows(arc.Varnok, 100);
        report(QStringLiteral("data.browse.save"), t.nsecsElapsed() / 1e9, QStringLiteral("s"));
        arc.TLibri.Edit();
        arc.TLibri.FieldByName(QStringLiteral("TITOLO")).SetAsString(title);
        arc.TLibri.Post();

        arc.Varnok.SetOrderBy(QStringLiteral("EDITORI.NOME, CLN.NOME, LIBRI.NUMCOLL"));
        arc.Varnok.Open();
        t.restart();
        readRows(arc.Varnok, arc.Varnok.RecordCount());
        report(QStringLiteral("data.browse.all"), t.nsecsElapsed() / 1e9, QStringLiteral("s"));
        // The program's memory after opening: a fresh process, the engine's memory included.
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("browse-rss"), QStringLiteral("--database"), location});
        child.waitForFinished(-1);
        std::fputs(child.readAllStandardOutput().constData(), stdout);
        return true;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "browse: %s\n", qPrintable(ErrorText(e)));
        return false;
    }
}

} // namespace bench
