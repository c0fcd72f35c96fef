#pragma once
// The delimited text file of the import: its lines as the program reads
// them, and the splitting of one line into fields.
#include <QString>
#include <QStringList>

namespace importtext {

// Characters of a line that are read; the rest of a longer line is ignored.
inline constexpr int MaxLineLength = 4096;

// The lines of the file at PATH: UTF-8 (with or without BOM), or Windows-1252
// when the bytes are not valid UTF-8; CR LF, CR or LF end a line, and a break
// at the very end starts no further line. Throws DataError when unreadable.
QStringList ReadLines(const QString &path);
// The same for bytes already read.
QStringList DecodeLines(const QByteArray &bytes);

// LINE without leading and trailing blanks and control characters; the
// SEPARATOR itself is kept, so that an empty first or last field of a
// tab-separated line keeps its place.
QString TrimLine(const QString &line, QChar separator);

// The fields of LINE: QUOTE-delimited fields may hold separators and doubled
// quotes; empty fields inside the line are kept; a separator at the very end
// adds no empty field; an empty line has no fields.
QStringList SplitLine(const QString &line, QChar separator, QChar quote = QLatin1Char('"'));

} // namespace importtext
