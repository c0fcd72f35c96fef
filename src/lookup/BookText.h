#pragma once
// Clean-up of the texts the sources send, before they are shown or stored.
#include <QString>

class BookText
{
public:
    // Control characters (the catalogues' non-sorting marks among them)
    // removed, blanks collapsed, trimmed.
    static QString clean(const QString &text);
    // The first four-digit year in TEXT ("c1993", "[1993]", "1993-05-01",
    // "May 1993"); empty when there is none.
    static QString year(const QString &text);
    // The first number in TEXT ("250 p." -> 250); 0 when there is none.
    static int firstNumber(const QString &text);
    // An http or https address.
    static bool isWebAddress(const QString &text);
};
