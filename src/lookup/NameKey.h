#pragma once
// How a found name is matched with the catalogue's authors, publishers and
// series: case and accents do not count, and for persons neither does the
// order of the name's parts ("Italo Calvino" is "Calvino, Italo").
#include <QString>

class NameKey
{
public:
    // Accents removed, case folded, blanks collapsed.
    static QString fold(const QString &name);
    // fold()'s words, punctuation dropped, in alphabetical order.
    static QString words(const QString &name);
};
