#pragma once
// "Cerca ID" with a scanned or typed ISBN: the items whose ISBN is that book's,
// however the ISBN was written into them (10 or 13 digits, hyphens, blanks).
#include <QList>
#include <QString>

class TArc;

class IsbnSearch
{
public:
    // IDs in ascending order; empty when TEXT is not a valid ISBN.
    static QList<int> items(TArc &arc, const QString &text);
};
