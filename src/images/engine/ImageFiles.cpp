/*
 * Reads and writes picture files through Qt's image reader and writer, with a GIF encoder used for
 * GIF output. Loading raises Qt's allocation limit to fit each picture's pixel count and applies
 * EXIF orientation. It also turns a JPEG whose last scan has no end marker after it into a
 * failure, and ReadProblem then builds an Italian message by checking existence, permissions,
 * format and size in turn. LoadFitting has the reader decode at a reduced size, and LoadFittingAll
 * runs it on many files in parallel. Save encodes the whole picture in memory before touching the
 * target file.
 */
#include "images/engine/ImageFiles.h"

#include "images/engine/GifWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

// One pattern per format the installed Qt image plugins can read, joined by spaces; e.g. jpeg and
// png give "Immagini (*.jpeg *.png);;Tutti i file (*)".
QString ImageFiles::OpenFilter()
{
    QStringList patterns;
    for (const QByteArray &f : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(f);
    return QStringLiteral("Immagini (%1);;Tutti i file (*)").arg(patterns.join(QLatin1Char(' ')));
}

QString ImageFiles::SaveFilter()
{
    // The order here must match SaveExtensions(), because the index of the chosen filter picks the
    // extension that WithSaveExtension() appends.
    return QStringLiteral("JPEG Image File (*.jpg);;GIF Image (*.gif);;Portable Network Graphics (*.png);;"
                          "Bitmaps (*.bmp)");
}

QStringList ImageFiles::SaveExtensions()
{
    return {QStringLiteral("jpg"), QStringLiteral("gif"), QStringLiteral("png"), QStringLiteral("bmp")};
}

QString ImageFiles::WithSaveExtension(const QString &file, int typeIndex)
{
    // A name that already has any suffix is kept as it is, even a suffix Save() refuses; only a
    // bare name gets one.
    if (file.isEmpty() || !QFileInfo(file).suffix().isEmpty())
        return file;
    const QStringList ext = SaveExtensions();
    // Example: "cover" with type 2 gives "cover.png"; an index out of range falls back to "jpg"
    // through value()'s default.
    return file + QLatin1Char('.') + ext.value(typeIndex, ext.first());
}

namespace {

// Qt refuses pictures above 128 MB by default; ordinary photos and scans are
// larger. The limit grows to what a picture needs, up to this much.
constexpr int kMaxAllocationMB = 1024;

// The allocation limit for decoding PIXELS (a 32-bit picture), in MB.
int allocationFor(const QSize &pixels)
{
    // An unknown size (the header could not be read) keeps Qt's current limit.
    if (!pixels.isValid())
        return QImageReader::allocationLimit();
    // Four bytes per pixel, plus one MB for the rounded-down remainder: 12000 × 9000 is
    // 432,000,000 bytes, 411 MB, so 412. The clamp never goes below the current limit and never
    // above 1024.
    const qint64 mb = (qint64(pixels.width()) * pixels.height() * 4) / (1024 * 1024) + 1;
    return int(std::clamp<qint64>(mb, QImageReader::allocationLimit(), kMaxAllocationMB));
}

bool isJpeg(const QByteArray &format)
{
    // Both spellings the reader may report for JPEG are accepted.
    return format == "jpeg" || format == "jpg";
}

QString shown(const QString &file)
{
    // Messages show paths with the platform's separators.
    return QDir::toNativeSeparators(file);
}

// Libjpeg shows a cut-off file with its missing part grey and says so only
// on the console: a whole JPEG ends its last scan with the end marker.
bool jpegCutOff(const QString &file)
{
    // A file that cannot be opened is not called cut off; the read itself then fails and
    // ReadProblem says why.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The whole file is read into memory to find the last markers.
    const QByteArray bytes = f.readAll();
    const qsizetype lastScan = bytes.lastIndexOf(QByteArrayView("\xFF\xDA", 2));
    // Cut off when a last scan exists and the last end marker lies before it, which includes
    // having no end marker at all (lastIndexOf gives -1). A file with no scan marker is never
    // called cut off.
    return lastScan >= 0 && bytes.lastIndexOf(QByteArrayView("\xFF\xD9", 2)) < lastScan;
}

} // namespace

// Tries the causes in order: missing, not readable, unknown format, too large for the 1024 MB
// ceiling, and otherwise damaged. The reader is only consulted once the file is known to exist and
// be readable.
QString ImageFiles::ReadProblem(const QString &file)
{
    QImageReader reader(file);
    if (!QFileInfo(file).isFile())
        return QStringLiteral("Il file %1 non esiste.").arg(shown(file));
    if (!QFileInfo(file).isReadable())
        return QStringLiteral("Il file %1 non si può aprire: mancano i permessi di lettura.").arg(shown(file));
    if (!reader.canRead())
        return QStringLiteral("Il file %1 non è un'immagine in un formato conosciuto.").arg(shown(file));
    const QSize size = reader.size();
    // The same four-bytes-per-pixel estimate as allocationFor(), so this message covers pictures
    // above the ceiling that limit is clamped to.
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > qint64(kMaxAllocationMB) * 1024 * 1024)
        return QStringLiteral("L'immagine %1 è troppo grande (%2 × %3 punti).")
            .arg(shown(file))
            .arg(size.width())
            .arg(size.height());
    // Also reached when the header reads but decoding fails, such as a cut-off JPEG.
    return QStringLiteral("L'immagine %1 è danneggiata o incompleta e non si può leggere.").arg(shown(file));
}

