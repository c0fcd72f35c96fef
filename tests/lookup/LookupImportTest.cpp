// "Completa dai dati in rete" of the text import: after pass 3, outside its
// unit, with the summary; a failing source leaves the import in place.
#include "BookTestServers.h"
#include "catalogue/fb/FbStatement.h"
#include "core/IniFile.h"
#include "import/ui/TextImportWindow.h"
#include "lookup/CatalogueFill.h"
#include "lookup/HostPacer.h"
#include "lookup/ui/LookupFillWindow.h"
#include "support/ArcFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class LookupImport : public ArcFixture
{
protected:
    void SetUp() override
    {
        ArcFixture::SetUp();
        QString error;
        // A null server fails the test here with the error text. The pacer interval is set to 0 so
        // lookups run back to back, and TearDown puts DefaultIntervalMs back so later tests see
        // the normal pacing.
        server = BookTestServer::instance(&error);
        ASSERT_NE(server, nullptr) << qPrintable(error);
        HostPacer::setInterval(0);
    }
    void TearDown() override
    {
        // The window is destroyed before ArcFixture::TearDown because it was built on *arc.
        window.reset();
        HostPacer::setInterval(HostPacer::DefaultIntervalMs);
        ArcFixture::TearDown();
    }
    // Imports FILE's two columns (title, ISBN) with the option ticked.
    void importWithCompletion(const QByteArray &csv, const QString &olMode)
    {
        // Only the openlibrary source is configured, and its URL carries olMode, so the mode given
        // by each test ("ok", "status500", "slow-<isbn>") decides how the server answers every
        // lookup.
        settingsFile().writeString(QStringLiteral("Ricerca"), QStringLiteral("Fonti"), QStringLiteral("openlibrary"));
        settingsFile().writeString(QStringLiteral("Ricerca"), QStringLiteral("OpenLibraryUrl"), server->url(olMode));
        open(false);
        prefs().CopertinePathAbs = dir.path() + QLatin1Char('/');
        // Item 1 exists before the import, with the same ISBN as the first CSV row of the first
        // test, so the tests can check that completion leaves a pre-existing item untouched.
        exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, ISBN, MODIFICATO) VALUES (1, 'Vecchio', 0, 0, "
                            "'9788804668237', 0)"));
        QFile f(dir.file(QStringLiteral("libri.csv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(csv);
        f.close();
        window = std::make_unique<TFImport>(*arc);
        // The window passes lastBefore to the callback and the callback hands it to itemsWithIsbn;
        // the tests expect this to keep the fill to the rows the import added, so item 1 stays
        // out.
        window->OnCompleteFromNetwork = [this](int lastBefore) {
            LookupFillWindow::Run(*arc, CatalogueFill::itemsWithIsbn(*arc, std::nullopt, lastBefore), window.get());
        };
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The wizard order matters: the file path, then Avanti, then column 1 mapped to ISBN, then
        // Avanti again to reach the page that holds the completion option.
        QTest::keyClicks(window->eFile, f.fileName());
        QTest::mouseClick(window->bAvanti, Qt::LeftButton);
        window->ColumnChoice(1)->setCurrentIndex(window->ColumnChoice(1)->findText(QStringLiteral("ISBN")));
        QTest::mouseClick(window->bAvanti, Qt::LeftButton);
        auto *option = window->findChild<QCheckBox *>(QStringLiteral("cbCompletaRete"));
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(option->text(), QStringLiteral("Completa dai dati in rete"));
        // On its box: the check box is as wide as the page, its text is not.
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
        ASSERT_TRUE(option->isChecked());
        // Importa runs the import; the recorded dialogs then hold the "Pass 3" message followed by
        // the completion summary.
        QTest::mouseClick(window->bImporta, Qt::LeftButton);
    }
    // The scalar is trimmed so the stored values compare without surrounding blanks.
    QString text(const QString &sql) { return scalar(sql).toString().trimmed(); }

    BookTestServer *server = nullptr;
    std::unique_ptr<TFImport> window;
};

} // namespace

