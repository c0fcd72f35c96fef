/*
 * Turns text typed into a dd/mm/yyyy mask into a clear, a date or a refusal. The text is padded or
 * cut to ten places. Blank month and year places take today's values, and each part must be a
 * plain run of digits before QDate checks that the day exists. The blank test counts both spaces
 * and underscores as empty.
 */
#include "catalogue/data/DateEntry.h"

#include <QStringList>

namespace {

// A place is blank when it holds a space or an underscore. The caller keeps from + count within
// the ten places.
bool blankPlaces(const QString &text, int from, int count)
{
    for (int i = from; i < from + count; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char(' ') && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

bool readPart(const QString &part, int &value)
{
    const QString t = part.trimmed();
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (!c.isDigit())
            return false;
    value = t.toInt();
    return true;
}

} // namespace

DateEntry::Result DateEntry::parse(const QString &typed, const QDate &today)
{
    // Places: dd/mm/yyyy, 0-based day 0-1, month 3-4, year 6-9.
    QString text = typed.leftJustified(10, QLatin1Char(' '), true);
    // Only a fully blank day, month and year clears the date. A blank day alone falls through and
    // is refused later.
    if (blankPlaces(text, 0, 2) && blankPlaces(text, 3, 2) && blankPlaces(text, 6, 4))
        return {Outcome::Clear, {}};
    // For example, "15/  /    " takes today's month and year.
    if (blankPlaces(text, 3, 2))
        text.replace(3, 2, QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0')));
    if (blankPlaces(text, 6, 4))
        text.replace(6, 4, QStringLiteral("%1").arg(today.year(), 4, 10, QLatin1Char('0')));
    if (text[2] != QLatin1Char('/') || text[5] != QLatin1Char('/'))
        return {};
    // readPart rejects signs and empty parts. " 5" is trimmed and read as 5.
    int d = 0, m = 0, y = 0;
    if (!readPart(text.mid(0, 2), d) || !readPart(text.mid(3, 2), m) || !readPart(text.mid(6, 4), y))
        return {};
    const QDate date(y, m, d);
    if (!date.isValid())
        return {};
    return {Outcome::Set, date};
}
