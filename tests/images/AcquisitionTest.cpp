// The acquisition window over a test camera and SANE's test backend: the
// device list, the remembered device, live video and its frozen frame,
// scanning, import, rotation, saving and adding to the item.
#include "FakeVideoSource.h"
#include "ImageFixture.h"
#include "catalogue/CoverPaths.h"
#include "core/IniFile.h"
#include "images/AcquireWindow.h"
#include "images/ImageView.h"
#include "images/ScanOptionsPanel.h"
#include "images/engine/ImageAcquisition.h"
#include "images/engine/SaneScanner.h"
#include "lookup/BarcodeReader.h"
#include "support/ChildTest.h"
#include "support/TestPaths.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include <cstdlib>

namespace {

// SANE's test backend, switched on for this process. SANE reads the
// variable once per process, so the folder lives as long as the process.
void enableSaneTestBackend()
{
    // The folder is static, so it stays alive for the whole process, as long as SANE may still
    // read its configuration from it.
    static TempDir conf;
    // The lambda-initialized static runs only on the first call, so the file is written and the
    // variable set once, however many tests call this.
    static const bool done = [] {
        QFile f(conf.file(QStringLiteral("dll.conf")));
        f.open(QIODevice::WriteOnly);
        // The only backend named in dll.conf is test, so SANE's dll backend loads just that one,
        // which gives the fixed devices test:0 and test:1.
        f.write("test\n");
        f.close();
        // The trailing colon falls back to the system's folder for the backend's own settings.
        setenv("SANE_CONFIG_DIR", qPrintable(conf.path() + QLatin1Char(':')), 1);
        return true;
    }();
    (void)done;
}

} // namespace

class AcquisitionTest : public ImageFixture
{
protected:
    // Each test gets a new SaneScanner; the window is built later by open() or by the test itself.
    void SetUp() override
    {
        ImageFixture::SetUp();
        // The backend must be switched on before the first SaneScanner exists, because SANE reads
        // the variable once per process.
        enableSaneTestBackend();
        scanner = std::make_unique<SaneScanner>();
    }
    void TearDown() override
    {
        // The window goes first because it holds a plain pointer to the scanner; resetting the
        // scanner first would leave the window pointing at a destroyed object.
        window.reset();
        scanner.reset();
        ImageFixture::TearDown();
    }
    // The video source may be nullptr, in which case the window lists only scanners; the returned
    // reference stays valid until `window` is reset or replaced.
    TFImmagine &open(VideoSource *video)
    {
        window = std::make_unique<TFImmagine>(*arc, video, scanner.get());
        showListed();
        return *window;
    }
    // Shows the window and waits until its device list is made.
    void showListed()
    {
        window->show();
        // Waiting for Searching() alone is not enough: the placeholder row must also be gone, so
        // the list really shows the found devices, with up to 10 seconds allowed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Searching() && !searchingShown(); }, 10000));
    }
    // Waits until the scan started by "Acquisisci" has ended and its picture is in.
    void waitForScan()
    {
        // The progress bar hiding marks the end of a scan, whether it finished, failed or was
        // stopped; up to 20 seconds are allowed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->ScanProgress()->isVisible(); }, 20000));
    }
    bool searchingShown() const
    {
        // While devices are being searched, the list holds exactly one row, the text from
        // SearchingText().
        return window->DeviceList()->count() == 1 &&
               window->DeviceList()->item(0)->text() == TFImmagine::SearchingText();
    }
    QStringList listed() const
    {
        QStringList t;
        for (int i = 0; i < window->DeviceList()->count(); ++i)
            t << window->DeviceList()->item(i)->text();
        return t;
    }
    void clickDevice(const QString &text)
    {
        // An exact text match must find exactly one row, which is then clicked at the centre of
        // its rectangle in the viewport, so selection goes through the same path as a user's
        // click.
        const QList<QListWidgetItem *> items = window->DeviceList()->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << qPrintable(text);
        const QRect r = window->DeviceList()->visualItemRect(items.first());
        QTest::mouseClick(window->DeviceList()->viewport(), Qt::LeftButton, {}, r.center());
    }
    void click(const char *button)
    {
        // Buttons are found by object name, so a renamed widget fails here with its name shown.
        auto *b = window->findChild<QAbstractButton *>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QString savedScanner()
    {
        // This reads the settings file on disk, unlike prefs(), so it checks what was actually
        // written.
        return settingsFile().readString(QStringLiteral("Preferenze"), QStringLiteral("Scanner"));
    }

    FakeVideoSource camera;
    std::unique_ptr<SaneScanner> scanner;
    std::unique_ptr<TFImmagine> window;
};

TEST_F(AcquisitionTest, ScanFromTheSaneTestBackendIsSavedAndAttached)
{
    open(&camera);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Inserisci immagine"));
    EXPECT_EQ(listed(), (QStringList{"W Cam A", "S test:0", "S test:1"}));
    // With no remembered device, nothing is selected when the window opens.
    EXPECT_EQ(window->DeviceList()->currentRow(), -1);

    clickDevice(QStringLiteral("S test:0"));
    EXPECT_EQ(window->Acquisition().Kind(), DeviceKind::Scanner);
    EXPECT_EQ(prefs().Scanner, QStringLiteral("Stest:0"));
    EXPECT_EQ(savedScanner(), QStringLiteral("Stest:0"));
    EXPECT_TRUE(window->Picture()->Menu()->isEmpty()); // no video popup for a scanner

    click("bAcquisisci");
    waitForScan();
    const QImage scanned = window->Acquisition().Picture();
    ASSERT_FALSE(scanned.isNull());
    EXPECT_GT(scanned.width(), 100);
    EXPECT_GT(scanned.height(), 100);
    EXPECT_TRUE(window->Acquisition().Unsaved());
    EXPECT_EQ(window->Picture()->PictureSize(), scanned.size());

    // The name is given without an extension and the file is written as scansione.jpg, so saving
    // adds the .jpg suffix.
    dialogs.queueFile(covers + QStringLiteral("scansione"));
    click("bInserisci");
    EXPECT_FALSE(window->Acquisition().Unsaved());
    const QImage back(covers + QStringLiteral("scansione.jpg"));
    EXPECT_EQ(back.size(), scanned.size());
    const QList<CoverImages::Row> rows = CoverImages(*arc).Rows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).path, QStringLiteral("scansione.jpg"));
    EXPECT_EQ(rows.at(0).kind, 0);
    EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("Salva immagine con nome"));

    // Closing after saving does not ask.
    dialogs.clear();
    click("bChiudi");
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(AcquisitionTest, AScanCanBeCancelled)
{
    open(nullptr);
    clickDevice(QStringLiteral("S test:1"));
    QString error;
    // The callback answers true at every ask, which cancels the scan at once: the scanner returns
    // a null image and fills the error text.
    EXPECT_TRUE(scanner->Acquire([] { return true; }, &error).isNull());
    EXPECT_FALSE(error.isEmpty());
    // The same cancel through the window's acquisition leaves no picture and no unsaved mark.
    window->Acquisition().Acquire([] { return true; });
    EXPECT_TRUE(window->Acquisition().Picture().isNull());
    EXPECT_FALSE(window->Acquisition().Unsaved());
}

