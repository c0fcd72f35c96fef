/*
 * Reads the lookup section of the settings file into a LookupSettings that starts from its
 * defaults.
 */
#include "lookup/LookupSettings.h"

#include "core/IniFile.h"

QStringList LookupSettings::knownSources()
{
    return {QStringLiteral("openlibrary"), QStringLiteral("google"), QStringLiteral("sbn")};
}

LookupSettings LookupSettings::read(const IniFile &ini)
{
    LookupSettings s;
    const QString section = QString::fromLatin1(Section);
    if (ini.hasKey(section, QStringLiteral("Fonti"))) {
        // Once the key exists, its list replaces the default, even when none of its names is
        // known.
        s.sources.clear();
        for (const QString &name : ini.readString(section, QStringLiteral("Fonti")).split(QLatin1Char(','))) {
            const QString key = name.trimmed().toLower();
            // Names are trimmed and lowered, and unknown names and repeats are dropped, so "SBN,
            // sbn, foo" gives only "sbn".
            if (knownSources().contains(key) && !s.sources.contains(key))
                s.sources.append(key);
        }
    }
    const auto text = [&](const char *key, QString &value) {
        // A blank value leaves the default address in place.
        const QString v = ini.readString(section, QString::fromLatin1(key)).trimmed();
        if (!v.isEmpty())
            value = v;
    };
    text("OpenLibraryUrl", s.openLibraryUrl);
    text("GoogleBooksUrl", s.googleBooksUrl);
    text("SbnZ3950", s.sbnZ3950);
    return s;
}
