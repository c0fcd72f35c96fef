/*
 * Downloads a cover picture and stores it in the covers folder under a name made from the ISBN,
 * leaving an error text when it gives up. download checks the address and the folder, fetches with
 * a size cap, checks that the bytes decode as a picture, picks the format to keep and writes to
 * the first unused name from freeName.
 */
#include "lookup/CoverStore.h"

#include "lookup/BookText.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

CoverStore::CoverStore(const QString &coversFolder) : m_folder(coversFolder) {}

QString CoverStore::freeName(const QString &folder, const QString &isbn13, const QString &extension)
{
    // Only ASCII digits go into the name, so the ISBN text cannot bring separators or other
    // characters into the path.
    QString digits;
    for (const QChar c : isbn13)
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
    const QDir dir(folder);
    // The first try has no suffix, then -2, -3 and so on: isbnDIGITS.jpg, then isbnDIGITS-2.jpg.
    for (int n = 1;; ++n) {
        const QString name =
            QStringLiteral("isbn%1%2.%3").arg(digits, n == 1 ? QString() : QStringLiteral("-%1").arg(n), extension);
        if (!QFileInfo::exists(dir.filePath(name)))
            return dir.filePath(name);
    }
}

QString CoverStore::download(const QString &url, const QString &isbn13)
{
    m_error.clear();
    if (!BookText::isWebAddress(url)) {
        m_error = QStringLiteral("Copertina non scaricata: indirizzo non valido.");
        return {};
    }
    if (m_folder.isEmpty() || !QDir(m_folder).exists()) {
        m_error = QStringLiteral("Copertina non salvata: la cartella delle copertine \"%1\" non esiste.").arg(m_folder);
        return {};
    }
    HttpFetcher::Limits limits;
    limits.maxBytes = MaxCoverBytes;
    const HttpAnswer http = HttpFetcher(limits).get(QUrl(url));
    if (!http.ok) {
        m_error = QStringLiteral("Copertina non scaricata: %1.").arg(http.error);
        return {};
    }
    QBuffer buffer;
    buffer.setData(http.body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is taken from the downloaded bytes, not from the address.
    const QByteArray format = reader.format().toLower();
    const QImage picture = reader.read();
    // A picture with fewer than 2 pixels on either side is treated as no picture.
    if (picture.isNull() || picture.width() < 2 || picture.height() < 2) {
        m_error = QStringLiteral("Copertina non salvata: il file scaricato non è un'immagine.");
        return {};
    }
    // Kept as sent when it is a format the program reads everywhere, else made a JPEG.
    QByteArray bytes = http.body;
    QString extension = QStringLiteral("jpg");
    if (format == "png" || format == "gif") {
        extension = QString::fromLatin1(format);
    } else if (format != "jpeg" && format != "jpg") {
        bytes.clear();
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        picture.save(&out, "JPEG", 90);
    }
    const QString path = freeName(m_folder, isbn13, extension);
    // QSaveFile writes to a temporary file and moves it into place only on commit, so a failed
    // write leaves no partial cover.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_error = QStringLiteral("Copertina non salvata in \"%1\": %2.").arg(path, file.errorString());
        return {};
    }
    return path;
}