TEST_F(AcquisitionTest, LiveVideoFreezesAndClosingAnUnsavedFrameAsks)
{
    open(&camera);
    clickDevice(QStringLiteral("W Cam A"));
    EXPECT_TRUE(camera.running);
    // Choosing the camera starts its format 0, whose 64x48 size the picture shows at zm100.
    EXPECT_EQ(camera.startedFormat, 0);
    EXPECT_EQ(prefs().Scanner, QStringLiteral("W0|Cam A"));
    EXPECT_EQ(window->Picture()->ZoomMode(), zm100);
    EXPECT_EQ(window->Picture()->PictureSize(), QSize(64, 48));

    // The popup lists the formats; choosing one restarts the preview and is remembered.
    QTest::mousePress(window->Picture()->viewport(), Qt::RightButton);
    // The menu is hidden at once so it does not hold the mouse; its actions can still be read and
    // triggered.
    QMenu *menu = window->Picture()->Menu();
    menu->hide();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("YUYV 64x48"));
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("MJPG 128x72"));
    // Triggering the second format restarts the camera with it, stores the new index and resizes
    // the picture to 128x72.
    menu->actions().at(1)->trigger();
    EXPECT_EQ(camera.startedFormat, 1);
    EXPECT_EQ(savedScanner(), QStringLiteral("W1|Cam A"));
    EXPECT_EQ(window->Picture()->PictureSize(), QSize(128, 72));

    // Freeze: the last frame stays; later frames are not shown.
    camera.frame(Qt::green);
    click("bAcquisisci");
    EXPECT_FALSE(camera.running);
    EXPECT_EQ(window->AcquireButton()->text(), QStringLiteral("&Live"));
    EXPECT_TRUE(window->Acquisition().Unsaved());
    EXPECT_EQ(window->Acquisition().Picture().pixelColor(0, 0), QColor(Qt::green));

    // Answering No to the close question keeps the window open with the frozen frame.
    dialogs.queueButton(UserDialogs::No);
    click("bChiudi");
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().caption, QStringLiteral("Attenzione:"));
    EXPECT_EQ(dialogs.shown().first().text, QStringLiteral("L'immagine non è stata salvata, vuoi uscire comunque?"));
    EXPECT_EQ(dialogs.shown().first().icon, UserDialogs::Icon::Warning);

    // Live again: nothing unsaved, closing does not ask and stops the preview.
    click("bAcquisisci");
    EXPECT_TRUE(camera.running);
    EXPECT_EQ(window->AcquireButton()->text(), QStringLiteral("&Acquisisci"));
    click("bChiudi");
    EXPECT_FALSE(window->isVisible());
    // Still one dialog in all: going live again cleared the unsaved mark, so closing asked
    // nothing.
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_FALSE(camera.running);
}

