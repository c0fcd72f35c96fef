#pragma once
// The delimited text file of the import: its records as the program reads
// them, and the splitting of one record into fields.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace importtext {

// Characters of a record that are read; the rest of a longer record is ignored.
inline constexpr int MaxLineLength = 4096;

enum class Encoding { Auto, Utf8, Windows1252 };

// The name of ENCODING as the window and the command line show it.
QString EncodingName(Encoding encoding);
// Encoding named NAME ("utf-8", "windows-1252", "auto", any case); false when unknown.
bool ParseEncoding(const QString &name, Encoding *encoding);

// What the file's bytes are taken to be: UTF-8 unless the bytes that are not
// valid UTF-8 outnumber the valid multi-byte characters, so that one stray
// byte does not turn a UTF-8 file into Windows-1252.
Encoding DetectEncoding(const QByteArray &bytes);

struct Text
{
    // One entry per record: a record ends at CR LF, CR or LF outside a quoted
    // field; a break at the very end starts no further record.
    QStringList records;
    // The file's line (1-based) each record starts on.
    QList<int> firstLines;
    // The encoding the bytes were read in.
    Encoding encoding = Encoding::Utf8;
    // Lines (1-based) holding bytes that are not valid in that encoding.
    QList<int> invalidLines;
};

// The records of BYTES split by SEPARATOR and QUOTE as RFC 4180 reads them: a
// field that starts with QUOTE may hold separators, doubled quotes and line
// breaks. Throws DataError naming the line where a quote is never closed.
Text DecodeRecords(const QByteArray &bytes, QChar separator, Encoding encoding = Encoding::Auto,
                   QChar quote = QLatin1Char('"'));
// The same for the file at PATH. Throws DataError when unreadable.
Text ReadRecords(const QString &path, QChar separator, Encoding encoding = Encoding::Auto,
                 QChar quote = QLatin1Char('"'));

// RECORD without leading and trailing blanks and control characters; the
// SEPARATOR itself is kept, so that an empty first or last field of a
// tab-separated record keeps its place.
QString TrimLine(const QString &record, QChar separator);

// The fields of RECORD: QUOTE-delimited fields may hold separators, line
// breaks and doubled quotes; empty fields inside the record are kept; a
// separator at the very end adds no empty field; an empty record has no fields.
QStringList SplitLine(const QString &record, QChar separator, QChar quote = QLatin1Char('"'));

// A number as the import reads it: the comma is the decimal mark and points
// group thousands ("12.500" is 12500, "1.234,5" is 1234.5); a point that
// cannot group thousands (after a leading zero as in "0.500", or without three
// digits after it as in "12.5") is the decimal mark. False when TEXT is no number.
bool ReadNumber(const QString &text, double *value);
// The rule above in one line, for the window's help.
QString NumberRule();

} // namespace importtext
