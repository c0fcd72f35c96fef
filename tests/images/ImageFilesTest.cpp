// Picture files written in each format and read back; GIF through giflib.
#include "images/engine/ImageFiles.h"
#include "images/engine/DeviceChoice.h"
#include "images/engine/GifWriter.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>

namespace {

// Four coloured quarters, so orientation and colours both show.
QImage quarters(int w = 64, int h = 48)
{
    QImage img(w, h, QImage::Format_RGB32);
    // Red top left, green top right, blue bottom left, white bottom right; at the default 64 by 48
    // the seams fall at x 32 and y 24.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y,
                         (y < h / 2) ? (x < w / 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                     : (x < w / 2 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
    return img;
}

bool near(QRgb a, QRgb b, int tolerance)
{
    // Alpha is ignored, and each of red, green and blue may differ by up to the tolerance.
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

// Save picks the format from the extension, upper case included, so "A.JPEG" is still written as
// JPEG.
TEST(ImageFiles, EachSaveFormatIsWrittenAndReadBack)
{
    TempDir dir;
    const QImage img = quarters();
    const struct
    {
        const char *name;
        const char *format; // as the reader recognises the bytes
        int tolerance;      // JPEG is lossy
    } cases[] = {
        {"a.jpg", "jpeg", 40}, {"a.gif", "gif", 0}, {"a.png", "png", 0}, {"a.bmp", "bmp", 0}, {"A.JPEG", "jpeg", 40}};
    for (const auto &c : cases) {
        const QString path = dir.file(QString::fromLatin1(c.name));
        QString error;
        ASSERT_TRUE(ImageFiles::Save(img, path, &error)) << c.name << ": " << qPrintable(error);
        QImageReader reader(path);
        // The format is taken from the bytes, so the check shows what Save actually wrote,
        // whatever the name says.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), QByteArray(c.format)) << c.name;
        const QImage back = ImageFiles::Load(path);
        ASSERT_EQ(back.size(), img.size()) << c.name;
        // One point inside each quarter and away from the seams at x 32 and y 24, where JPEG
        // smears colours together.
        for (const QPoint p : {QPoint(5, 5), QPoint(60, 5), QPoint(5, 40), QPoint(60, 40)})
            EXPECT_TRUE(near(back.pixel(p), img.pixel(p), c.tolerance)) << c.name << " at " << p.x() << "," << p.y();
    }
}

// A 256-pixel ramp has exactly 256 distinct colours, one per column, which is as many as a GIF
// palette holds.
TEST(ImageFiles, GifKeepsUpTo256ColoursAndRefusesNothingToWrite)
{
    QImage ramp(256, 2, QImage::Format_RGB32);
    for (int x = 0; x < 256; ++x)
        ramp.setPixel(x, 0, qRgb(x, 255 - x, 0)), ramp.setPixel(x, 1, qRgb(x, 255 - x, 0));
    const QByteArray gif = GifWriter::Encode(ramp);
    // Every GIF begins with "GIF8", the start of both the 87a and the 89a signature.
    ASSERT_TRUE(gif.startsWith("GIF8"));
    QImage back;
    ASSERT_TRUE(back.loadFromData(gif, "gif"));
    ASSERT_EQ(back.size(), ramp.size());
    // Columns 0, 51, 102, 153, 204 and 255 are sampled with a tolerance of 8.
    for (int x = 0; x < 256; x += 51)
        EXPECT_TRUE(near(back.pixel(x, 1), ramp.pixel(x, 1), 8)) << x;

    QString error;
    // A null image gives no bytes at all and fills in the error text.
    EXPECT_TRUE(GifWriter::Encode(QImage(), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(ImageFiles, AFailedSaveKeepsTheFileThatWasThere)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("keep.tif"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    QString error;
    // .tif is not one of the four save types, so Save refuses before touching the existing bytes.
    EXPECT_FALSE(ImageFiles::Save(quarters(), path, &error)); // no such save type
    EXPECT_FALSE(error.isEmpty());
    // A null image fails and no file is left behind.
    EXPECT_FALSE(ImageFiles::Save(QImage(), dir.file(QStringLiteral("x.png"))));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("x.png"))));
    // A folder that does not exist is not created, and the save fails.
    EXPECT_FALSE(ImageFiles::Save(quarters(), dir.file(QStringLiteral("no/such/folder/x.png"))));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // After all three failures the old file still holds "old".
    EXPECT_EQ(f.readAll(), QByteArray("old"));
}

TEST(ImageFiles, SaveExtensionFollowsTheChosenType)
{
    // Type indices follow SaveFilter's order: 0 jpg, 1 gif, 2 png, 3 bmp.
    EXPECT_EQ(ImageFiles::WithSaveExtension(QStringLiteral("/c/x"), 0), QStringLiteral("/c/x.jpg"));
    EXPECT_EQ(ImageFiles::WithSaveExtension(QStringLiteral("/c/x"), 1), QStringLiteral("/c/x.gif"));
    EXPECT_EQ(ImageFiles::WithSaveExtension(QStringLiteral("/c/x"), 3), QStringLiteral("/c/x.bmp"));
    // A path that already has an extension keeps it, whatever type is chosen.
    EXPECT_EQ(ImageFiles::WithSaveExtension(QStringLiteral("/c/x.png"), 0), QStringLiteral("/c/x.png"));
    EXPECT_EQ(ImageFiles::SaveFilter(), QStringLiteral("JPEG Image File (*.jpg);;GIF Image (*.gif);;Portable Network "
                                                       "Graphics (*.png);;Bitmaps (*.bmp)"));
}

TEST(ImageFiles, LargePicturesAreDecodedOnlyAsLargeAsShown)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("big.jpg"));
    ASSERT_TRUE(ImageFiles::Save(quarters(1600, 1200), path));
    QSize full;
    // full receives the file's own 1600 by 1200, while the returned picture fits within the 190 by
    // 260 asked for.
    const QImage small = ImageFiles::LoadFitting(path, QSize(190, 260), &full);
    EXPECT_EQ(full, QSize(1600, 1200));
    EXPECT_LE(small.width(), 190);
    EXPECT_LE(small.height(), 260);
    EXPECT_EQ(ImageFiles::LoadFitting(path, QSize(4000, 4000)).size(), QSize(1600, 1200)); // never enlarged
    // A missing file gives a null picture.
    EXPECT_TRUE(ImageFiles::LoadFitting(dir.file(QStringLiteral("none.jpg")), QSize(190, 260), &full).isNull());
}

// A leading W means video and S means scanner; anything else, the empty string included, gives
// None with format 0 and an empty name.
TEST(DeviceChoice, RememberedDeviceForms)
{
    const struct
    {
        const char *pref;
        DeviceKind kind;
        int format;
        const char *name;
    } cases[] = {
        {"W2|Cam A", DeviceKind::Video, 2, "Cam A"},
        {"WCam B", DeviceKind::Video, 0, "Cam B"},   // without "|": format 0
        {"W0|Cam|x", DeviceKind::Video, 0, "Cam|x"}, // the first bar ends the index
        {"Stest:0", DeviceKind::Scanner, 0, "test:0"},
        {"", DeviceKind::None, 0, ""},
        {"Xyz", DeviceKind::None, 0, ""},
    };
    for (const auto &c : cases) {
        const RememberedDevice r = DeviceChoice::Parse(QString::fromUtf8(c.pref));
        EXPECT_EQ(r.kind, c.kind) << c.pref;
        EXPECT_EQ(r.formatIndex, c.format) << c.pref;
        EXPECT_EQ(r.name, QString::fromUtf8(c.name)) << c.pref;
    }
    // VideoPreference and ScannerPreference build the same forms that Parse reads.
    EXPECT_EQ(DeviceChoice::VideoPreference(3, QStringLiteral("Cam A")), QStringLiteral("W3|Cam A"));
    EXPECT_EQ(DeviceChoice::ScannerPreference(QStringLiteral("test:1")), QStringLiteral("Stest:1"));
}

TEST(ImageFiles, PicturesAboveQtsAllocationLimitAreReadAtTheSizeNeeded)
{
    TempDir dir;
    const QString png = dir.file(QStringLiteral("scan.png"));
    const QString jpg = dir.file(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(ImageFiles::Save(quarters(1200, 900), png));
    ASSERT_TRUE(ImageFiles::Save(quarters(1200, 900), jpg));
    // A 1 MB limit makes these 4 MB pictures what a 600 dpi scan is to the usual 128 MB.
    const int limit = QImageReader::allocationLimit();
    // The limit is in megabytes, and a 1200 by 900 RGB32 picture needs 1200*900*4 = 4,320,000
    // bytes, so 1 is below it.
    QImageReader::setAllocationLimit(1);
    // A plain reader fails under this limit, so the pictures below cannot come from an ordinary
    // read.
    ASSERT_TRUE(QImageReader(png).read().isNull());
    for (const QString &file : {png, jpg}) {
        QSize full;
        const QImage thumb = ImageFiles::LoadFitting(file, QSize(190, 260), &full);
        // 1200 by 900 kept in proportion inside 190 by 260 is limited by the width: 190*900/1200 =
        // 142, so 190 by 142.
        EXPECT_EQ(thumb.size(), QSize(1200, 900).scaled(190, 260, Qt::KeepAspectRatio)) << qPrintable(file);
        EXPECT_EQ(full, QSize(1200, 900));
        EXPECT_EQ(ImageFiles::Load(file).size(), QSize(1200, 900)) << qPrintable(file);
    }
    // The process-wide limit is put back so later tests read with the usual one.
    QImageReader::setAllocationLimit(limit);
}

TEST(ImageFiles, UnreadableFilesAreNamedAndExplained)
{
    TempDir dir;
    auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.file(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QByteArray whole;
    {
        QBuffer b(&whole);
        b.open(QIODevice::WriteOnly);
        // The JPEG bytes are made in memory first, so half of them can be written as a truncated
        // file.
        ASSERT_TRUE(quarters(400, 300).save(&b, "jpeg"));
    }
    const QString good = write("buona.jpg", whole);
    const struct
    {
        QString file;
        const char *why;
    } cases[] = {
        {write("tagliata.jpg", whole.left(whole.size() / 2)), "danneggiata o incompleta"},
        {write("testo.jpg", "Questo non è un'immagine\n"), "formato conosciuto"},
        {write("ignoto.xyz", QByteArray(512, '\x07')), "formato conosciuto"},
        {dir.file(QStringLiteral("manca.jpg")), "non esiste"},
    };
    for (const auto &c : cases) {
        QString error;
        // Each bad file loads as null, with an error that names the file and gives the reason.
        EXPECT_TRUE(ImageFiles::Load(c.file, &error).isNull()) << qPrintable(c.file);
        EXPECT_TRUE(error.contains(QFileInfo(c.file).fileName())) << qPrintable(error);
        EXPECT_TRUE(error.contains(QLatin1String(c.why))) << qPrintable(error);
        // Problem gives exactly the same text that Load reported.
        EXPECT_EQ(ImageFiles::Problem(c.file), error);
    }
    // A readable file has no problem, which is an empty string.
    EXPECT_EQ(ImageFiles::Problem(good), QString());
    EXPECT_EQ(ImageFiles::Load(good).size(), QSize(400, 300));
}

TEST(ImageFiles, StoredSizeFollowsTheExifOrientation)
{
    TempDir dir;
    const QString file = dir.file(QStringLiteral("ritratto.jpg"));
    QImageWriter writer(file, "jpeg");
    writer.setTransformation(QImageIOHandler::TransformationRotate90); // a camera held upright
    ASSERT_TRUE(writer.write(quarters(80, 60)));
    // The 80 by 60 picture is marked as turned 90 degrees, so StoredSize reports 60 by 80 and Load
    // returns it turned the same way.
    EXPECT_EQ(ImageFiles::StoredSize(file), QSize(60, 80));
    EXPECT_EQ(ImageFiles::Load(file).size(), QSize(60, 80));
    // A missing file gives an invalid size.
    EXPECT_FALSE(ImageFiles::StoredSize(dir.file(QStringLiteral("manca.jpg"))).isValid());
}