TEST_F(AcquisitionTest, TheCameraViewReadsABooksBarcodeOffTheWindowThreadOnceAndAPlainFrameFindsNothing)
{
    const QImage barcode(testpaths::sourceDir() + QStringLiteral("/tests/lookup/fixtures/barcodes/isbn-dritto.png"));
    ASSERT_FALSE(barcode.isNull());
    open(&camera);
    // These are atomics because ReadCode runs on another thread; offThread stays true only if
    // every call ran away from the window thread.
    std::atomic<int> reads{0};
    std::atomic<bool> offThread{true};
    QThread *windowThread = QThread::currentThread();
    // The real reader is wrapped so the test can count calls and record which thread made them.
    window->ReadCode = [&](const QImage &frame) {
        ++reads;
        offThread = offThread && QThread::currentThread() != windowThread;
        return BarcodeReader::readIsbn(frame);
    };
    QStringList told;
    window->OnCodeRead = [&](const QString &isbn) { told << isbn; };
    // Waiting past CodeReadIntervalMs, plus a 20 ms margin, lets the next frame be read, then the
    // helper waits for that read to end and lets its finished signal arrive.
    const auto nextFrame = [&](const QImage &picture) {
        QTest::qWait(TFImmagine::CodeReadIntervalMs + 20);
        camera.frame(picture);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->ReadingCode(); }, 10000));
        QCoreApplication::processEvents(); // the watcher's finished signal
    };

    clickDevice(QStringLiteral("W Cam A")); // live, with a plain blue frame
    // The camera's first plain frame is read once and finds no code, so nothing is told and the
    // note stays hidden.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads == 1 && !window->ReadingCode(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(told.isEmpty());
    EXPECT_FALSE(window->CodeNote()->isVisible());

    nextFrame(barcode);
    EXPECT_EQ(told, QStringList{QStringLiteral("9788804668237")});
    EXPECT_TRUE(window->CodeNote()->isVisible());
    EXPECT_EQ(window->CodeNote()->text(), QStringLiteral("Codice a barre letto: ISBN 9788804668237"));
    EXPECT_EQ(window->Picture()->PictureSize(), barcode.size()) << "the frame is shown as well";

    // The book held in front of the camera is told once, not at every frame.
    nextFrame(barcode);
    EXPECT_EQ(told.size(), 1);

    // A burst of frames: at most one is read, the others are only shown.
    QTest::qWait(TFImmagine::CodeReadIntervalMs + 20);
    // Twenty frames arrive within one interval; the count of reads must grow by exactly one.
    const int before = reads;
    for (int i = 0; i < 20; ++i)
        camera.frame(barcode);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->ReadingCode(); }, 10000));
    EXPECT_EQ(reads - before, 1);
    EXPECT_TRUE(offThread);
}

