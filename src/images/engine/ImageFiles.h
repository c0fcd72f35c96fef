#pragma once
// Picture files: the formats read and written, loading (whole or scaled at
// read time for small views) and saving in the format the extension names.
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace ImageFiles {

// Open-dialog filter of the formats that can be read.
QString OpenFilter();
// Save-dialog filter: JPEG, GIF, PNG, BMP in this order.
QString SaveFilter();
// The extension of each SaveFilter() entry, in the same order.
QStringList SaveExtensions();
// FILE with the extension of save type TYPEINDEX appended when it has none.
QString WithSaveExtension(const QString &file, int typeIndex);

// FILE at its full size, turned as its EXIF orientation says. A null image
// when it cannot be read; ERROR then says why in Italian, naming the file.
QImage Load(const QString &file, QString *error = nullptr);
// Why FILE cannot be read, in Italian, naming the file.
QString ReadProblem(const QString &file);
// Empty when FILE looks like a whole picture (its header read, a JPEG not
// cut off); else ReadProblem's text. Cheaper than Load.
QString Problem(const QString &file);
// The size FILE's picture has as shown (EXIF orientation applied); invalid
// when it is no picture.
QSize StoredSize(const QString &file);
// FILE decoded at a size that fits BOX (never larger than stored); FULLSIZE
// receives the stored size. A null image when the file cannot be read.
QImage LoadFitting(const QString &file, const QSize &box, QSize *fullSize = nullptr);
// One picture to read fitting a box, and what was read.
struct FittingRead
{
    QString file;
    QSize box;
    QImage image;   // null when unreadable
    QSize fullSize; // the stored size
};
// Reads each request as LoadFitting does, several at a time on the
// machine's cores; the results in the order of REQUESTS.
QList<FittingRead> LoadFittingAll(QList<FittingRead> requests);

// Writes IMAGE in the format FILE's extension names (JPEG, GIF, PNG, BMP),
// replacing the file only once the whole picture is written.
bool Save(const QImage &image, const QString &file, QString *error = nullptr);

} // namespace ImageFiles
