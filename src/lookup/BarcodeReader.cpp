/*
 * Finds the first EAN-13 in a picture with zxing-cpp, also turned or askew; readIsbn keeps it only
 * when it passes Isbn::isValid and has 13 characters.
 */
#include "lookup/BarcodeReader.h"

#include "lookup/Isbn.h"

#include <ZXing/ReadBarcode.h>

QString BarcodeReader::readEan13(const QImage &image)
{
    if (image.isNull())
        return {};
    // Grayscale8 gives one byte per pixel, the layout that the view's Lum format expects.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::EAN13);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    // bytesPerLine is passed as the row stride because Qt may pad each image row.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return {};
    return QString::fromStdString(result.text());
}

QString BarcodeReader::readIsbn(const QImage &image)
{
    const QString code = readEan13(image);
    return Isbn::isValid(code) && code.size() == 13 ? code : QString();
}
