/*
 * Maps source language codes to the catalogue's forms with a fixed table searched in order. find
 * accepts a two-letter code, a three-letter code or its bibliographic variant, in any case and
 * with surrounding blanks.
 */
#include "lookup/LanguageNames.h"

namespace {

struct Language
{
    const char *two;
    const char *three;
    // An empty string means there is no variant; find tests its first character before comparing.
    const char *alt; // the bibliographic variant of the code, when there is one
    const char *name;
};

constexpr Language languages[] = {
    {"it", "ita", "", "Italiano"},   {"en", "eng", "", "Inglese"},     {"fr", "fra", "fre", "Francese"},
    {"de", "deu", "ger", "Tedesco"}, {"es", "spa", "", "Spagnolo"},    {"la", "lat", "", "Latino"},
    {"pt", "por", "", "Portoghese"}, {"nl", "nld", "dut", "Olandese"}, {"el", "ell", "gre", "Greco"},
    {"ru", "rus", "", "Russo"},      {"ja", "jpn", "", "Giapponese"},  {"zh", "zho", "chi", "Cinese"},
    {"ar", "ara", "", "Arabo"},      {"sv", "swe", "", "Svedese"},     {"da", "dan", "", "Danese"},
    {"no", "nor", "", "Norvegese"},  {"fi", "fin", "", "Finlandese"},  {"pl", "pol", "", "Polacco"},
    {"cs", "ces", "cze", "Ceco"},    {"hu", "hun", "", "Ungherese"},   {"ro", "ron", "rum", "Rumeno"},
    {"ca", "cat", "", "Catalano"},   {"tr", "tur", "", "Turco"},       {"he", "heb", "", "Ebraico"},
};

const Language *find(const QString &code)
{
    const QByteArray c = code.trimmed().toLower().toLatin1();
    if (c.isEmpty())
        return nullptr;
    for (const Language &l : languages)
        if (c == l.two || c == l.three || (l.alt[0] && c == l.alt))
            return &l;
    return nullptr;
}

} // namespace

QString LanguageNames::threeLetterCode(const QString &code)
{
    if (const Language *l = find(code))
        return QString::fromLatin1(l->three);
    const QString c = code.trimmed().toLower();
    // A code outside the table passes through only when it has three letters, so "KOR " gives
    // "kor" while "ko" gives empty.
    return c.size() == 3 ? c : QString();
}

QString LanguageNames::italianName(const QString &code)
{
    const Language *l = find(code);
    return l ? QString::fromLatin1(l->name) : QString();
}
