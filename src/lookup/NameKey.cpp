/*
 * Builds match keys for names. fold decomposes the text, drops combining marks and folds case.
 * words splits that result wherever a character is not a letter or digit and sorts the pieces.
 */
#include "lookup/NameKey.h"

#include <QStringList>

QString NameKey::fold(const QString &name)
{
    // Compatibility decomposition splits "è" into "e" plus a non-spacing mark, and the loop then
    // drops the mark.
    const QString d = name.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(d.size());
    for (const QChar c : d) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        out += c.toCaseFolded();
    }
    return out.simplified();
}

QString NameKey::words(const QString &name)
{
    const QString f = fold(name);
    QStringList parts;
    QString word;
    for (const QChar c : f) {
        if (c.isLetterOrNumber()) {
            word += c;
        } else if (!word.isEmpty()) {
            parts.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        parts.append(word);
    // Sorting makes "Calvino, Italo" and "Italo Calvino" both give "calvino italo".
    parts.sort();
    return parts.join(QLatin1Char(' '));
}