TEST_F(AcquisitionTest, RememberedDevicesAreSelectedAgainWhenPresent)
{
    // The remembered "W1|Cam A" selects row 0 on opening and starts the camera with format 1.
    prefs().Scanner = QStringLiteral("W1|Cam A");
    open(&camera);
    EXPECT_EQ(window->DeviceList()->currentRow(), 0);
    EXPECT_EQ(camera.startedFormat, 1);
    window->hide();

    // Showing the hidden window again applies the remembered device anew, here the second scanner,
    // whose SANE name lacks the "S" prefix.
    prefs().Scanner = QStringLiteral("Stest:1");
    showListed();
    EXPECT_EQ(window->DeviceList()->currentItem()->text(), QStringLiteral("S test:1"));
    EXPECT_EQ(scanner->Selected(), QStringLiteral("test:1"));
    window->hide();

    // A scanner no longer installed leaves nothing selected.
    prefs().Scanner = QStringLiteral("Sgone:7");
    showListed();
    EXPECT_EQ(window->DeviceList()->currentRow(), -1);
    EXPECT_EQ(window->Acquisition().Kind(), DeviceKind::None);
    // With nothing selected, acquiring yields no picture and shows no message.
    click("bAcquisisci"); // nothing selected: nothing happens
    EXPECT_TRUE(window->Acquisition().Picture().isNull());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(AcquisitionTest, WithoutVideoInputsOnlyScannersAreListed)
{
    // With no camera present, only the two test scanners are listed.
    camera.present = false;
    open(&camera);
    EXPECT_EQ(listed(), (QStringList{"S test:0", "S test:1"}));
    // The system's own devices: this machine has no camera.
    window.reset();
    // This window is built with only the archive, so it uses the program's own devices; a
    // remembered camera that is absent leaves nothing selected, and acquire and close still work.
    window = std::make_unique<TFImmagine>(*arc);
    prefs().Scanner = QStringLiteral("W0|Cam A");
    showListed();
    for (const QString &t : listed())
        EXPECT_TRUE(t.startsWith(QStringLiteral("S "))) << qPrintable(t);
    EXPECT_EQ(window->DeviceList()->currentRow(), -1);
    click("bAcquisisci");
    click("bChiudi");
    EXPECT_FALSE(window->isVisible());
}

TEST_F(AcquisitionTest, ImportRotateAndSaveInEachFormat)
{
    open(nullptr);
    // The image is 40x30, white, with one red pixel at top left, so the pixel's place after each
    // rotation shows the turn.
    QImage marked(40, 30, QImage::Format_RGB32);
    marked.fill(Qt::white);
    marked.setPixel(0, 0, qRgb(255, 0, 0)); // top left
    const QString source = dir.file(QStringLiteral("origine.png"));
    marked.save(source);

    dialogs.queueFile(source);
    click("bImporta");
    EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("Scegli un'immagine"));
    EXPECT_TRUE(window->Acquisition().Unsaved());

    // The lambda returns the first red pixel in row order, or (-1,-1) if there is none.
    auto red = [](const QImage &img) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) == qRgb(255, 0, 0))
                    return QPoint(x, y);
        return QPoint(-1, -1);
    };
    click("sbRuota90"); // counter-clockwise: the top left corner goes to the bottom left
    EXPECT_EQ(window->Acquisition().Picture().size(), QSize(30, 40));
    EXPECT_EQ(red(window->Acquisition().Picture()), QPoint(0, 39));
    // From (0,39) in the 30x40 picture, a half turn gives (29,0).
    click("sbRuota180");
    EXPECT_EQ(red(window->Acquisition().Picture()), QPoint(29, 0));
    // Turning (29,0) clockwise in 30x40 gives x = 39 - 0 = 39 and y = 29 in 40x30; the three turns
    // add up to 180 degrees.
    click("sbRuota270"); // clockwise: the top left corner goes to the top right
    EXPECT_EQ(red(window->Acquisition().Picture()), QPoint(39, 29));
    EXPECT_TRUE(window->Acquisition().Unsaved()); // rotation leaves the mark
    auto *hint = window->findChild<QAbstractButton *>(QStringLiteral("sbRuota270"));
    EXPECT_EQ(hint->toolTip(), QStringLiteral("Ruota 90° in senso orario"));

    // A cancelled save keeps the mark and adds nothing.
    click("bInserisci");
    EXPECT_TRUE(window->Acquisition().Unsaved());
    EXPECT_TRUE(CoverImages(*arc).Rows().isEmpty());

    // Each format is read back with the format decided from content, so the check is on what was
    // written and not on the suffix; the size is 40x30 because the net turn was 180 degrees.
    for (const char *ext : {"jpg", "gif", "png", "bmp"}) {
        const QString file = covers + QStringLiteral("out.") + QLatin1String(ext);
        dialogs.queueFile(file);
        click("bSalva");
        QImageReader reader(file);
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.read().size(), QSize(40, 30)) << ext;
    }
    EXPECT_FALSE(window->Acquisition().Unsaved());
    // Saving and inserting again adds the next image as another cover.
    dialogs.queueFile(covers + QStringLiteral("a.jpg"));
    click("bInserisci");
    dialogs.queueFile(covers + QStringLiteral("b.jpg"));
    click("bInserisci");
    EXPECT_EQ(kinds(), (QList<int>{0, 1}));
}

