#pragma once

#include <QByteArray>
#include <QString>

// Windows code pages as they appear in RTF: \ansicpgN and the \fcharsetN of a font.
class RtfCodePage
{
public:
    static constexpr int Default = 1252;

    // Code page for a font's \fcharset; 0 when the font follows the document's \ansicpg.
    static int forCharset(int charset);

    // Decodes 8-bit text; unknown code pages fall back to 1252 so text stays readable.
    static QString decode(const QByteArray &bytes, int codePage);

    // The 1252 byte for a character, or -1 when 1252 has none.
    static int toCp1252(char16_t c);
};
