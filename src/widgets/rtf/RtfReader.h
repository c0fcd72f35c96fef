#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// Reads the rich text of the catalogue (RTF as written by a desktop rich-text editor or by
// RtfWriter) into a QTextDocument. Anything that is not RTF is shown as plain text, and
// damaged RTF shows whatever could be read: loading never fails.
class RtfReader
{
public:
    static bool isRtf(const QByteArray &data);
    static bool isRtf(const QString &text);

    // Replaces the document's content. Bytes above 0x7F are decoded with the document's
    // code page (1252 unless \ansicpg says otherwise); plain text is UTF-8 or else 1252.
    static void read(const QByteArray &data, QTextDocument &doc);
    // The same for text already decoded: characters above 0x7F are taken as they are.
    static void read(const QString &text, QTextDocument &doc);

    // The text held by a BLOB field: UTF-8 when the bytes are valid UTF-8 (always so for
    // RTF written by RtfWriter), otherwise the 1252 text of older files.
    static QString blobToText(const QByteArray &blob);
};