namespace {

// SANE's test backend, counting how often the devices are listed.
class CountingScanner : public SaneScanner
{
public:
    // Each call to Sources() counts one listing of the devices.
    QStringList Sources() override
    {
        ++listings;
        return SaneScanner::Sources();
    }
    // This is atomic because the listing runs off the window thread while the test reads it.
    std::atomic<int> listings{0};
};

// Chooses TEXT in COMBO with the arrow keys, as a user does.
void choose(QComboBox *combo, const QString &text)
{
    ASSERT_NE(combo, nullptr);
    const int target = combo->findText(text);
    ASSERT_GE(target, 0) << qPrintable(text);
    combo->setFocus();
    // Each key press moves one item towards the target, as a user would, so the combo's own key
    // handling sends the change.
    while (combo->currentIndex() != target)
        QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
}

// Types VALUE into SPIN and confirms with Enter.
void type(QAbstractSpinBox *spin, const QString &value)
{
    ASSERT_NE(spin, nullptr);
    spin->setFocus();
    // Ctrl+A selects the current text so the typed value replaces it instead of being added to it.
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, value);
    QTest::keyClick(spin, Qt::Key_Enter);
}

bool coloured(const QImage &img)
{
    // Every seventh pixel in both directions is sampled; the result is true at the first sample
    // whose red, green and blue differ, so a gray image gives false.
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7) {
            const QRgb c = img.pixel(x, y);
            if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c))
                return true;
        }
    return false;
}

} // namespace

TEST_F(AcquisitionTest, DevicesAreListedOnceOffTheWindowThreadAndAgainOnRequest)
{
    CountingScanner counting;
    // `counting` lives on the stack, so the window, which holds a pointer to it, is reset at the
    // end before `counting` is destroyed.
    window = std::make_unique<TFImmagine>(*arc, nullptr, &counting);
    window->show();
    EXPECT_TRUE(searchingShown()); // the window is up before the drivers answer
    // The placeholder row cannot be selected, so clicking it chooses no device.
    EXPECT_FALSE(window->DeviceList()->item(0)->flags() & Qt::ItemIsSelectable);
    showListed();
    EXPECT_EQ(listed(), (QStringList{"S test:0", "S test:1"}));
    EXPECT_EQ(counting.listings.load(), 1);

    // Choosing, a file dialog, closing and showing again list nothing anew.
    clickDevice(QStringLiteral("S test:1"));
    click("bImporta");
    click("bChiudi");
    showListed();
    EXPECT_EQ(counting.listings.load(), 1);
    EXPECT_EQ(window->DeviceList()->currentItem()->text(), QStringLiteral("S test:1"));

    // On request the list is made again and the chosen device stays chosen.
    click("bAggiorna");
    EXPECT_TRUE(searchingShown());
    showListed();
    EXPECT_EQ(counting.listings.load(), 2);
    EXPECT_EQ(window->DeviceList()->currentItem()->text(), QStringLiteral("S test:1"));
    EXPECT_EQ(counting.Selected(), QStringLiteral("test:1"));
    EXPECT_FALSE(window->DeviceNote()->isVisible());
    window.reset();
}

TEST_F(AcquisitionTest, ScannerSettingsAreOfferedRememberedAndUsed)
{
    open(nullptr);
    clickDevice(QStringLiteral("S test:0"));
    ScanOptionsPanel *panel = window->ScanOptions();
    ASSERT_TRUE(panel->isVisible());
    // The usual SANE options have editors of their own in the panel.
    for (const char *name : {"mode", "resolution", "tl-x", "tl-y", "br-x", "br-y"})
        EXPECT_NE(panel->Editor(QString::fromLatin1(name)), nullptr) << name;
    // The driver's other settings are under "Avanzate".
    EXPECT_GT(panel->Advanced()->topLevelItemCount(), 5);
    auto editor = [&](const char *name) {
        // A change rebuilds the panel's editors, so each lookup first lets events run and then
        // asks again, never keeping an old pointer.
        QTest::qWait(0); // a change lays the settings out anew
        return window->ScanOptions()->Editor(QString::fromLatin1(name));
    };
    // The colour test picture makes the later coloured() check meaningful.
    choose(qobject_cast<QComboBox *>(editor("test-picture")), QStringLiteral("Color pattern"));

    click("bAcquisisci");
    waitForScan();
    const QSize atDefault = window->Acquisition().Picture().size();
    ASSERT_TRUE(atDefault.isValid());

    // The mode goes to Color and the resolution to 100, through the keyboard as a user would.
    choose(qobject_cast<QComboBox *>(editor("mode")), QStringLiteral("Color"));
    type(qobject_cast<QAbstractSpinBox *>(editor("resolution")), QStringLiteral("100"));
    auto value = [&](const char *name) {
        for (const ScanOption &o : window->Acquisition().ScanOptions())
            if (o.name == QLatin1String(name))
                return o.value;
        return QVariant();
    };
    EXPECT_EQ(value("resolution").toInt(), 100);
    click("bAcquisisci");
    waitForScan();
    const QImage scanned = window->Acquisition().Picture();
    // Doubling the resolution roughly doubles the width, with 2 pixels allowed for rounding.
    EXPECT_NEAR(scanned.width(), atDefault.width() * 2, 2); // the driver starts at 50 dpi
    EXPECT_TRUE(coloured(scanned));
    EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join('\n'));
    // The options are stored per device, in a section named from its SANE name.
    const QString section = ImageAcquisition::OptionsSection(QStringLiteral("test:0"));
    EXPECT_EQ(settingsFile().readString(section, QStringLiteral("mode")), QStringLiteral("Color"));
    EXPECT_EQ(settingsFile().readString(section, QStringLiteral("resolution")).toDouble(), 100.0);

    // Another session chooses the scanner with what was set.
    window.reset();
    scanner = std::make_unique<SaneScanner>();
    open(nullptr);
    ASSERT_EQ(window->Acquisition().DeviceName(), QStringLiteral("test:0"));
    EXPECT_EQ(qobject_cast<QComboBox *>(editor("mode"))->currentText(), QStringLiteral("Color"));
    EXPECT_EQ(value("resolution").toInt(), 100);
    // The other scanner keeps its own settings.
    clickDevice(QStringLiteral("S test:1"));
    // The other scanner shows Gray, so options stored for test:0 do not spill over to test:1.
    EXPECT_EQ(qobject_cast<QComboBox *>(editor("mode"))->currentText(), QStringLiteral("Gray"));
}

