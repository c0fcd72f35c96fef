// The acquisition window over a test camera and SANE's test backend: the
// device list, the remembered device, live video and its frozen frame,
// scanning, import, rotation, saving and adding to the item.
#include "FakeVideoSource.h"
#include "ImageFixture.h"
#include "images/AcquireWindow.h"
#include "images/ImageView.h"
#include "images/engine/ImageAcquisition.h"
#include "core/IniFile.h"
#include "images/engine/SaneScanner.h"

#include <QFile>
#include <QImageReader>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <cstdlib>

namespace {

// SANE's test backend, switched on for this process. SANE reads the
// variable once per process, so the folder lives as long as the process.
void enableSaneTestBackend()
{
    static TempDir conf;
    static const bool done = [] {
        QFile f(conf.file(QStringLiteral("dll.conf")));
        f.open(QIODevice::WriteOnly);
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
    void SetUp() override
    {
        ImageFixture::SetUp();
        enableSaneTestBackend();
        scanner = std::make_unique<SaneScanner>();
    }
    void TearDown() override
    {
        window.reset();
        scanner.reset();
        ImageFixture::TearDown();
    }
    TFImmagine &open(VideoSource *video)
    {
        window = std::make_unique<TFImmagine>(*arc, video, scanner.get());
        window->show();
        return *window;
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
        const QList<QListWidgetItem *> items = window->DeviceList()->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << qPrintable(text);
        const QRect r = window->DeviceList()->visualItemRect(items.first());
        QTest::mouseClick(window->DeviceList()->viewport(), Qt::LeftButton, {}, r.center());
    }
    void click(const char *button)
    {
        auto *b = window->findChild<QAbstractButton *>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QString savedScanner() { return settingsFile().readString(QStringLiteral("Preferenze"), QStringLiteral("Scanner")); }

    FakeVideoSource camera;
    std::unique_ptr<SaneScanner> scanner;
    std::unique_ptr<TFImmagine> window;
};

TEST_F(AcquisitionTest, ScanFromTheSaneTestBackendIsSavedAndAttached)
{
    open(&camera);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Inserisci immagine"));
    EXPECT_EQ(listed(), (QStringList{"W Cam A", "S test:0", "S test:1"}));
    EXPECT_EQ(window->DeviceList()->currentRow(), -1);

    clickDevice(QStringLiteral("S test:0"));
    EXPECT_EQ(window->Acquisition().Kind(), DeviceKind::Scanner);
    EXPECT_EQ(prefs().Scanner, QStringLiteral("Stest:0"));
    EXPECT_EQ(savedScanner(), QStringLiteral("Stest:0"));
    EXPECT_TRUE(window->Picture()->Menu()->isEmpty()); // no video popup for a scanner

    click("bAcquisisci");
    const QImage scanned = window->Acquisition().Picture();
    ASSERT_FALSE(scanned.isNull());
    EXPECT_GT(scanned.width(), 100);
    EXPECT_GT(scanned.height(), 100);
    EXPECT_TRUE(window->Acquisition().Unsaved());
    EXPECT_EQ(window->Picture()->PictureSize(), scanned.size());

    dialogs.queueFile(covers + QStringLiteral("scansione"));
    click("bInserisci");
    EXPECT_FALSE(window->Acquisition().Unsaved());
    const QImage back(covers + QStringLiteral("scansione.jpg"));
    EXPECT_EQ(back.size(), scanned.size());
    const QList<CoverImages::Row> rows = CoverImages(*arc).Rows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).path, QStringLiteral("scansione.jpg"));
    EXPECT_EQ(rows.at(0).kind, 0);
    EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("Salva immagine connome"));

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
    EXPECT_TRUE(scanner->Acquire([] { return true; }, &error).isNull());
    EXPECT_FALSE(error.isEmpty());
    window->Acquisition().Acquire([] { return true; });
    EXPECT_TRUE(window->Acquisition().Picture().isNull());
    EXPECT_FALSE(window->Acquisition().Unsaved());
}

TEST_F(AcquisitionTest, LiveVideoFreezesAndClosingAnUnsavedFrameAsks)
{
    open(&camera);
    clickDevice(QStringLiteral("W Cam A"));
    EXPECT_TRUE(camera.running);
    EXPECT_EQ(camera.startedFormat, 0);
    EXPECT_EQ(prefs().Scanner, QStringLiteral("W0|Cam A"));
    EXPECT_EQ(window->Picture()->ZoomMode(), zm100);
    EXPECT_EQ(window->Picture()->PictureSize(), QSize(64, 48));

    // The popup lists the formats; choosing one restarts the preview and is remembered.
    QTest::mousePress(window->Picture()->viewport(), Qt::RightButton);
    QMenu *menu = window->Picture()->Menu();
    menu->hide();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("YUYV 64x48"));
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("MJPG 128x72"));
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
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_FALSE(camera.running);
}

TEST_F(AcquisitionTest, RememberedDevicesAreSelectedAgainWhenPresent)
{
    prefs().Scanner = QStringLiteral("W1|Cam A");
    open(&camera);
    EXPECT_EQ(window->DeviceList()->currentRow(), 0);
    EXPECT_EQ(camera.startedFormat, 1);
    window->hide();

    prefs().Scanner = QStringLiteral("Stest:1");
    window->show();
    EXPECT_EQ(window->DeviceList()->currentItem()->text(), QStringLiteral("S test:1"));
    EXPECT_EQ(scanner->Selected(), QStringLiteral("test:1"));
    window->hide();

    // A scanner no longer installed leaves nothing selected.
    prefs().Scanner = QStringLiteral("Sgone:7");
    window->show();
    EXPECT_EQ(window->DeviceList()->currentRow(), -1);
    EXPECT_EQ(window->Acquisition().Kind(), DeviceKind::None);
    click("bAcquisisci"); // nothing selected: nothing happens
    EXPECT_TRUE(window->Acquisition().Picture().isNull());
}

TEST_F(AcquisitionTest, WithoutVideoInputsOnlyScannersAreListed)
{
    camera.present = false;
    open(&camera);
    EXPECT_EQ(listed(), (QStringList{"S test:0", "S test:1"}));
    // The system's own devices: this machine has no camera.
    window.reset();
    window = std::make_unique<TFImmagine>(*arc);
    prefs().Scanner = QStringLiteral("W0|Cam A");
    window->show();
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
    QImage marked(40, 30, QImage::Format_RGB32);
    marked.fill(Qt::white);
    marked.setPixel(0, 0, qRgb(255, 0, 0)); // top left
    const QString source = dir.file(QStringLiteral("origine.png"));
    marked.save(source);

    dialogs.queueFile(source);
    click("bImporta");
    EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("Scegli un'immagine"));
    EXPECT_TRUE(window->Acquisition().Unsaved());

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
    click("sbRuota180");
    EXPECT_EQ(red(window->Acquisition().Picture()), QPoint(29, 0));
    click("sbRuota270"); // clockwise: the top left corner goes to the top right
    EXPECT_EQ(red(window->Acquisition().Picture()), QPoint(39, 29));
    EXPECT_TRUE(window->Acquisition().Unsaved()); // rotation leaves the mark
    auto *hint = window->findChild<QAbstractButton *>(QStringLiteral("sbRuota270"));
    EXPECT_EQ(hint->toolTip(), QStringLiteral("Ruota 90° in senso orario"));

    // A cancelled save keeps the mark and adds nothing.
    click("bInserisci");
    EXPECT_TRUE(window->Acquisition().Unsaved());
    EXPECT_TRUE(CoverImages(*arc).Rows().isEmpty());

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
