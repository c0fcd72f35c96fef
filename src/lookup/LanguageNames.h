#pragma once
// Language codes of the sources (ISO 639-1 and 639-2) and the Italian names a
// catalogue's language table holds.
#include <QString>

class LanguageNames
{
public:
    // "it" -> "ita"; a three-letter code is returned in lower case; unknown: empty.
    static QString threeLetterCode(const QString &code);
    // "ita" -> "Italiano"; unknown: empty.
    static QString italianName(const QString &code);
};
