// "Cerca dati" in the item editor through its real controls: the ISBN box,
// the button, the review window's ticks and "Applica".
#include "BookTestServers.h"
#include "lookup/HostPacer.h"
#include "lookup/ui/LookupReviewWindow.h"
#include "support/MainWindowFixture.h"

#include "browse/BrowsePage.h"
#include "browse/editor/ItemEditor.h"
#include "images/AcquireWindow.h"
#include "images/FakeVideoSource.h"
#include "images/ImagePage.h"
#include "widgets/DBEdit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// The fixture uses two sources: openlibrary on the status429 mode and google on ok. Every lookup
// therefore has one refusing source and one answering source, and the found values come from
// Google Books.
class LookupWindow : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        QString error;
        server = BookTestServer::instance(&error);
        ASSERT_NE(server, nullptr) << qPrintable(error);
        HostPacer::setInterval(0);
        covers = dir.file(QStringLiteral("copertine"));
        QDir().mkpath(covers);
        writePreferences({QStringLiteral("AutoEdit=1"), QStringLiteral("CopertinePath=") + covers,
                          QStringLiteral("[Ricerca]"), QStringLiteral("Fonti=openlibrary,google"),
                          QStringLiteral("OpenLibraryUrl=") + server->url(QStringLiteral("status429")),
                          QStringLiteral("GoogleBooksUrl=") + server->url(QStringLiteral("ok"))});
        startArc();
        // Publisher 7 has the name the lookup returns; the first test expects EDITORE = 7, so the
        // found name is matched to this row.
        exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME, MODIFICATO) VALUES (7, 'Edizioni Mondadori', 0)"));
        exec(QStringLiteral(
            "INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO) VALUES (1, 'Da completare', 0, 0, 0)"));
        arc->Timer1.stop();
        TFMain &w = startMain();
        w.resize(1200, 900);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
    void TearDown() override
    {
        HostPacer::setInterval(HostPacer::DefaultIntervalMs);
        MainWindowTest::TearDown();
    }
    // The box is looked up by object name on every call and is null if it is missing.
    DBEdit *isbnBox() { return main->findChild<DBEdit *>(QStringLiteral("eIsbn")); }
    // Runs WHILESHOWN on the review window once it is up.
    void onReview(std::function<void(LookupReviewWindow *)> whileShown)
    {
        // This must be called just before the action that opens the review. The zero-delay single
        // shot is queued now and runs once the modal review's event loop processes events, when
        // the review is the active modal widget. If no review is up, reviewSeen stays false and
        // whileShown is not called.
        QTimer::singleShot(0, [this, whileShown] {
            auto *w = qobject_cast<LookupReviewWindow *>(QApplication::activeModalWidget());
            reviewSeen = w != nullptr;
            if (w)
                whileShown(w);
        });
    }
    static void tick(QTableWidget *table, int row)
    {
        // The click lands 10 px from the left edge of column 0, on the check box rather than the
        // cell's centre, so it toggles that row's tick.
        const QRect cell = table->visualItemRect(table->item(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
    }

    BookTestServer *server = nullptr;
    QString covers;
    bool reviewSeen = false;
};

} // namespace

