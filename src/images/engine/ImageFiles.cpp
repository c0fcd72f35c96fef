#include "images/engine/ImageFiles.h"

#include "images/engine/GifWriter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentMap>

QString ImageFiles::OpenFilter()
{
    QStringList patterns;
    for (const QByteArray &f : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(f);
    return QStringLiteral("Immagini (%1);;Tutti i file (*)").arg(patterns.join(QLatin1Char(' ')));
}

QString ImageFiles::SaveFilter()
{
    return QStringLiteral("JPEG Image File (*.jpg);;GIF Image (*.gif);;Portable Network Graphics (*.png);;"
                          "Bitmaps (*.bmp)");
}

QStringList ImageFiles::SaveExtensions()
{
    return {QStringLiteral("jpg"), QStringLiteral("gif"), QStringLiteral("png"), QStringLiteral("bmp")};
}

QString ImageFiles::WithSaveExtension(const QString &file, int typeIndex)
{
    if (file.isEmpty() || !QFileInfo(file).suffix().isEmpty())
        return file;
    const QStringList ext = SaveExtensions();
    return file + QLatin1Char('.') + ext.value(typeIndex, ext.first());
}

QImage ImageFiles::Load(const QString &file, QString *error)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    return image;
}

QImage ImageFiles::LoadFitting(const QString &file, const QSize &box, QSize *fullSize)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    if (fullSize)
        *fullSize = size;
    if (size.isValid() && box.isValid() && (size.width() > box.width() || size.height() > box.height())) {
        QSize scaled = size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            scaled.transpose();
        reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    if (fullSize && !size.isValid() && !image.isNull())
        *fullSize = image.size();
    return image;
}

QList<ImageFiles::FittingRead> ImageFiles::LoadFittingAll(QList<FittingRead> requests)
{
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
    const QString ext = QFileInfo(file).suffix().toLower();
    QByteArray bytes;
    if (ext == QLatin1String("gif")) {
        QString why;
        bytes = GifWriter::Encode(image, &why);
        if (bytes.isEmpty())
            return fail(why);
    } else {
        QByteArray format;
        if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
            format = "jpeg";
        else if (ext == QLatin1String("png") || ext == QLatin1String("bmp"))
            format = ext.toLatin1();
        else
            return fail(QStringLiteral("Formato non supportato: %1").arg(ext));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        // JPEG has no alpha: flatten first so transparent parts do not turn black.
        const QImage toWrite = format == "jpeg" && image.hasAlphaChannel()
                                   ? [&] {
                                         QImage flat(image.size(), QImage::Format_RGB32);
                                         flat.fill(Qt::white);
                                         QPainter(&flat).drawImage(0, 0, image);
                                         return flat;
                                     }()
                                   : image;
        if (!writer.write(toWrite))
            return fail(writer.errorString());
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return fail(out.errorString());
    return true;
}
