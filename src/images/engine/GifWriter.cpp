/*
 * Encodes a QImage as a single-frame GIF in memory. Qt reduces the image to 8-bit indexed colour,
 * its colour table becomes a 256-entry giflib colour map, and giflib writes each row through a
 * callback that appends to a QByteArray.
 */
#include "images/engine/GifWriter.h"

#include <gif_lib.h>

#include <vector>

namespace {

int appendOutput(GifFileType *gif, const GifByteType *bytes, int length)
{
    // UserData is the QByteArray handed to EGifOpen; returning LENGTH reports every byte as
    // written.
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(bytes), length);
    return length;
}

} // namespace

QByteArray GifWriter::Encode(const QImage &image, QString *error)
{
    auto fail = [&](int code) {
        if (error)
            *error = QString::fromLatin1(GifErrorString(code));
        return QByteArray();
    };
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("Immagine vuota");
        return {};
    }
    // Transparency has no place in a cover: flatten, then let Qt pick the palette.
    QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QImage indexed = rgb.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
    const QList<QRgb> table = indexed.colorTable();

    // Padded with black to 256 entries because the screen is declared with 8 bits of colour: a
    // table of 200 colours leaves entries 200 to 255 black.
    std::vector<GifColorType> colours(256, GifColorType{0, 0, 0});
    for (int i = 0; i < table.size() && i < 256; ++i)
        colours[i] = GifColorType{GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])),
                                  GifByteType(qBlue(table[i]))};
    ColorMapObject *map = GifMakeMapObject(256, colours.data());
    if (!map)
        return fail(E_GIF_ERR_NOT_ENOUGH_MEM);

    QByteArray out;
    int code = 0;
    GifFileType *gif = EGifOpen(&out, appendOutput, &code);
    if (!gif) {
        GifFreeMapObject(map);
        return fail(code);
    }
    const int w = indexed.width();
    const int h = indexed.height();
    // && stops at the first failing call; the image has no local colour map and is not interlaced.
    bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(w);
    for (int y = 0; ok && y < h; ++y) {
        const uchar *src = indexed.constScanLine(y);
        // Copied into a separate buffer because EGifPutLine takes a non-const pointer.
        std::copy(src, src + w, line.begin());
        ok = EGifPutLine(gif, line.data(), w) == GIF_OK;
    }
    // Read before EGifCloseFile, which frees GIF, so the error of a failed write is kept.
    const int failure = gif->Error;
    GifFreeMapObject(map);
    // A close error is reported only when writing succeeded; otherwise the earlier write error is
    // the one reported.
    if (EGifCloseFile(gif, &code) != GIF_OK && ok)
        return fail(code);
    if (!ok)
        return fail(failure);
    return out;
}