TEST_F(LookupImport, CompletesTheImportedRowsOnlyAndSumsUp)
{
    // The rows become items 2, 3 and 4. The first ISBN is found (year 1993) and the second is not
    // found. The third row has no ISBN, so it is never looked up and counts in none of the totals:
    // found 1, not found 1, failed 0.
    importWithCompletion("TITOLO;ISBN\nDa import;9788804668237\nMio titolo;9780000000002\nSenza;\n",
                         QStringLiteral("ok"));
    EXPECT_EQ(dialogs.messages(),
              (QStringList{QStringLiteral("Pass 3|Importazione terminata!"),
                           QStringLiteral("Completa dai dati in rete|Trovati: 1, non trovati: 1, non riusciti: 0")}));
    EXPECT_EQ(text(QStringLiteral("SELECT TITOLO FROM LIBRI WHERE ID = 2")), QStringLiteral("Da import"));
    EXPECT_EQ(text(QStringLiteral("SELECT ANNO FROM LIBRI WHERE ID = 2")), QStringLiteral("1993"));
    EXPECT_EQ(text(QStringLiteral("SELECT TITOLO FROM LIBRI WHERE ID = 3")), QStringLiteral("Mio titolo"));
    EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(ANNO, '') FROM LIBRI WHERE ID = 1")), QString())
        << "an item that was there before the import is left alone";
}

TEST_F(LookupImport, AFailingSourceLeavesTheImportedItemsInPlace)
{
    // In status500 mode the one lookup fails. The summary counts it as failed and adds a line
    // naming "Libro 2" with the HTTP status, while the imported title stays as imported.
    importWithCompletion("TITOLO;ISBN\nUno;9788804668237\n", QStringLiteral("status500"));
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(dialogs.messages()[1],
              QStringLiteral("Completa dai dati in rete|Trovati: 0, non trovati: 0, non riusciti: 1\n"
                             "Libro 2: Open Library: errore del server (HTTP 500)."));
    EXPECT_EQ(text(QStringLiteral("SELECT TITOLO FROM LIBRI WHERE ID = 2")), QStringLiteral("Uno"));
}

TEST_F(LookupImport, InterrompiCutsTheRequestInFlightAndKeepsTheItemsFilledBeforeIt)
{
    // The second row's answer takes 5 seconds; "Interrompi" is clicked while it is awaited.
    QElapsedTimer sinceClick;
    // The timer is started before the import, so it fires inside the import's event loops. It
    // polls every 20 ms and acts only once both the fill window exists and the second ISBN's
    // request is in the log. Then it stops itself, clicks Interrompi once and starts the clock.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *fill = window ? window->findChild<LookupFillWindow *>() : nullptr;
        // The requests are joined into one string so that a single substring search covers every
        // logged request.
        if (!fill || !server->requests().join(QLatin1Char('\n')).contains(QStringLiteral("ISBN:9780060853983")))
            return;
        watch.stop();
        QTest::mouseClick(fill->StopButton(), Qt::LeftButton);
        sinceClick.start();
    });
    watch.start();
    // The log is cleared before the import, so the request checks see only this run.
    server->clearLog();
    importWithCompletion("TITOLO;ISBN\nUno;9788804668237\nDue;9780060853983\nTre;9788807900242\n",
                         QStringLiteral("slow-9780060853983"));
    // A valid clock proves that the stop click really happened.
    ASSERT_TRUE(sinceClick.isValid());
    // The slow answer comes 5 s after the request: ending well before it means the request was cut.
    EXPECT_LT(sinceClick.elapsed(), 4000);
    EXPECT_EQ(dialogs.messages(), (QStringList{QStringLiteral("Pass 3|Importazione terminata!"),
                                               QStringLiteral("Completa dai dati in rete|Ricerca interrotta.\n"
                                                              "Trovati: 1, non trovati: 0, non riusciti: 0")}));
    // The third ISBN was never requested, so the run ended at the interrupted second row.
    EXPECT_FALSE(server->requests().join(QLatin1Char('\n')).contains(QStringLiteral("ISBN:9788807900242")));
    arc->TransFB.rollbackRetaining(); // only what was committed is left
    // After the rollback, item 2's year survives, so it was committed before the stop; item 3 is
    // imported but left without a year.
    EXPECT_EQ(text(QStringLiteral("SELECT ANNO FROM LIBRI WHERE ID = 2")), QStringLiteral("1993"));
    EXPECT_EQ(text(QStringLiteral("SELECT TITOLO FROM LIBRI WHERE ID = 3")), QStringLiteral("Due"));
    EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(ANNO, '') FROM LIBRI WHERE ID = 3")), QString());
}