QImage ImageFiles::Load(const QString &file, QString *error)
{
    QImageReader reader(file);
    // Auto-transform makes read() apply the EXIF orientation.
    reader.setAutoTransform(true);
    // size() reads only the header; the limit has to be set before read() decodes.
    reader.setAllocationLimit(allocationFor(reader.size()));
    const QByteArray format = reader.format(); // empty once read
    QImage image = reader.read();
    // Qt decodes a truncated JPEG into a partly grey picture without failing, so the marker check
    // turns that result into a null image, which ReadProblem then explains.
    if (!image.isNull() && isJpeg(format) && jpegCutOff(file))
        image = QImage();
    if (image.isNull() && error)
        *error = ReadProblem(file);
    return image;
}

QString ImageFiles::Problem(const QString &file)
{
    // Only the header is read, plus a whole-file marker scan for JPEGs; no pixels are decoded. Any
    // failure returns ReadProblem's text, which checks again to find the cause.
    QImageReader reader(file);
    if (!reader.canRead() || !reader.size().isValid())
        return ReadProblem(file);
    if (isJpeg(reader.format()) && jpegCutOff(file))
        return ReadProblem(file);
    return {};
}

QImage ImageFiles::LoadFitting(const QString &file, const QSize &box, QSize *fullSize)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    // The header size is in stored orientation; a quarter turn swaps width and height so the box
    // is compared with the picture as shown.
    QSize size = reader.size();
    // Formats without scaled decoding read the whole picture first.
    reader.setAllocationLimit(allocationFor(size));
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    if (fullSize)
        *fullSize = size;
    // Only shrinks: a picture that already fits, or whose size is unknown, is read at full size.
    if (size.isValid() && box.isValid() && (size.width() > box.width() || size.height() > box.height())) {
        // expandedTo keeps thin pictures from reaching zero: a 10000×1 picture in a 100×100 box
        // scales to 100×0, raised to 100×1.
        QSize scaled = size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        // Example: a stored 4000×3000 picture shown as 3000×4000 in a 300×300 box scales to
        // 225×300, then back to 300×225, since the reader is given the scaled size in stored
        // orientation.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            scaled.transpose();
        reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    // When the header gave no size, the size of the decoded picture is reported instead.
    if (fullSize && !size.isValid() && !image.isNull())
        *fullSize = image.size();
    return image;
}

QSize ImageFiles::StoredSize(const QString &file)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    // Only the header is read; width and height are swapped when the orientation includes a
    // quarter turn.
    if (size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        size.transpose();
    return size;
}

QList<ImageFiles::FittingRead> ImageFiles::LoadFittingAll(QList<FittingRead> requests)
{
    // blockingMap fills each request in place on the global thread pool and returns once all are
    // done. REQUESTS is taken by value, so the caller's list is untouched and the filled copy
    // keeps its order.
    QtConcurrent::blockingMap(requests, [](FittingRead &r) { r.image = LoadFitting(r.file, r.box, &r.fullSize); });
    return requests;
}

bool ImageFiles::Save(const QImage &image, const QString &file, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (image.isNull())
        return fail(QStringLiteral("Nessuna immagine"));
    // Extension matched without regard to case, so PHOTO.JPG is written as JPEG.
    const QString ext = QFileInfo(file).suffix().toLower();
    QByteArray bytes;
    if (ext == QLatin1String("gif")) {
        QString why;
        // An empty result from the GIF encoder is a failure, with the encoder's reason.
        bytes = GifWriter::Encode(image, &why);
        if (bytes.isEmpty())
            return fail(why);
    } else {
        QByteArray format;
        // Both jpg and jpeg map to the Qt format name "jpeg"; png and bmp are Qt names as they
        // stand.
        if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
            format = "jpeg";
        else if (ext == QLatin1String("png") || ext == QLatin1String("bmp"))
            format = ext.toLatin1();
        else
            return fail(QStringLiteral("Formato non supportato: %1").arg(ext));
        // Encoding into memory means an encoding failure returns before the target file is opened.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        // JPEG has no alpha: flatten first so transparent parts do not turn black.
        const QImage toWrite = format == "jpeg" && image.hasAlphaChannel()
                                   ? [&] {
                                         QImage flat(image.size(), QImage::Format_RGB32);
                                         // White is what the transparent parts become once drawn
                                         // onto the opaque copy.
                                         flat.fill(Qt::white);
                                         QPainter(&flat).drawImage(0, 0, image);
                                         return flat;
                                     }()
                                   : image;
        if (!writer.write(toWrite))
            return fail(writer.errorString());
    }
    // QSaveFile writes a temporary file and replaces FILE only on commit(), so a failed open, a
    // short write or a failed commit leaves any previous file in place.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return fail(out.errorString());
    return true;
}
