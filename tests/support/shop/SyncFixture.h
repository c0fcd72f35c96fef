/*
 * Builds the fixture for synchronisation tests. setUpSync reuses the shared MariaDB and FTP
 * servers, creates a fresh shop database with the prefixed tables, and points the program's
 * preferences at that database and at a per-test FTP folder. It then opens the catalogue and wires
 * a SyncEngine whose log goes to a LogLines. Tests write the catalogue through exec or addItem
 * followed by reload, read the shop through a separate direct admin connection, and make cover
 * files with picture and blob. tearDownSync undoes the global settings that setUpSync changed.
 */
#pragma once
// A catalogue made from the template in a scratch program folder, a fresh shop
// database (prefix "vk_") on the test MariaDB server, reached directly or
// through the tunnel, an FTP folder of its own on the test FTP server, and a
// synchronisation engine wired to them with its log captured.
#include "ShopFixture.h"
#include "ShopSqlTestBase.h"
#include "ShopTestServers.h"
#include "catalogue/DataModule.h"
#include "catalogue/fb/FbStatement.h"
#include "core/AppPaths.h"
#include "core/Config.h"
#include "core/Seams.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "sync/engine/SyncEngine.h"
#include "sync/remote/DirectShopConnection.h"
#include "sync/remote/ShopContract.h"
#include "sync/remote/SqlLiteral.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

// Stores log text one line per entry. A message with embedded newlines is split, so has() matches
// single lines. onLine, when set, sees each line as it arrives.
class LogLines : public LogSink
{
public:
    void log(const QString &text) override
    {
        // For example, "a\nb" adds "a" and "b"; a trailing newline also adds an empty line.
        const QStringList parts = text.split(QLatin1Char('\n'));
        for (const QString &p : parts) {
            lines.append(p);
            if (onLine)
                onLine(p);
        }
    }
    bool has(const QString &line) const { return lines.contains(line); }
    QString all() const { return lines.join(QLatin1Char('\n')); }
    std::string text() const { return all().toStdString(); }

    QStringList lines;
    std::function<void(const QString &)> onLine;
};

class SyncFixtureBase
{
protected:
    static constexpr const char *Prefix = "vk_";

