// EAN-13 from pictures: straight, turned, askew and blurred book codes, a
// code that is no book's and a picture without a code.
#include "BookTestServers.h"
#include "lookup/BarcodeReader.h"

#include <QImage>

#include <gtest/gtest.h>

TEST(BarcodeReading, FindsTheIsbnInEveryFixturePictureAndNothingElse)
{
    struct Case
    {
        const char *file;
        const char *ean;
        const char *isbn;
    } cases[] = {
        {"isbn-dritto.png", "9788804668237", "9788804668237"},
        {"isbn-ruotato-90.png", "9788804668237", "9788804668237"},
        {"isbn-inclinato.png", "9788804668237", "9788804668237"},
        {"isbn-sfocato.png", "9788804668237", "9788804668237"},
        {"ean-non-libro.png", "4006381333931", ""},
        {"senza-codice.png", "", ""},
    };
    for (const Case &c : cases) {
        const QImage picture(BookTestServer::fixtures() + QStringLiteral("/barcodes/") + QLatin1String(c.file));
        ASSERT_FALSE(picture.isNull()) << c.file;
        EXPECT_EQ(BarcodeReader::readEan13(picture), QLatin1String(c.ean)) << c.file;
        EXPECT_EQ(BarcodeReader::readIsbn(picture), QLatin1String(c.isbn)) << c.file;
    }
    EXPECT_EQ(BarcodeReader::readIsbn(QImage()), QString());
}