TEST_F(AcquisitionTest, AScanShowsItsProgressAndCanBeStopped)
{
    open(nullptr);
    clickDevice(QStringLiteral("S test:0"));
    // The test driver reads slowly when told to.
    for (const auto &[name, value] : {std::pair<const char *, QVariant>{"resolution", 300},
                                      {"read-limit", true},
                                      {"read-limit-size", 2000},
                                      {"read-delay", true},
                                      {"read-delay-duration", 20000}}) {
        QString error;
        // These options slow the driver's reading so the scan is still running when the test acts
        // on it.
        ASSERT_TRUE(window->Acquisition().SetScanOption(QString::fromLatin1(name), value, &error))
            << name << ": " << qPrintable(error);
    }
    click("bAcquisisci");
    EXPECT_TRUE(window->ScanProgress()->isVisible());
    auto *stop = window->findChild<QPushButton *>(QStringLiteral("bInterrompi"));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->text(), QStringLiteral("Interrompi"));
    // While scanning, the acquire button is disabled, so a second scan cannot start.
    EXPECT_FALSE(window->AcquireButton()->isEnabled());
    // Waiting until the progress has moved makes sure the stop comes in the middle of reading.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->ScanProgress()->value() > 0; }, 10000));
    // Closing during a scan stops the scan, not the window.
    click("bChiudi");
    waitForScan();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Acquisition().Picture().isNull());
    EXPECT_FALSE(window->Acquisition().Unsaved());
    EXPECT_TRUE(dialogs.messages().isEmpty());

    click("bAcquisisci");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->ScanProgress()->value() > 0; }, 10000));
    // The stop button ends the scan the same way closing did: no picture, no message, and acquire
    // enabled again.
    QTest::mouseClick(stop, Qt::LeftButton);
    waitForScan();
    EXPECT_TRUE(window->Acquisition().Picture().isNull());
    EXPECT_TRUE(window->AcquireButton()->isEnabled());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(AcquisitionTest, SavingStartsInTheCoversFolderAndKeepsOtherItemsCovers)
{
    // Item 1 has a.jpg as its cover, in step with the shop.
    CoverImages(*arc).AddImage(picture(QStringLiteral("a.jpg"), 40, 30, Qt::red));
    // All images are marked as not modified, so the MODIFICATO = 1 checked later can only come
    // from the replacement.
    exec(QStringLiteral("UPDATE IMMAGINI SET MODIFICATO = 0"));
    // The bytes of a.jpg are kept to prove a refused overwrite leaves the file untouched.
    const QByteArray original = [&] {
        QFile f(covers + QStringLiteral("a.jpg"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // The current item moves to item 2, so a.jpg now belongs to another item.
    arc->Varnok.Next();
    arc->TImmagini.Refresh();
    ASSERT_EQ(arc->TLibri.FieldByName(QStringLiteral("ID")).AsInteger(), 2);

    open(nullptr);
    const QString source = dir.file(QStringLiteral("nuova.png"));
    QImage(60, 20, QImage::Format_RGB32).save(source);
    dialogs.queueFile(source);
    click("bImporta");

    // Refused by default: the dialog comes back, in the covers folder each time.
    dialogs.queueFile(covers + QStringLiteral("a.jpg"));
    click("bInserisci");
    QList<ScriptedDialogs::Shown> saves;
    for (const auto &s : dialogs.shown())
        if (s.kind == ScriptedDialogs::Kind::SaveFile)
            saves << s;
    // Two save dialogs mean the first choice of a.jpg was refused, since no button was queued and
    // the question took its default, and the dialog came back and was cancelled.
    ASSERT_EQ(saves.size(), 2);
    for (const auto &s : saves) {
        EXPECT_EQ(s.path, covers);
        EXPECT_EQ(s.suffix, QStringLiteral("jpg"));
    }
    // The question is found as the first dialog with a default button; it must name the other item
    // and have No as its default.
    const auto question = std::find_if(dialogs.shown().cbegin(), dialogs.shown().cend(),
                                       [](const auto &s) { return s.defaultButton != UserDialogs::NoButton; });
    ASSERT_NE(question, dialogs.shown().cend());
    EXPECT_TRUE(question->text.contains(QStringLiteral("libro 1 \"T1\""))) << qPrintable(question->text);
    EXPECT_EQ(question->defaultButton, UserDialogs::No);
    EXPECT_TRUE(window->Acquisition().Unsaved());
    EXPECT_TRUE(CoverImages(*arc).Rows().isEmpty());
    QFile kept(covers + QStringLiteral("a.jpg"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), original);
    kept.close();

    // Replaced when the user says so: both items go to the shop again.
    dialogs.clear();
    dialogs.queueFile(covers + QStringLiteral("a.jpg"));
    dialogs.queueButton(UserDialogs::Yes);
    click("bInserisci");
    EXPECT_FALSE(window->Acquisition().Unsaved());
    EXPECT_EQ(QImageReader(covers + QStringLiteral("a.jpg")).size(), QSize(60, 20));
    // Replacing the shared file marks item 1 and its image row as modified again.
    EXPECT_EQ(itemModified(1), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MODIFICATO FROM IMMAGINI WHERE LIBRO = 1")).toInt(), 1);
    ASSERT_EQ(CoverImages(*arc).Rows().size(), 1);
    EXPECT_EQ(CoverImages(*arc).Rows().at(0).path, QStringLiteral("a.jpg"));

    // A file that no other item names is written without a question.
    dialogs.clear();
    dialogs.queueFile(covers + QStringLiteral("b"));
    click("bSalva");
    EXPECT_TRUE(QFileInfo::exists(covers + QStringLiteral("b.jpg")));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(AcquisitionTest, APathLongerThanAnImageRowHoldsIsRefusedBeforeWriting)
{
    open(nullptr);
    const QString source = dir.file(QStringLiteral("nuova.png"));
    QImage(20, 20, QImage::Format_RGB32).save(source);
    dialogs.queueFile(source);
    click("bImporta");
    const QString deep = covers + QString(100, QLatin1Char('a')) + QLatin1Char('/') + QString(100, QLatin1Char('b'));
    QDir().mkpath(deep);
    const QString file = deep + QLatin1Char('/') + QString(46, QLatin1Char('c')) + QStringLiteral(".jpg");
    ASSERT_GT(CoverRelativePath(file).size(), 250);
    dialogs.queueFile(file);
    click("bInserisci");
    // The refusal comes before writing: no file, no row, an error naming the 250-character limit,
    // and the picture still unsaved.
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(CoverImages(*arc).Rows().isEmpty());
    ASSERT_FALSE(dialogs.messages().isEmpty());
    EXPECT_TRUE(dialogs.messages().first().startsWith(QStringLiteral("Errore:|Il percorso")));
    EXPECT_TRUE(dialogs.messages().first().contains(QStringLiteral("250 caratteri")));
    EXPECT_TRUE(window->Acquisition().Unsaved());
}

TEST_F(AcquisitionTest, AnUnsavedPictureIsKeptUnlessTheUserLetsItGo)
{
    open(&camera);
    const QString source = dir.file(QStringLiteral("nuova.png"));
    QImage(20, 20, QImage::Format_RGB32).save(source);
    dialogs.queueFile(source);
    click("bImporta");

    // Another device: asked, and by default the picture stays.
    clickDevice(QStringLiteral("S test:0"));
    // No button is queued, so the question takes its default No: the device stays unchosen, the
    // picture stays, and the selection returns to none.
    ASSERT_EQ(dialogs.shown().last().defaultButton, UserDialogs::No);
    EXPECT_EQ(dialogs.shown().last().text,
              QStringLiteral("L'immagine non è stata salvata, vuoi cambiare dispositivo comunque?"));
    EXPECT_EQ(window->Acquisition().Kind(), DeviceKind::None);
    EXPECT_EQ(window->Acquisition().Picture().size(), QSize(20, 20));
    EXPECT_EQ(window->DeviceList()->currentRow(), -1);

    // Closing with the picture still unsaved asks too, and its default No keeps the window open.
    click("bChiudi");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dialogs.shown().last().defaultButton, UserDialogs::No);

    // Answering Yes lets the picture go and chooses the scanner.
    dialogs.queueButton(UserDialogs::Yes);
    clickDevice(QStringLiteral("S test:0"));
    EXPECT_EQ(window->Acquisition().Kind(), DeviceKind::Scanner);
}

TEST_F(AcquisitionTest, TheWindowComesBackWhereItWasLeft)
{
    open(nullptr);
    window->resize(640, 480);
    window->move(33, 44);
    // Closing keeps the size and position, and a new window shows them again.
    click("bChiudi");
    window = std::make_unique<TFImmagine>(*arc, nullptr, scanner.get());
    showListed();
    EXPECT_EQ(window->size(), QSize(640, 480));
    EXPECT_EQ(window->pos(), QPoint(33, 44));
}

// The program's own devices on this machine's SANE configuration, in a
// process of its own (SANE reads its configuration once per process):
// VARNOK_TEST_SANE_DIR names the configuration folder, or none for the
// system's as installed.
using AcquisitionChild = ImageFixture;

TEST_F(AcquisitionChild, DISABLED_ListsDevicesWithoutStoppingTheWindow)
{
    const QByteArray folder = qgetenv("VARNOK_TEST_SANE_DIR");
    // With no folder given, the variable is removed so SANE uses the system's configuration as
    // installed.
    if (folder.isEmpty())
        unsetenv("SANE_CONFIG_DIR");
    else
        setenv("SANE_CONFIG_DIR", folder.constData(), 1);
    {
        TFImmagine window(*arc);
        window.show();
        EXPECT_EQ(window.DeviceList()->item(0)->text(), TFImmagine::SearchingText());
        if (qEnvironmentVariableIsSet("VARNOK_TEST_SANE_SLOW")) {
            // While the drivers probe, the window answers.
            QTest::qWait(300);
            ASSERT_TRUE(window.Searching());
            QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("bImporta")), Qt::LeftButton);
            EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("Scegli un'immagine"));
            EXPECT_TRUE(window.Searching());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Searching(); }, 60000));
        // A zero wait lets the events posted when the search ended arrive before the list and note
        // are read.
        QTest::qWait(0);
        // This line goes to the child's output, which the parent shows when the child's exit code
        // is not 0.
        std::printf("devices: %d; note: %s\n", window.DeviceList()->count(), qPrintable(window.DeviceNote()->text()));
        if (window.DeviceList()->count() == 0) {
            EXPECT_TRUE(window.DeviceNote()->isVisible());
            // When no device is found, the note must be visible and contain the reason the parent
            // passed in.
            EXPECT_TRUE(window.DeviceNote()->text().contains(qEnvironmentVariable("VARNOK_TEST_SANE_WHY")))
                << qPrintable(window.DeviceNote()->text());
        }
    }
}