    // False (with REASON) when a server cannot run here.
    bool setUpSync(Route route, QString *reason)
    {
        MariaDbTestServer *maria = shoptest::mariaDb();
        // Vsftpd is preferred. Pyftpdlib is tried only when Vsftpd cannot run, and skipReason then
        // reports the later failure.
        FtpTestServer *ftp = shoptest::ftp(FtpTestServer::Kind::Vsftpd);
        if (!ftp)
            ftp = shoptest::ftp(FtpTestServer::Kind::Pyftpdlib);
        if (!maria || !ftp) {
            *reason = shoptest::skipReason();
            return false;
        }
        // Each test gets a new database, so no test sees another's rows; the name takes 12
        // characters of a random UUID.
        const QString name = QStringLiteral("sync_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        database = maria->createDatabase(name);
        // admin always connects directly, even on tunnel runs, so the test's own checks never pass
        // through the route under test.
        admin = std::make_unique<DirectShopConnection>(database);
        admin->open();
        ShopFixture::createTables(*admin, QString::fromLatin1(Prefix));
        ShopConnectionSettings route_settings = database;
        if (route == Route::Tunnel) {
            // shoptest::tunnel keys the shared tunnel on database and port, so this per-test
            // database makes it rewrite the tunnel for this test.
            TunnelTestServer *tunnel = shoptest::tunnel(database);
            if (!tunnel) {
                *reason = shoptest::skipReason();
                return false;
            }
            route_settings = tunnel->settings();
        }

        // ftpFolder is the relative path the engine uses on the FTP server, ending in a slash.
        // ftpDisk is the same folder on local disk, which tests read to see what was uploaded.
        ftpFolder = name + QLatin1Char('/');
        ftpDisk = ftp->folder() + QLatin1Char('/') + name;
        QDir().mkpath(ftpDisk);
        // The FTP user must be able to write here whoever runs the tests.
        QFile::setPermissions(ftpDisk, QFileDevice::Permissions(0x7777));
        const FtpSettings fs = ftp->settings();

        // The program folder and the dialogs are global; tearDownSync sets them back.
        AppPaths::setProgramFolder(dir.path());
        SetSettingsPath(dir.file(QStringLiteral("varnok.ini")));
        ResetPreferences();
        setUserDialogs(&dialogs);
        dir.freshCatalogue(QStringLiteral("libri.fdb"));
        arc = std::make_unique<TArc>();
        arc->Create();
        arc->OpenCatalogue(false, false);

        Preferences &p = prefs();
        p.MySQLServer = database.server;
        p.MySQLPort = database.port;
        p.MySQLDatabase = database.database;
        p.MySQLUsername = database.user;
        p.MySQLPassword = database.password;
        p.MySQLPrefix = QString::fromLatin1(Prefix);
        p.MySQLProtocol = route == Route::Tunnel ? QStringLiteral("MPHTTP") : QStringLiteral("mpDirect");
        p.MySQLHTTPUrl = route_settings.tunnelUrl;
        p.MySQLHTTPUser = route_settings.tunnelUser;
        p.MySQLHTTPPass = route_settings.tunnelPassword;
        // Host and port go into a single field, as "host:port".
        p.FTPServer = QStringLiteral("%1:%2").arg(fs.host).arg(fs.port);
        p.FTPUsername = fs.user;
        p.FTPPassword = fs.password;
        p.FTPPassivo = true;
        p.FTPSSL = false;
        p.FTPFilePath = ftpFolder;
        // covers ends in a slash, so picture() and blob() can append a bare file name.
        covers = dir.file(QStringLiteral("covers")) + QLatin1Char('/');
        QDir().mkpath(covers);
        p.CopertinePath = covers;
        p.PrenotatiSito = false;
        p.OnlyFirst = true;

        // Built last, once the preferences and the catalogue are ready; the Context pointers point
        // at members of this fixture.
        engine = std::make_unique<SyncEngine>(*arc, prefs());
        engine->Context.LogTarget = &log;
        engine->Context.Dialogs = &dialogs;
        engine->Context.ProgressBar1 = &bar1;
        engine->Context.ProgressBar2 = &bar2;
        return true;
    }

    void tearDownSync()
    {
        // Destroyed in the reverse order of construction: the engine was built on *arc, so it goes
        // first.
        engine.reset();
        arc.reset();
        setUserDialogs(nullptr);
        AppPaths::setProgramFolder(QString());
        if (admin)
            admin->close();
    }

    // The message boxes shown, "caption: text" each.
    QStringList boxes() const
    {
        QStringList out;
        for (const auto &m : dialogs.shown())
            out.append(m.caption + QStringLiteral(": ") + m.text);
        return out;
    }
    std::string report() const
    {
        // Joins the log and the message boxes, with a separator line between them, for failure
        // messages.
        return (log.all() + QStringLiteral("\n--\n") + boxes().join(QLatin1Char('\n'))).toStdString();
    }

    // Catalogue writes, then the data module re-reads what the engine uses.
    void exec(const QString &sql)
    {
        // commitRetaining keeps the transaction open for later statements. The catalogue data sets
        // still show the old rows until reload().
        fb::Statement(arc->TransFB, sql).execute();
        arc->TransFB.commitRetaining();
    }
    void reload()
    {
        // Every data set is closed first, so OpenCatalogue opens them again and re-reads what exec
        // wrote.
        for (DataSet *ds : arc->AllDataSets())
            ds->Close();
        arc->OpenCatalogue(false, false);
    }
    QVariant catalogueValue(const QString &sql)
    {
        fb::Statement st(arc->TransFB, sql);
        st.open();
        // Returns an empty QVariant when the query gives no row.
        return st.fetch() ? st.value(0) : QVariant();
    }
    int modified(int id)
    {
        return catalogueValue(QStringLiteral("SELECT MODIFICATO FROM LIBRI WHERE ID = %1").arg(id)).toInt();
    }
    void addItem(int id, const QString &title, int kind = 0, int state = 0, const QString &extra = QString(),
                 const QString &extraValues = QString())
    {
        // MODIFICATO is always 1, so the item counts as changed. EXTRA and EXTRAVALUES are each
        // added after a comma only when not empty. For example, id 7, title X, extra "A" and
        // extraValues "2" give "(ID, TITOLO, TIPO, STATO, MODIFICATO, A) VALUES (7, 'X', 0, 0, 1,
        // 2)". TITLE is placed between single quotes as it is.
        exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO%1) VALUES (%2, '%3', %4, %5, 1%6)")
                 .arg(extra.isEmpty() ? QString() : QStringLiteral(", ") + extra)
                 .arg(id)
                 .arg(title)
                 .arg(kind)
                 .arg(state)
                 .arg(extraValues.isEmpty() ? QString() : QStringLiteral(", ") + extraValues));
    }

    // Shop reads.
    QString t(const char *base) const { return QString::fromLatin1(Prefix) + QString::fromLatin1(base); }
    ShopResult shop(const QString &sql) { return admin->query(sql); }
    qint64 count(const char *base, const QString &where = QString())
    {
        // Reads the first cell of the first row; an empty result gives 0. For example,
        // count("file_managed", "fid > 1") runs SELECT COUNT(*) FROM vk_file_managed WHERE fid >
        // 1.
        return shop(QStringLiteral("SELECT COUNT(*) FROM %1%2")
                        .arg(t(base), where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
            .rows.value(0)
            .value(0)
            .toLongLong();
    }
    QVariant shopValue(const QString &sql)
    {
        const ShopResult r = shop(sql);
        return r.rows.isEmpty() ? QVariant() : r.rows.first().value(0);
    }
    qint64 nidOf(int itemId)
    {
        // Returns 0 when no product row has the model for that item.
        return shopValue(QStringLiteral("SELECT nid FROM %1 WHERE model = '%2'")
                             .arg(t("uc_products"), ShopContract::ProductModel(itemId)))
            .toLongLong();
    }
    // Every row of TABLE as text, ordered, to tell whether a run wrote anything.
    QStringList dump(const char *base)
    {
        // Rows are sorted as text, so two dumps compare equal whatever order the server returns
        // them in. A NULL cell is written as the word NULL.
        const ShopResult r = shop(QStringLiteral("SELECT * FROM %1").arg(t(base)));
        QStringList out;
        for (const QVariantList &row : r.rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells.append(v.isNull() ? QStringLiteral("NULL") : v.toString());
            out.append(cells.join(QLatin1Char('|')));
        }
        out.sort();
        return out;
    }
    QStringList dumpAll()
    {
        QStringList out;
        // Each table's name comes before its rows, so a row that moves between tables changes the
        // result.
        for (const QString &base : ShopTables::baseNames()) {
            out.append(base);
            out.append(dump(base.toLatin1().constData()));
        }
        return out;
    }

    // A real picture of W x H pixels in the covers folder.
    QString picture(const QString &name, int w, int h)
    {
        // The fill gives a valid JPEG of exactly W x H pixels, which an image reader can measure.
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::darkBlue);
        const QString path = covers + name;
        img.save(path, "JPG");
        return path;
    }
    // A file of SIZE bytes that is no picture.
    QString blob(const QString &name, qint64 size)
    {
        const QString path = covers + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // The file holds SIZE bytes of 'x', so it carries no image header.
        f.write(QByteArray(int(size), 'x'));
        return path;
    }

    TempDir dir;
    ScriptedDialogs dialogs;
    LogLines log;
    CountingProgressBar bar1, bar2;
    ShopConnectionSettings database;
    std::unique_ptr<DirectShopConnection> admin;
    std::unique_ptr<TArc> arc;
    std::unique_ptr<SyncEngine> engine;
    QString ftpFolder, ftpDisk, covers;
};

// Always uses the direct route.
class SyncTest : public ::testing::Test, protected SyncFixtureBase
{
protected:
    void SetUp() override
    {
        QString reason;
        if (!setUpSync(Route::Direct, &reason))
            GTEST_SKIP() << reason.toStdString();
    }
    void TearDown() override { tearDownSync(); }
};

// Runs once for each Route the test is instantiated with.
class SyncRouteTest : public ::testing::TestWithParam<Route>, protected SyncFixtureBase
{
protected:
    void SetUp() override
    {
        QString reason;
        if (!setUpSync(GetParam(), &reason))
            GTEST_SKIP() << reason.toStdString();
    }
    void TearDown() override { tearDownSync(); }
};
