#pragma once
// GIF encoding through giflib (Qt reads GIF but does not write it).
#include <QByteArray>
#include <QImage>
#include <QString>

namespace GifWriter {

// IMAGE as a GIF file in memory (colours reduced to a 256-entry palette);
// empty with ERROR set when encoding fails.
QByteArray Encode(const QImage &image, QString *error = nullptr);

} // namespace GifWriter
