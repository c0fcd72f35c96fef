#include "catalogue/data/EngineText.h"

#include <QList>

namespace enginetext {

QString upper(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        const char32_t u = QChar::toUpper(c);
        if (QChar::requiresSurrogates(u)) {
            out.append(QChar(QChar::highSurrogate(u)));
            out.append(QChar(QChar::lowSurrogate(u)));
        } else {
            out.append(QChar(char16_t(u)));
        }
    }
    return out;
}

namespace {

// The code point at P, P moved past it.
inline uint nextChar(const QChar *&p, const QChar *end)
{
    uint c = p->unicode();
    ++p;
    if (QChar::isHighSurrogate(c) && p < end && p->isLowSurrogate()) {
        c = QChar::surrogateToUcs4(char16_t(c), p->unicode());
        ++p;
    }
    return c;
}

} // namespace

int compare(const QString &a, const QString &b)
{
    // By code points (UTF-16 units alone would put U+10000 before U+E000), without copies: a sort calls it often.
    const QChar *x = a.constData(), *xe = x + a.size();
    const QChar *y = b.constData(), *ye = y + b.size();
    while (x < xe || y < ye) {
        const uint cx = x < xe ? nextChar(x, xe) : uint(' ');
        const uint cy = y < ye ? nextChar(y, ye) : uint(' ');
        if (cx != cy)
            return cx < cy ? -1 : 1;
    }
    return 0;
}

bool like(const QString &text, const QString &pattern)
{
    const QList<uint> t = text.toUcs4();
    const QList<uint> p = pattern.toUcs4();
    // Greedy match with one backtrack point: the last "%" seen.
    qsizetype ti = 0, pi = 0, star = -1, mark = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == uint('%')) {
            star = pi++;
            mark = ti;
        } else if (pi < p.size() && (p[pi] == uint('_') || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (star >= 0) {
            pi = star + 1;
            ti = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == uint('%'))
        ++pi;
    return pi == p.size();
}

} // namespace enginetext
