/*
 * Translates only texts in the QAbstractFileIconProvider context, using a fixed table. Any other
 * context or text, or a null argument, gives an empty string, so Qt falls through to the other
 * installed translators. The disambiguation and plural count are ignored.
 */
#include "app/QtItalianGaps.h"

#include <cstring>

QString QtItalianGaps::translate(const char *context, const char *sourceText, const char *disambiguation, int n) const
{
    (void)disambiguation;
    (void)n;
    if (!context || !sourceText || std::strcmp(context, "QAbstractFileIconProvider") != 0)
        return {};
    static const struct
    {
        const char *source, *italian;
    } texts[] = {
        {"Folder", "Cartella"}, {"File Folder", "Cartella"},  {"Drive", "Unità"}, {"File", "File"},
        {"%1 File", "File %1"}, {"Shortcut", "Collegamento"}, {"Alias", "Alias"}, {"Unknown", "Sconosciuto"},
    };
    for (const auto &t : texts)
        if (std::strcmp(sourceText, t.source) == 0)
            return QString::fromUtf8(t.italian);
    return {};
}