TEST(AcquisitionWithSystemSane, NoScannerListedSaysWhy)
{
    TempDir empty;
    QFile conf(empty.file(QStringLiteral("dll.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    // Every line is a comment, so the child's configuration enables no driver.
    conf.write("# net\n#test\n");
    conf.close();
    const struct
    {
        QString folder;
        const char *why;
        bool slow;
    } cases[] = {
        {empty.path(), "non è attivo alcun driver", false},
        {QString(), "driver SANE attivi", true}, // /etc/sane.d as installed: drivers probe for seconds
    };
    QDir::setCurrent(QDir::tempPath()); // the child starts where this process is
    // The installed configuration's network drivers look around the network:
    // that child gets a namespace with a loopback only.
    const bool isolated = testchild::canIsolateNetwork();
    for (const auto &c : cases) {
        // The stock configuration runs only when the child's network can be isolated; otherwise
        // that case is skipped with a note.
        if (c.slow && !isolated) {
            std::printf("skipped the stock configuration: no network namespace for the child here\n");
            continue;
        }
        QMap<QString, QString> env{{QStringLiteral("VARNOK_TEST_SANE_DIR"), c.folder},
                                   {QStringLiteral("VARNOK_TEST_SANE_WHY"), QString::fromUtf8(c.why)}};
        if (c.slow)
            env.insert(QStringLiteral("VARNOK_TEST_SANE_SLOW"), QStringLiteral("1"));
        const testchild::Result r =
            testchild::run(QStringLiteral("AcquisitionChild.DISABLED_ListsDevicesWithoutStoppingTheWindow"), env, c.slow);
        // The child must end and exit with 0, which it does only if all its own expectations held.
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.code, 0) << qPrintable(r.output);
    }
}
