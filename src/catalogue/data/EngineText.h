#pragma once
// Text comparisons as the catalogue engine makes them on UTF-8 columns of
// the default collation, for values the program holds itself: characters
// (code points) compared by number, the shorter text padded with blanks;
// UPPER maps each character on its own; LIKE with "%" and "_" and no escape.
#include <QString>

namespace enginetext {

// UPPER(TEXT): every character mapped to its upper case alone ("ß" stays).
QString upper(const QString &text);
// Negative, zero or positive as A sorts before, equal to or after B.
int compare(const QString &a, const QString &b);
// TEXT LIKE PATTERN.
bool like(const QString &text, const QString &pattern);

} // namespace enginetext
