#pragma once
// Reads a book's EAN-13 from a picture (a camera frame, a scan, a photo) with
// zxing-cpp: the code's digits when the picture holds one that is an ISBN.
#include <QImage>
#include <QString>

class BarcodeReader
{
public:
    // The 13 digits of the first EAN-13 barcode found in IMAGE (also turned
    // by 90 degrees or slightly askew); empty when there is none.
    static QString readEan13(const QImage &image);
    // readEan13() when the code is a valid ISBN (978/979), else empty.
    static QString readIsbn(const QImage &image);
};
