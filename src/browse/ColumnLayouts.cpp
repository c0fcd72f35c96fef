/*
 * Converts named column layouts of the browse grid to and from the [Colonne] section of the
 * settings file. Store writes Count, then Nome, Titolo and Width keys for each layout inside one
 * batch. Load reads them back as one entry per grid column: first the stored titles, visible and
 * with their widths, then the built-in layout's other titled columns, hidden. Titles are joined by
 * "|" and widths take four hex digits each, so WidthAt finds piece k at offset 4k. Load caps Count
 * by the highest numbered key actually present.
 */
#include "browse/ColumnLayouts.h"

#include "core/IniFile.h"

#include <algorithm>

namespace {

const QString kSection = QStringLiteral("Colonne");
// Far more layouts than anyone names by hand; a damaged Count must not cost minutes and gigabytes.
constexpr int kMaxLayouts = 1000;

// The highest n of a Nome/Titolo/Width key present in the section (0: none).
int highestStored(const IniFile &ini)
{
    int highest = 0;
    // Every key is scanned. "width7" matches case-insensitively and gives 7. A suffix that is not
    // a number, such as "Nomex", fails toInt and is skipped, as is any number above kMaxLayouts.
    for (const QString &key : ini.keys(kSection)) {
        for (const char *prefix : {"Nome", "Titolo", "Width"}) {
            const QLatin1String p(prefix);
            if (!key.startsWith(p, Qt::CaseInsensitive))
                continue;
            bool ok = false;
            const int n = key.mid(p.size()).toInt(&ok);
            if (ok && n > highest && n <= kMaxLayouts)
                highest = n;
        }
    }
    return highest;
}

// Hidden or untitled entries are left out of both the Titolo and the Width text, so piece k of one
// text lines up with piece k of the other.
bool stored(const TListaCampi &e)
{
    return e.Visibile && !e.Titolo.isEmpty();
}

} // namespace

namespace columnlayouts {

QString TitlesText(const AListaCampi &entries)
{
    QStringList titles;
    for (const TListaCampi &e : entries)
        if (stored(e))
            titles << e.Titolo;
    return titles.join(QLatin1Char('|'));
}

QString WidthsText(const AListaCampi &entries)
{
    QString out;
    // Example: widths 120, -1 and 70000 give "0078FFFFFFFE". -1 becomes FFFF, and values above
    // 0xFFFE are clamped so that FFFF keeps its own meaning.
    for (const TListaCampi &e : entries)
        if (stored(e))
            // Four digits per column: wider values would shift every later group.
            out += e.Larghezza < 0 ? QStringLiteral("FFFF")
                                   : QString::asprintf("%04X", unsigned(std::min(e.Larghezza, 0xFFFE)));
    return out;
}

int WidthAt(const QString &widths, int k)
{
    const QString group = widths.mid(4 * k, 4);
    bool ok = false;
    // With "0078FFFF", k=1 reads "FFFF" and gives -1. k=2 reads past the end, gets a short group
    // and also gives -1.
    const int w = group.size() == 4 ? group.toInt(&ok, 16) : -1;
    return ok && w != 0xFFFF ? w : -1;
}

QList<TImposta> Load(const IniFile &ini, const AListaCampi &tutti, int columns)
{
    QList<TImposta> out;
    try {
        // Count never reaches past the layouts the file holds (one unnamed layout at least, as with no section).
        const int count = std::min(ini.readInt(kSection, QStringLiteral("Count"), 1), std::max(highestStored(ini), 1));
        for (int n = 1; n <= count; ++n) {
            TImposta layout;
            layout.Nome = ini.readString(kSection, QStringLiteral("Nome%1").arg(n), QStringLiteral("Colonne"));
            // Every position starts untitled, hidden and with width -1, so positions left unfilled
            // stay blank.
            layout.Colonne.assign(size_t(std::max(columns, 0)), TListaCampi{QString(), QString(), -1, false});
            const QString titles = ini.readString(kSection, QStringLiteral("Titolo%1").arg(n));
            const QString widths = ini.readString(kSection, QStringLiteral("Width%1").arg(n));
            const QStringList pieces = titles.isEmpty() ? QStringList() : titles.split(QLatin1Char('|'));
            size_t k = 0;
            // Stored titles fill positions from 0, visible and with their widths. Titles beyond
            // the column count are dropped.
            for (; k < size_t(pieces.size()) && k < layout.Colonne.size(); ++k)
                layout.Colonne[k] = {QString(), pieces[qsizetype(k)], WidthAt(widths, int(k)), true};
            // Example: 4 columns, stored "A|C" and built-in A, B, C, D give A and C visible, then
            // B and D hidden.
            for (const TListaCampi &t : tutti) {
                if (t.Titolo.isEmpty() || k >= layout.Colonne.size())
                    continue;
                const bool listed = std::any_of(layout.Colonne.begin(), layout.Colonne.end(),
                                                [&](const TListaCampi &e) { return e.Titolo == t.Titolo; });
                if (!listed)
                    layout.Colonne[k++] = {QString(), t.Titolo, -1, false};
            }
            out << layout;
        }
    } catch (const std::exception &) {
        // What was read so far stays.
    }
    return out;
}

bool Store(IniFile &ini, const QList<TImposta> &layouts)
{
    // Keys of higher-numbered layouts left from a longer list are not removed, but the Count
    // written here keeps Load from reading them.
    IniFile::Batch batch(ini);
    ini.writeInt(kSection, QStringLiteral("Count"), int(layouts.size()));
    for (int n = 1; n <= layouts.size(); ++n) {
        const TImposta &l = layouts[n - 1];
        ini.writeString(kSection, QStringLiteral("Nome%1").arg(n), l.Nome);
        ini.writeString(kSection, QStringLiteral("Titolo%1").arg(n), TitlesText(l.Colonne));
        ini.writeString(kSection, QStringLiteral("Width%1").arg(n), WidthsText(l.Colonne));
    }
    return batch.commit();
}

} // namespace columnlayouts