TEST_F(LookupWindow, ReturnInTheIsbnBoxFillsTheItemAfterTheReviewAndLeavesItInEdit)
{
    DBEdit *isbn = isbnBox();
    ASSERT_NE(isbn, nullptr);
    main->Browse->editor->findChild<QTabWidget *>(QStringLiteral("pgLibro"));
    isbn->setFocus();
    // The ISBN-10 is typed with hyphens; the test later checks that it is stored exactly as typed.
    QTest::keyClicks(isbn, QStringLiteral("88-04-66823-7"));

    QStringList shownRows;
    QString failures;
    onReview([&](LookupReviewWindow *w) {
        auto *table = w->findChild<QTableWidget *>(QStringLiteral("gCampi"));
        for (int r = 0; r < table->rowCount(); ++r)
            shownRows.append(QStringLiteral("%1|%2|%3|%4|%5")
                                 .arg(table->item(r, 0)->checkState() == Qt::Checked ? QStringLiteral("x") : QString(),
                                      table->item(r, 1)->text(), table->item(r, 2)->text(), table->item(r, 3)->text(),
                                      table->item(r, 4)->text()));
        failures = w->findChild<QLabel *>(QStringLiteral("lFonti"))->text();
        tick(table, 0);                     // the title: replace "Da completare"
        tick(table, table->rowCount() - 1); // the cover: leave it out
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("bApplica")), Qt::LeftButton);
    });
    // Return starts the search, and the lambda queued by onReview runs inside the review's modal
    // loop.
    QTest::keyClick(isbn, Qt::Key_Return);
    ASSERT_TRUE(reviewSeen);

    // The title row starts unticked because the item already has a title, while every empty field
    // starts ticked. All values come from Google Books because Open Library refused. After the two
    // ticks, the title is applied and the cover is not.
    EXPECT_EQ(shownRows, (QStringList{
                             QStringLiteral("|Titolo|Da completare|Il barone rampante|Google Books"),
                             QStringLiteral("x|Autori||Italo Calvino|Google Books"),
                             QStringLiteral("x|Editore||Edizioni Mondadori|Google Books"),
                             QStringLiteral("x|Anno||1993|Google Books"),
                             QStringLiteral("x|Durata/Pagine||263|Google Books"),
                             QStringLiteral("x|Lingua||Italiano|Google Books"),
                             QStringLiteral("x|Copertina||") + server->url(QStringLiteral("covers/calvino-M.jpg")) +
                                 QStringLiteral("|Google Books"),
                         }));
    EXPECT_TRUE(failures.startsWith(QStringLiteral("Open Library: il server rifiuta troppe richieste")))
        << qPrintable(failures);

    // Applica only fills the editor: the record stays in Edit with the new title shown, and the
    // database keeps the old title until Post.
    EXPECT_EQ(arc->TLibri.State(), DataSetState::Edit);
    EXPECT_EQ(main->findChild<DBEdit *>(QStringLiteral("eTitolo"))->text(), QStringLiteral("Il barone rampante"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TITOLO FROM LIBRI WHERE ID = 1")).toString(),
              QStringLiteral("Da completare"))
        << "nothing is stored before the user confirms";
    arc->TLibri.Post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT TITOLO FROM LIBRI WHERE ID = 1")).toString(),
              QStringLiteral("Il barone rampante"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT EDITORE FROM LIBRI WHERE ID = 1")).toInt(), 7);
    EXPECT_EQ(scalar(QStringLiteral("SELECT TRIM(ISBN) FROM LIBRI WHERE ID = 1")).toString(),
              QStringLiteral("88-04-66823-7"))
        << "the ISBN stays as typed";
    // No image row is stored and the covers folder stays empty because the cover row was unticked.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IMMAGINI")).toInt(), 0);
    EXPECT_TRUE(QDir(covers).isEmpty());
    EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join(QLatin1Char('\n')));
}

