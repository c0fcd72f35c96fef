/*
 * Tidies the text the sources send and pulls a year, a number or a web address out of it.
 */
#include "lookup/BookText.h"

#include <QRegularExpression>
#include <QUrl>

QString BookText::clean(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const auto cat = c.category();
        if (cat == QChar::Other_Control || cat == QChar::Other_Format)
            continue;
        // Any whitespace character, tabs and line breaks among them, becomes a plain space before
        // simplified() collapses the runs.
        out += c.isSpace() ? QChar(QLatin1Char(' ')) : c;
    }
    return out.simplified();
}

QString BookText::year(const QString &text)
{
    // The lookarounds refuse longer digit runs, so "12345" gives no year while "c1993" gives 1993.
    static const QRegularExpression four(QStringLiteral("(?<!\\d)(\\d{4})(?!\\d)"));
    const auto m = four.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

int BookText::firstNumber(const QString &text)
{
    // At most six digits are read: "1234567 p." gives 123456.
    static const QRegularExpression number(QStringLiteral("\\d{1,6}"));
    const auto m = number.match(text);
    return m.hasMatch() ? m.captured(0).toInt() : 0;
}

bool BookText::isWebAddress(const QString &text)
{
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
