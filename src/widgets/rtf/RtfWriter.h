#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// Writes a QTextDocument as RTF that RtfReader and common word processors read: fonts,
// sizes, bold, italic, underline, strike-out, colours, alignment and indents. The result
// is 7-bit ASCII; other characters are written as \uN with a 1252 fallback.
class RtfWriter
{
public:
    static QString write(const QTextDocument &doc);

    // The bytes to store in a BLOB field.
    static QByteArray toBlob(const QTextDocument &doc);
    // Text (RTF or plain) to BLOB bytes, the inverse of RtfReader::blobToText.
    static QByteArray textToBlob(const QString &text);
};