TEST_F(LookupWindow, AWrongCheckDigitIsRefusedBeforeAnyRequestAndCancelWritesNothing)
{
    server->clearLog();
    isbnBox()->setFocus();
    // Under the EAN-13 weights 1,3,1,3…, the first twelve digits give 9+21+8+24+8+0+4+18+6+24+2+9
    // = 133 and 10 − 3 = 7, so the final 8 is rejected before any request is made.
    QTest::keyClicks(isbnBox(), QStringLiteral("9788804668238"));
    QTest::mouseClick(main->findChild<QToolButton *>(QStringLiteral("sbCercaDati")), Qt::LeftButton);
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral(
                  "Cerca dati|L'ISBN 9788804668238 non è valido: la cifra di controllo dovrebbe essere 7.")});
    EXPECT_TRUE(server->requests().isEmpty());

    // Backspace removes the 8 and the 7 makes the ISBN valid. The review is then cancelled, so
    // neither the title nor AUTORI changes.
    QTest::keyClick(isbnBox(), Qt::Key_Backspace);
    QTest::keyClick(isbnBox(), Qt::Key_7);
    onReview([](LookupReviewWindow *w) {
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("bAnnulla")), Qt::LeftButton);
    });
    QTest::mouseClick(main->findChild<QToolButton *>(QStringLiteral("sbCercaDati")), Qt::LeftButton);
    ASSERT_TRUE(reviewSeen);
    EXPECT_EQ(main->findChild<DBEdit *>(QStringLiteral("eTitolo"))->text(), QStringLiteral("Da completare"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM AUTORI")).toInt(), 0);
}

TEST_F(LookupWindow, CercaIdWithAScannedIsbnFindsTheItemAndLeggiCodiceReadsAPicture)
{
    exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, ISBN, MODIFICATO) VALUES (2, 'Con ISBN', 0, 0, "
                        "'88-04-66823-7', 0)"));
    arc->ReopenBrowse();
    QLineEdit *search = main->findChild<QLineEdit *>(QStringLiteral("eRicerca"));
    ASSERT_NE(search, nullptr);
    // The cursor starts on item 1, so the jump to item 2 is observable; item 2's stored ISBN is
    // hyphenated, yet the 13 plain digits still find it.
    ASSERT_TRUE(arc->Varnok.Locate(QStringLiteral("ID"), 1));
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("9788804668237"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(arc->Varnok.FieldByName(QStringLiteral("ID")).AsInteger(), 2) << "the 13 digits are an ISBN";
    search->clear();
    QTest::keyClicks(search, QStringLiteral("1"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(arc->Varnok.FieldByName(QStringLiteral("ID")).AsInteger(), 1) << "a short number is still the item's";

    // The queued file is what the open dialog returns. The blurred barcode still reads as
    // 9788804668237, which lands in the ISBN box and opens the review; Annulla leaves the record
    // in Edit.
    dialogs.queueFile(BookTestServer::fixtures() + QStringLiteral("/barcodes/isbn-sfocato.png"));
    onReview([](LookupReviewWindow *w) {
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("bAnnulla")), Qt::LeftButton);
    });
    main->findChild<QAction *>(QStringLiteral("LeggiCodice1"))->trigger();
    EXPECT_TRUE(reviewSeen);
    EXPECT_EQ(isbnBox()->text(), QStringLiteral("9788804668237"));
    EXPECT_EQ(arc->TLibri.State(), DataSetState::Edit);

    // This image holds an EAN that is not a book code, so the read reports that and no review
    // opens.
    dialogs.queueFile(BookTestServer::fixtures() + QStringLiteral("/barcodes/ean-non-libro.png"));
    main->findChild<QAction *>(QStringLiteral("LeggiCodice1"))->trigger();
    EXPECT_EQ(dialogs.messages().last(),
              QStringLiteral("Leggi codice|Nell'immagine non c'è il codice a barre di un libro (EAN-13 978/979)."));
}

TEST_F(LookupWindow, ReturnInTheMusicTabsIsbnBoxStartsTheSameSearch)
{
    auto *tabs = main->Browse->editor->findChild<QTabWidget *>(QStringLiteral("pgInput"));
    ASSERT_NE(tabs, nullptr);
    // Tab 1 is reached by clicking its rectangle, so the ISBN box on that tab is visible and takes
    // key input.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    auto *isbn = main->findChild<DBEdit *>(QStringLiteral("eMusicaIsbn"));
    ASSERT_NE(isbn, nullptr);
    ASSERT_TRUE(isbn->isVisible());
    isbn->setFocus();
    QTest::keyClicks(isbn, QStringLiteral("9788804668237"));
    QString firstRow;
    onReview([&](LookupReviewWindow *w) {
        auto *table = w->findChild<QTableWidget *>(QStringLiteral("gCampi"));
        firstRow = table->item(0, 3)->text();
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("bAnnulla")), Qt::LeftButton);
    });
    QTest::keyClick(isbn, Qt::Key_Return);
    ASSERT_TRUE(reviewSeen);
    EXPECT_EQ(firstRow, QStringLiteral("Il barone rampante"));
    EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join(QLatin1Char('\n')));
}

