/*
 * Parses ISBN text by dropping hyphens and blanks and keeping ASCII digits and X. It then checks
 * the length, the place of the X, the prefix and the check digit, keeping either the 13-digit form
 * or one Italian error line. An ISBN-10 becomes a 978 ISBN-13 with a new check digit, and isbn10()
 * reverses this for 978 numbers.
 */
#include "lookup/Isbn.h"

namespace {

QChar isbn10Check(const QString &nine)
{
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += (10 - i) * nine.at(i).digitValue();
    // The nine digits are weighted 10 down to 2, and the check makes the total a multiple of 11,
    // with 10 written as X. For 030640615 the sum is 130, 130 % 11 is 9, so the check is 2.
    const int check = (11 - sum % 11) % 11;
    return check == 10 ? QLatin1Char('X') : QChar(QLatin1Char('0').unicode() + check);
}

QChar ean13Check(const QString &twelve)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (i % 2 ? 3 : 1) * twelve.at(i).digitValue();
    // Weights alternate 1 and 3 from the left, and the check brings the total to a multiple of 10.
    // For 978030640615 the sum is 93, so the check is 7.
    return QChar(QLatin1Char('0').unicode() + (10 - sum % 10) % 10);
}

} // namespace

Isbn Isbn::parse(const QString &text)
{
    Isbn r;
    QString d;
    for (const QChar c : text) {
        if (c == QLatin1Char('-') || c.isSpace())
            continue;
        // isDigit also accepts digits of other scripts; the < 128 test keeps only ASCII 0 to 9.
        if (c.isDigit() && c.unicode() < 128) {
            d += c;
        } else if ((c == QLatin1Char('x') || c == QLatin1Char('X'))) {
            d += QLatin1Char('X');
        } else {
            r.m_error = QStringLiteral("L'ISBN \"%1\" contiene caratteri non ammessi: sono ammesse solo cifre, "
                                       "trattini e spazi.")
                            .arg(text.trimmed());
            return r;
        }
    }
    r.m_digits = d;
    const qsizetype x = d.indexOf(QLatin1Char('X'));
    if (d.isEmpty()) {
        r.m_error = QStringLiteral("Inserire un ISBN.");
    } else if (x >= 0 && !(d.size() == 10 && x == 9)) {
        r.m_error = QStringLiteral("L'ISBN \"%1\" non è valido: la X può essere solo l'ultima cifra di un ISBN a 10 "
                                   "cifre.")
                        .arg(d);
    } else if (d.size() == 10) {
        if (isbn10Check(d.left(9)) != d.at(9)) {
            r.m_error = QStringLiteral("L'ISBN %1 non è valido: la cifra di controllo dovrebbe essere %2.")
                            .arg(d, isbn10Check(d.left(9)));
        } else {
            const QString twelve = QStringLiteral("978") + d.left(9);
            r.m_isbn13 = twelve + ean13Check(twelve);
        }
    } else if (d.size() == 13) {
        // Thirteen digits without 978 or 979 in front form an EAN, but not a book number.
        if (!d.startsWith(QLatin1String("978")) && !d.startsWith(QLatin1String("979")))
            r.m_error =
                QStringLiteral("Il codice %1 non è un ISBN: un codice a 13 cifre deve iniziare con 978 o 979.").arg(d);
        else if (ean13Check(d.left(12)) != d.at(12))
            r.m_error = QStringLiteral("L'ISBN %1 non è valido: la cifra di controllo dovrebbe essere %2.")
                            .arg(d, ean13Check(d.left(12)));
        else
            r.m_isbn13 = d;
    } else {
        r.m_error =
            QStringLiteral("L'ISBN \"%1\" non è valido: deve avere 10 o 13 cifre (ne ha %2).").arg(d).arg(d.size());
    }
    return r;
}

QString Isbn::isbn10() const
{
    if (!m_isbn13.startsWith(QLatin1String("978")))
        return {};
    const QString nine = m_isbn13.mid(3, 9);
    return nine + isbn10Check(nine);
}
