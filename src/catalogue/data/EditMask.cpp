/*
 * Parses an edit mask into a list of places, one for each character of the edited text. Each place
 * is either a literal to show or a picture character that limits what may be typed there. The
 * constructor splits off the trailing option fields. The other methods index that place list by
 * position to check typed characters, build the empty text, lay a stored value over the mask and
 * strip the literals back out.
 */
#include "catalogue/data/EditMask.h"

namespace {

bool isPictureChar(QChar c)
{
    switch (c.unicode()) {
    case '0': case '9': case '#': case 'L': case 'l': case 'A': case 'a': case 'C': case 'c':
        return true;
    default:
        return false;
    }
}

} // namespace

EditMask::EditMask(const QString &mask)
{
    // The last two ';' fields are the options; the picture itself may hold ';' only escaped.
    QString picture = mask;
    const qsizetype last = mask.lastIndexOf(QLatin1Char(';'));
    if (last >= 0) {
        // With two ';' fields, "99/99/9999;1; " gives the picture "99/99/9999", the save field "1"
        // and the blank ' '. With one ';' there is only the save field, and the blank stays '_'.
        const qsizetype prev = mask.lastIndexOf(QLatin1Char(';'), last - 1);
        if (prev >= 0) {
            picture = mask.left(prev);
            // Any value other than "0" keeps the literals, an empty field included.
            m_saveLiterals = mask.mid(prev + 1, last - prev - 1).trimmed() != QLatin1String("0");
            const QString b = mask.mid(last + 1);
            // An empty blank field keeps the default '_'.
            if (!b.isEmpty())
                m_blank = b[0];
        } else {
            picture = mask.left(last);
            m_saveLiterals = mask.mid(last + 1).trimmed() != QLatin1String("0");
        }
    }
    m_picture = picture;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        // A trailing backslash with nothing after it falls to the last branch and becomes a
        // literal '\' place.
        if (c == QLatin1Char('\\') && i + 1 < picture.size()) {
            m_places.push_back({picture[++i], true});
        } else if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('!')) {
            continue; // case and alignment switches take no place
        } else {
            m_places.push_back({c, !isPictureChar(c)});
        }
    }
}

bool EditMask::isLiteral(int place) const
{
    return place >= 0 && size_t(place) < m_places.size() && m_places[size_t(place)].literal;
}

QChar EditMask::literalAt(int place) const
{
    return isLiteral(place) ? m_places[size_t(place)].ch : QChar();
}

bool EditMask::accepts(int place, QChar c) const
{
    if (place < 0 || size_t(place) >= m_places.size())
        return false;
    const Place &p = m_places[size_t(place)];
    if (p.literal)
        return c == p.ch;
    switch (p.ch.unicode()) {
    case '0': case '9': case '#':
        // '9' and '#' also accept a space, while '0' takes digits only.
        return c.isDigit() || ((p.ch != QLatin1Char('0')) && c == QLatin1Char(' '));
    case 'L': case 'l':
        return c.isLetter();
    case 'A': case 'a':
        return c.isLetterOrNumber();
    // 'C', 'c' and any other picture character accept every character.
    default:
        return true;
    }
}

QString EditMask::blankText() const
{
    QString s;
    for (const Place &p : m_places)
        s += p.literal ? p.ch : m_blank;
    return s;
}

bool EditMask::isBlank(const QString &text) const
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A literal place counts as blank only when it holds its own literal. Places past the
        // mask's end must be the blank char or a space.
        if (isLiteral(int(i)) && text[i] == m_places[size_t(i)].ch)
            continue;
        if (text[i] != m_blank && text[i] != QLatin1Char(' '))
            return false;
    }
    return true;
}

QString EditMask::maskText(const QString &value) const
{
    QString out;
    qsizetype v = 0;
    for (const Place &p : m_places) {
        if (p.literal) {
            out += p.ch;
            // When literals are saved, the value contains them, so a matching literal consumes one
            // value character. "12/05" and "1205" both lay over "99/99" as "12/05".
            if (m_saveLiterals && v < value.size() && value[v] == p.ch)
                ++v;
        } else {
            // Value characters run out into blank places, and extra value characters are dropped.
            out += v < value.size() ? value[v++] : m_blank;
        }
    }
    return out;
}

QString EditMask::valueOf(const QString &text) const
{
    // With saved literals the text is returned as is. Otherwise literal places are removed, and
    // characters past the mask's end are kept.
    if (m_saveLiterals)
        return text;
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!isLiteral(int(i)))
            out += text[i];
    return out;
}
