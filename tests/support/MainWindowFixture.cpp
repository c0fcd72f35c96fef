/*
 * Points the program folder, settings, dialogs, clock and URL opener at test-owned objects, and
 * resets them after each test. The data module and main window are built only when a test asks for
 * them, so SQL or preferences can be set first.
 */
#include "MainWindowFixture.h"

#include "TestPaths.h"
#include "browse/BrowsePage.h"
#include "catalogue/fb/FbStatement.h"
#include "widgets/DBGrid.h"

#include <QFile>
#include <QHeaderView>
#include <QTest>

void MainWindowTest::SetUp()
{
    AppPaths::setProgramFolder(dir.path());
    SetSettingsPath(dir.file(QStringLiteral("varnok.ini")));
    ResetPreferences();
    setUserDialogs(&dialogs);
    setAppClock(&clock);
    setUrlOpener(&urls);
    dir.freshCatalogue(QStringLiteral("libri.fdb"));
    // A second file in the scratch folder is copied from the template catalogue, named
    // libriempty.fdb.private.
    QFile::copy(testpaths::templateCatalogue(), dir.file(QStringLiteral("libriempty.fdb.private")));
}

void MainWindowTest::TearDown()
{
    if (main) {
        // No weekly backup offer at the end of a test.
        prefs().LastBackup = clock.today();
        // The window is built on the data module, so it is destroyed before arc is reset.
        main.reset();
    }
    arc.reset();
    setUrlOpener(nullptr);
    setUserDialogs(nullptr);
    setAppClock(nullptr);
    AppPaths::setProgramFolder(QString());
}

void MainWindowTest::writePreferences(const QStringList &lines)
{
    QFile f(dir.file(QStringLiteral("varnok.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral("[Preferenze]\n").toUtf8());
    for (const QString &l : lines)
        f.write((l + QLatin1Char('\n')).toUtf8());
    f.close();
    // Settings are pointed at the rewritten file so that they are read from its new contents.
    SetSettingsPath(f.fileName());
}

TArc &MainWindowTest::startArc()
{
    arc = std::make_unique<TArc>();
    arc->Create();
    return *arc;
}

TFMain &MainWindowTest::startMain()
{
    if (!arc)
        startArc();
    main = std::make_unique<TFMain>(*arc);
    return *main;
}

void MainWindowTest::exec(const QString &sql)
{
    // Connects on demand, so SQL can run after startArc and before the main window exists.
    if (!arc->Connected())
        arc->Connect();
    fb::Statement(arc->TransFB, sql).execute();
    arc->TransFB.commitRetaining();
}

QVariant MainWindowTest::scalar(const QString &sql)
{
    fb::Statement st(arc->TransFB, sql);
    st.open();
    return st.fetch() ? st.value(0) : QVariant();
}

QList<int> MainWindowTest::browseIds()
{
    QList<int> ids;
    DataSet &v = arc->Varnok;
    if (!v.Active())
        return ids;
    // An inactive browse set gives an empty list. The walk ends back on the first row, so the
    // caller's position is not left at the end.
    for (v.First(); !v.Eof(); v.Next())
        ids << v.FieldByName(QStringLiteral("ID")).AsInteger();
    v.First();
    return ids;
}

void MainWindowTest::onlyThreeTitledItems()
{
    exec(QStringLiteral("DELETE FROM LIBRI"));
    // The titles are not in ID order, so a sort by title gives IDs 2, 3, 1.
    const char *titles[] = {"Gamma", "Alfa", "Beta"};
    for (int i = 1; i <= 3; ++i)
        exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO) VALUES (%1, '%2', 0, 0, 0)")
                 .arg(i)
                 .arg(QLatin1String(titles[i - 1])));
}

void MainWindowTest::clickBrowseTitle(const QString &field)
{
    DBGrid *grid = main->Browse->GLibri;
    QHeaderView *h = grid->horizontalHeader();
    // logicalIndex maps the position FindColumn returns to the header's logical section.
    const int logical = h->logicalIndex(grid->FindColumn(field));
    // Scrolling first brings the section into view, so the click point falls inside the viewport.
    grid->scrollTo(grid->model()->index(0, logical));
    // The point is the middle of the section, measured in viewport coordinates.
    const QPoint at(h->sectionViewportPosition(logical) + h->sectionSize(logical) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
}
