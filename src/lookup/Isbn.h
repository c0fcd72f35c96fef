#pragma once
// ISBN-10, ISBN-13 and the book EAN-13 (978/979) as a user types or a
// scanner reads them, checked before anything goes out to a book source.
#include <QString>

class Isbn
{
public:
    // Reads TEXT (hyphens and blanks allowed). Invalid when the digits or the
    // check digit are wrong; error() then says why, in Italian.
    static Isbn parse(const QString &text);

    bool valid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // The 13-digit form (an ISBN-10 gets 978 in front and a new check digit).
    QString isbn13() const { return m_isbn13; }
    // The 10-digit form; empty for 979 numbers, which have none.
    QString isbn10() const;
    // The digits as the user gave them (hyphens and blanks removed).
    QString digits() const { return m_digits; }

    // Whether TEXT is a valid ISBN in any accepted form.
    static bool isValid(const QString &text) { return parse(text).valid(); }

private:
    QString m_digits;
    QString m_isbn13;
    QString m_error;
};
