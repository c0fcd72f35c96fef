/*
 * Implements the two text helpers declared in the header. The first steps over one quoted string
 * or comment starting at a position; the second tells integer-typed QVariants from others.
 */
#include "catalogue/fb/FbSqlText.h"

namespace fb {

qsizetype skipQuotedOrComment(const QString &sql, qsizetype pos)
{
    const qsizetype n = sql.size();
    if (pos >= n)
        return pos;
    const QChar c = sql[pos];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        qsizetype j = pos + 1;
        while (j < n) {
            if (sql[j] == c) {
                // A doubled quote is an escaped quote inside the string, not its end. For 'it''s'
                // starting at 0, j jumps from 3 to 5 and the call returns 7, just past the closing
                // quote.
                if (j + 1 < n && sql[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    if (c == QLatin1Char('-') && pos + 1 < n && sql[pos + 1] == QLatin1Char('-')) {
        const qsizetype j = sql.indexOf(QLatin1Char('\n'), pos);
        // Returns the position of the line break itself, not after it, so a caller copies the
        // newline as ordinary text.
        return j < 0 ? n : j;
    }
    if (c == QLatin1Char('/') && pos + 1 < n && sql[pos + 1] == QLatin1Char('*')) {
        const qsizetype j = sql.indexOf(QStringLiteral("*/"), pos + 2);
        return j < 0 ? n : j + 2;
    }
    return pos;
}

// Bool is left out here; callers that also want it test for QMetaType::Bool themselves.
bool isIntegralValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

} // namespace fb