TEST_F(LookupWindow, ABarcodeInTheCameraViewGoesIntoTheIsbnBoxAndStartsTheSearch)
{
    auto *images = main->findChild<ImagePage *>();
    ASSERT_NE(images, nullptr);
    // The acquisition window is built on the fake camera and installed on the image page, so that
    // ScannerButton opens this window rather than a real device.
    FakeVideoSource camera;
    auto acquire = std::make_unique<TFImmagine>(*arc, &camera, nullptr, main.get());
    images->SetAcquireWindow(acquire.get());
    const QImage barcode(BookTestServer::fixtures() + QStringLiteral("/barcodes/isbn-dritto.png"));
    ASSERT_FALSE(barcode.isNull());

    QString note;
    // The review window comes up from inside the acquisition window's loop.
    QTimer review;
    review.setInterval(20);
    // The review opens inside the acquisition window's loop, deeper than a single shot can reach,
    // so this timer polls every 20 ms until the review is the active modal widget, then applies it
    // once.
    QObject::connect(&review, &QTimer::timeout, [&] {
        auto *w = qobject_cast<LookupReviewWindow *>(QApplication::activeModalWidget());
        if (!w)
            return;
        review.stop();
        reviewSeen = true;
        note = acquire->CodeNote()->text();
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("bApplica")), Qt::LeftButton);
    });
    QTimer::singleShot(0, [&] {
        // Whatever happens, the window is closed at the end so the test goes on.
        const auto steps = [&] {
            QListWidget *devices = acquire->DeviceList();
            const auto cam = [devices] { return devices->findItems(QStringLiteral("W Cam A"), Qt::MatchExactly); };
            // Waits up to 10 s for exactly one "W Cam A" entry before clicking it.
            ASSERT_TRUE(QTest::qWaitFor([&] { return cam().size() == 1; }, 10000));
            QTest::mouseClick(devices->viewport(), Qt::LeftButton, {}, devices->visualItemRect(cam().first()).center());
            ASSERT_TRUE(camera.running);
            review.start();
            // The frame is sent only after more than CodeReadIntervalMs has passed since the
            // camera started.
            QTest::qWait(TFImmagine::CodeReadIntervalMs + 20);
            camera.frame(barcode);
            EXPECT_TRUE(QTest::qWaitFor([&] { return reviewSeen; }, 10000));
        };
        steps();
        QTest::mouseClick(acquire->findChild<QPushButton *>(QStringLiteral("bChiudi")), Qt::LeftButton);
    });
    // The click returns only after bChiudi has closed the acquisition window; the single-shot
    // lambda above runs inside that window's loop.
    QTest::mouseClick(images->ScannerButton(), Qt::LeftButton);
    images->SetAcquireWindow(nullptr);

    ASSERT_TRUE(reviewSeen);
    EXPECT_EQ(note, QStringLiteral("Codice a barre letto: ISBN 9788804668237"));
    EXPECT_EQ(isbnBox()->text(), QStringLiteral("9788804668237"));
    EXPECT_EQ(arc->TLibri.State(), DataSetState::Edit);
    // Applica with the default ticks filled the empty year field.
    EXPECT_EQ(main->findChild<DBEdit *>(QStringLiteral("eAnno"))->text(), QStringLiteral("1993"))
        << "the found values of the empty fields are in the item";
    EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join(QLatin1Char('\n')));
}
