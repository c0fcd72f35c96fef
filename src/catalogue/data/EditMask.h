#pragma once
// Edit masks of the form "picture;save literals;blank char", e.g. "99/99/9999;1; ".
// Picture characters: 0 and 9 digits, L and l letters, A and a letters or
// digits, C and c any character, \ makes the next character literal; the
// others are literals shown in the text.
#include <QString>
#include <vector>

class EditMask
{
public:
    EditMask() = default;
    explicit EditMask(const QString &mask);

    bool isEmpty() const { return m_picture.isEmpty(); }
    QString picture() const { return m_picture; }
    bool saveLiterals() const { return m_saveLiterals; }
    QChar blank() const { return m_blank; }
    // Number of character places of the edited text.
    int length() const { return int(m_places.size()); }
    bool isLiteral(int place) const;
    QChar literalAt(int place) const;
    // Whether character C may stand at PLACE.
    bool accepts(int place, QChar c) const;

    // The text of an empty mask, e.g. "  /  /    ".
    QString blankText() const;
    // True when no place of TEXT holds anything but the blank char or a space.
    bool isBlank(const QString &text) const;
    // Lays a stored value over the mask: literals in place, missing places blank.
    QString maskText(const QString &value) const;
    // The value to store for an edited TEXT: literals kept or removed as the mask says.
    QString valueOf(const QString &text) const;

private:
    struct Place
    {
        QChar ch;
        bool literal = false;
    };
    QString m_picture;
    bool m_saveLiterals = true;
    QChar m_blank = QLatin1Char('_');
    std::vector<Place> m_places;
};
