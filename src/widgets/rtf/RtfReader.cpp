/*
 * Converts RTF into a QTextDocument with a single-pass Parser that walks the source one character
 * at a time, keeps one State per open brace group on a stack, and routes every character to the
 * group's destination: body text, font table, colour table or a field instruction. Body text
 * collects in m_text and is written by flush() with the format of the current state whenever a
 * group opens or closes or a control word is met. Raw 8-bit bytes collect in m_bytes and are
 * decoded with the code page of the current font's charset, or of \ansicpg, before they join the
 * text. Paragraph breaks are deferred through m_pendingPar so a trailing \par leaves no empty
 * block. RtfReader::read chooses between plain text and the parser by a leading "{\rtf" and loads
 * with no undo step.
 */
#include "widgets/rtf/RtfReader.h"

#include "widgets/rtf/RtfCodePage.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Groups nested deeper than this are garbage in practice; their content is dropped
// instead of growing the state stack without bound.
constexpr int kMaxDepth = 256;
// Only the first 32 letters of a control word are compared; the rest are still consumed.
constexpr qsizetype kMaxWordLength = 32;
// Document units are pixels at 96 dpi; RTF measures in twips (1/1440 inch).
constexpr double kTwipsPerPixel = 15.0;
constexpr int kMaxTwips = 31680; // 22 inches, the RTF page limit
constexpr int kMaxHalfPoints = 3276;

// Where a group's characters go; Skip discards them along with the control words that set text
// formatting.
enum class Dest { Text, FontTable, ColorTable, FieldInst, Skip };

// Copied on each push, so a group starts with its parent's formatting and pop restores the
// parent's.
struct State
{
    Dest dest = Dest::Text;
    int font = -1;      // -1: the document's default font
    int halfPoints = 0; // 0: the document's default size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int vAlign = 0; // 1 superscript, 2 subscript
    // Indexes into m_colors; -1 leaves the colour unset.
    int fg = -1;
    int bg = -1;
    int ucSkip = 1;
    int align = 0; // 0 unset, 1 left, 2 centre, 3 right, 4 justify
    // Margins and indents in twips, converted to pixels in blockFormat.
    int left = 0;
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
    // What the group held before "\*" made it optional: a known optional destination
    // ("\*\fldinst") is read only where its text would have been.
    Dest beforeStar = Dest::Skip;
    QString href; // the link address of a field's visible text
};

struct FontEntry
{
    QString name;
    int charset = 0;
};

bool isLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Destinations whose whole group is dropped, content and formatting alike.
bool isSkippedDestination(QStringView word)
{
    static const QSet<QString> words = {
        QStringLiteral("stylesheet"),
        QStringLiteral("info"),
        QStringLiteral("pict"),
        QStringLiteral("object"),
        QStringLiteral("objdata"),
        QStringLiteral("header"),
        QStringLiteral("headerl"),
        QStringLiteral("headerr"),
        QStringLiteral("headerf"),
        QStringLiteral("footer"),
        QStringLiteral("footerl"),
        QStringLiteral("footerr"),
        QStringLiteral("footerf"),
        QStringLiteral("footnote"),
        QStringLiteral("listtable"),
        QStringLiteral("listoverridetable"),
        QStringLiteral("revtbl"),
        QStringLiteral("rsidtbl"),
        QStringLiteral("filetbl"),
        QStringLiteral("xmlnstbl"),
        QStringLiteral("pn"),
        QStringLiteral("themedata"),
        QStringLiteral("colorschememapping"),
        QStringLiteral("datastore"),
        QStringLiteral("latentstyles"),
        QStringLiteral("generator"),
        QStringLiteral("bkmkstart"),
        QStringLiteral("bkmkend"),
        QStringLiteral("nonshppict"),
        QStringLiteral("shp"),
        QStringLiteral("shpinst"),
        QStringLiteral("annotation"),
        QStringLiteral("atnid"),
        QStringLiteral("atnauthor"),
        QStringLiteral("private"),
        QStringLiteral("xe"),
        QStringLiteral("tc"),
        QStringLiteral("txe"),
        QStringLiteral("userprops"),
        // Plain fallback for readers without nested tables; \nestcell is read instead.
        QStringLiteral("nonesttables"),
    };
    return words.contains(word.toString());
}

// Returns 0 for a word that is no symbol. \line becomes a line separator inside the paragraph, and
// cells become tabs so a table row reads as one tab-separated line.
char16_t symbolFor(QStringView word)
{
    static const QHash<QString, char16_t> symbols = {
        {QStringLiteral("emdash"), 0x2014},    {QStringLiteral("endash"), 0x2013},
        {QStringLiteral("emspace"), 0x2003},   {QStringLiteral("enspace"), 0x2002},
        {QStringLiteral("qmspace"), 0x2005},   {QStringLiteral("bullet"), 0x2022},
        {QStringLiteral("lquote"), 0x2018},    {QStringLiteral("rquote"), 0x2019},
        {QStringLiteral("ldblquote"), 0x201C}, {QStringLiteral("rdblquote"), 0x201D},
        {QStringLiteral("zwj"), 0x200D},       {QStringLiteral("zwnj"), 0x200C},
        {QStringLiteral("ltrmark"), 0x200E},   {QStringLiteral("rtlmark"), 0x200F},
        {QStringLiteral("line"), 0x2028},      {QStringLiteral("tab"), u'\t'},
        {QStringLiteral("cell"), u'\t'},      {QStringLiteral("nestcell"), u'\t'},
    };
    return symbols.value(word.toString(), 0);
}

class Parser
{
public:
    Parser(QStringView src, bool rawBytes, QTextDocument &doc) : m_src(src), m_rawBytes(rawBytes), m_cursor(&doc)
    {
        // The base state keeps cur() valid before the document group opens; that group pushes the
        // second.
        m_stack.emplace_back();
    }

    void run()
    {
        // One edit block: otherwise every run re-lays out its paragraph, quadratic in the runs.
        m_cursor.beginEditBlock();
        const qsizetype n = m_src.size();
        while (!m_finished && m_pos < n) {
            const QChar c = m_src[m_pos++];
            switch (c.unicode()) {
            case '{':
                flush();
                m_skip = 0;
                push();
                break;
            case '}':
                flush();
                m_skip = 0;
                pop();
                break;
            case '\\':
                control();
                break;
            // Bare line breaks in the source are formatting only; a break after a backslash is a
            // paragraph.
            case '\r':
            case '\n':
                break;
            default:
                if (hidden() || consumeSkip() || (c.unicode() < 0x20 && c != u'\t'))
                    break;
                // In byte mode a character from 0x80 up is an undecoded byte that needs the code
                // page.
                if (m_rawBytes && c.unicode() >= 0x80)
                    putByte(static_cast<char>(c.unicode()));
                else
                    putChar(c);
            }
        }
        flush();
        // A final \par closes the last paragraph; it does not open an empty one.
        if (!m_pendingPar)
            m_cursor.setBlockFormat(blockFormat());
        m_cursor.endEditBlock();
    }

private:
    State &cur() { return m_stack.back(); }
    bool hidden() const { return m_overflow > 0; }

    bool consumeSkip()
    {
        if (m_skip <= 0)
            return false;
        --m_skip;
        return true;
    }

    void push()
    {
        // Past the depth limit only a counter grows; everything up to the matching brace is
        // hidden.
        if (m_overflow > 0 || m_stack.size() >= static_cast<size_t>(kMaxDepth)) {
            ++m_overflow;
            return;
        }
        m_stack.push_back(m_stack.back());
        // A \* applies only to the group it appears in, not to groups nested within it.
        m_stack.back().beforeStar = Dest::Skip;
    }

    void pop()
    {
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        // Commits the last font even when its name had no closing ';'.
        if (cur().dest == Dest::FontTable)
            commitFont();
        // The document group has closed: whatever follows it is not part of the text.
        if (m_stack.size() <= 2) {
            m_finished = true;
            return;
        }
        // True only when the outermost instruction group closes. In "{\field{\*\fldinst HYPERLINK
        // "a b"}{\fldrslt text}}" the field group gets href "a b", and the \fldrslt group copies
        // it on push, so "text" becomes the anchor.
        const bool instructionEnds =
            cur().dest == Dest::FieldInst && m_stack[m_stack.size() - 2].dest != Dest::FieldInst;
        m_stack.pop_back();
        // The instruction's address belongs to the field, so its result group inherits it.
        if (instructionEnds)
            cur().href = hyperlinkTarget(m_fieldInst);
    }

    // The address of a HYPERLINK field instruction; empty for any other field.
    static QString hyperlinkTarget(const QString &instruction)
    {
        // " HYPERLINK page.htm \o tip" gives "page.htm"; a quoted address runs to the next quote,
        // or to the end when there is none. 9 is the length of "HYPERLINK".
        QStringView v = QStringView(instruction).trimmed();
        if (!v.startsWith(u"HYPERLINK", Qt::CaseInsensitive))
            return {};
        v = v.sliced(9).trimmed();
        QString address;
        if (v.startsWith(u'"')) {
            const qsizetype end = v.indexOf(u'"', 1);
            address = (end < 0 ? v.sliced(1) : v.sliced(1, end - 1)).toString();
        } else {
            const qsizetype end = v.indexOf(u' ');
            address = (end < 0 ? v : v.first(end)).toString();
        }
        // Field instructions double their backslashes ("C:\\\\dir").
        return address.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    }

    // Reads one control after a backslash: a word of letters with an optional signed number and
    // one optional space as delimiter, or a single control symbol.
    void control()
    {
        const qsizetype n = m_src.size();
        if (m_pos >= n)
            return;
        const QChar c = m_src[m_pos];
        if (isLetter(c)) {
            const qsizetype start = m_pos;
            while (m_pos < n && isLetter(m_src[m_pos]))
                ++m_pos;
            const QStringView word = m_src.mid(start, std::min(m_pos - start, kMaxWordLength));
            bool negative = false;
            bool hasParam = false;
            qint64 value = 0;
            if (m_pos + 1 < n && m_src[m_pos] == u'-' && isDigit(m_src[m_pos + 1])) {
                negative = true;
                ++m_pos;
            }
            while (m_pos < n && isDigit(m_src[m_pos])) {
                hasParam = true;
                // Once past INT_MAX the value stops growing but the digits are still consumed; the
                // clamp below then yields INT_MAX or INT_MIN.
                if (value <= INT_MAX)
                    value = value * 10 + (m_src[m_pos].unicode() - '0');
                ++m_pos;
            }
            if (m_pos < n && m_src[m_pos] == u' ')
                ++m_pos;
            const int param = static_cast<int>(std::clamp<qint64>(negative ? -value : value, INT_MIN, INT_MAX));
            // \bin is checked before hidden groups and skips, so its bytes are never read as
            // syntax.
            if (word == u"bin") {
                // Binary data may hold braces and backslashes: step over it in any group.
                if (hasParam && param > 0)
                    m_pos += std::min<qsizetype>(param, n - m_pos);
                return;
            }
            if (hidden() || consumeSkip())
                return;
            controlWord(word, hasParam, param);
            return;
        }

        ++m_pos;
        if (hidden())
            return;
        if (c == u'\'') {
            // A broken escape drops its hex digits but not the text after them.
            const int high = m_pos < n ? hexValue(m_src[m_pos]) : -1;
            if (high < 0)
                return;
            ++m_pos;
            const int low = m_pos < n ? hexValue(m_src[m_pos]) : -1;
            if (low < 0)
                return;
            ++m_pos;
            if (!consumeSkip())
                putByte(static_cast<char>(high * 16 + low));
            return;
        }
        if (consumeSkip())
            return;
        switch (c.unicode()) {
        case '\\':
        case '{':
        case '}':
            putChar(c);
            break;
        case '~':
            putChar(QChar(0x00A0));
            break;
        case '-':
            putChar(QChar(0x00AD));
            break;
        case '_':
            putChar(QChar(0x2011));
            break;
        case '\t':
            putChar(u'\t');
            break;
        case '*':
            flush();
            // Remembers the outer destination so a known optional word like \fldinst can still be
            // read where text was going.
            cur().beforeStar = cur().dest;
            cur().dest = Dest::Skip;
            break;
        case '\r':
        case '\n':
            // A backslash before a line break acts as \par in body text.
            if (cur().dest == Dest::Text)
                paragraph();
            break;
        default:
            break;
        }
    }

    void controlWord(QStringView w, bool hasParam, int p)
    {
        State &s = cur();
        if (w == u"u") {
            if (hasParam)
                unicodeChar(p);
            m_skip = s.ucSkip;
            return;
        }
        if (w == u"uc") {
            // Without a parameter the skip goes back to 1; values are kept within 0 to 64.
            s.ucSkip = hasParam ? std::clamp(p, 0, 64) : 1;
            return;
        }
        // Accepted in body text, or in a \* group opened from body text, so a field inside a
        // skipped group stays skipped.
        if (w == u"fldinst" && (s.dest == Dest::Text || (s.dest == Dest::Skip && s.beforeStar == Dest::Text))) {
            flush();
            s.dest = Dest::FieldInst;
            m_fieldInst.clear();
            return;
        }
        // A nested row's properties close that row: its cells end their line.
        if (w == u"nesttableprops" && s.dest == Dest::Skip && s.beforeStar == Dest::Text)
            paragraph();
        // Every other word inside a skipped group is ignored.
        if (s.dest == Dest::Skip)
            return;
        flush();
        if (w == u"fonttbl") {
            s.dest = Dest::FontTable;
            return;
        }
        if (w == u"colortbl") {
            s.dest = Dest::ColorTable;
            return;
        }
        if (isSkippedDestination(w)) {
            s.dest = Dest::Skip;
            return;
        }
        // \fN starts a new entry, committing the previous name; \fcharset belongs to the entry
        // being defined.
        if (s.dest == Dest::FontTable) {
            if (w == u"f") {
                commitFont();
                m_fontEntry = p;
            } else if (w == u"fcharset" && m_fontEntry >= 0) {
                m_fonts[m_fontEntry].charset = p;
            }
            return;
        }
        if (s.dest == Dest::FieldInst)
            return;
        if (s.dest == Dest::ColorTable) {
            // Components are kept within 0 to 255; -1 in m_red and the rest means not given.
            const int v = std::clamp(p, 0, 255);
            if (w == u"red")
                m_red = v;
            else if (w == u"green")
                m_green = v;
            else if (w == u"blue")
                m_blue = v;
            return;
        }
        textWord(s, w, hasParam, p);
    }

    void textWord(State &s, QStringView w, bool hasParam, int p)
    {
        // \b and \b1 switch on, \b0 switches off.
        const bool on = !hasParam || p != 0;
        if (const char16_t symbol = symbolFor(w)) {
            putChar(QChar(symbol));
        } else if (w == u"par" || w == u"sect" || w == u"page" || w == u"row" || w == u"nestrow") {
            paragraph();
        } else if (w == u"ansicpg") {
            if (p > 0)
                m_docCodePage = p;
        } else if (w == u"deff") {
            m_defaultFont = p;
        } else if (w == u"plain") {
            const State reset;
            s.font = reset.font;
            s.halfPoints = reset.halfPoints;
            s.bold = s.italic = s.underline = s.strike = false;
            s.vAlign = 0;
            s.fg = s.bg = -1;
        } else if (w == u"pard") {
            s.align = 0;
            s.left = s.right = s.first = s.before = s.after = 0;
        } else if (w == u"f") {
            s.font = p;
        } else if (w == u"fs") {
            // \fs without a number means 24 half-points, 12 points; zero or negative numbers are
            // ignored.
            if (!hasParam)
                s.halfPoints = 24;
            else if (p > 0)
                s.halfPoints = std::min(p, kMaxHalfPoints);
        } else if (w == u"b") {
            s.bold = on;
        } else if (w == u"i") {
            s.italic = on;
        } else if (w == u"strike") {
            s.strike = on;
        } else if (w == u"ulnone") {
            s.underline = false;
        } else if (w.startsWith(u"ul") && w != u"ulc") {
            s.underline = on;
        } else if (w == u"super") {
            s.vAlign = 1;
        } else if (w == u"sub") {
            s.vAlign = 2;
        } else if (w == u"nosupersub") {
            s.vAlign = 0;
        } else if (w == u"cf") {
            s.fg = p;
        } else if (w == u"cb" || w == u"highlight") {
            s.bg = p;
        } else if (w == u"ql") {
            s.align = 1;
        } else if (w == u"qc") {
            s.align = 2;
        } else if (w == u"qr") {
            s.align = 3;
        } else if (w == u"qj") {
            s.align = 4;
        } else if (w == u"li") {
            s.left = std::clamp(p, -kMaxTwips, kMaxTwips);
        } else if (w == u"ri") {
            s.right = std::clamp(p, -kMaxTwips, kMaxTwips);
        } else if (w == u"fi") {
            s.first = std::clamp(p, -kMaxTwips, kMaxTwips);
        } else if (w == u"sb") {
            s.before = std::clamp(p, 0, kMaxTwips);
        } else if (w == u"sa") {
            s.after = std::clamp(p, 0, kMaxTwips);
        }
    }

    void unicodeChar(int value)
    {
        // \u takes a signed 16-bit value: negative numbers stand for U+8000..U+FFFF.
        if (value < 0 && value >= -32768)
            value += 65536;
        if (value == 0)
            return;
        putChar(value > 0 && value <= 0xFFFF ? QChar(char16_t(value)) : QChar(QChar::ReplacementCharacter));
    }

    int codePage()
    {
        int charset = 0;
        if (cur().dest == Dest::FontTable) {
            // Inside the font table, bytes belong to the entry being defined, such as a font name
            // in its own charset.
            charset = m_fonts.value(m_fontEntry).charset;
        } else {
            const int font = cur().font >= 0 ? cur().font : m_defaultFont;
            charset = m_fonts.value(font).charset;
        }
        const int cp = RtfCodePage::forCharset(charset);
        // A charset that maps to 0 follows the document's \ansicpg, 1252 unless set.
        return cp != 0 ? cp : m_docCodePage;
    }

    void putByte(char byte)
    {
        if (cur().dest == Dest::Skip)
            return;
        const int cp = codePage();
        // Bytes gather per code page so a multi-byte sequence decodes as one; a code page change
        // decodes what came before.
        if (!m_bytes.isEmpty() && cp != m_bytesCodePage)
            flushBytes();
        m_bytesCodePage = cp;
        m_bytes.append(byte);
    }

    void putChar(QChar c)
    {
        // Decoding pending bytes first keeps characters in source order.
        flushBytes();
        route(c);
    }

    void route(QChar c)
    {
        switch (cur().dest) {
        case Dest::Text:
            // Kept as a line break within the block; new blocks come only from paragraph().
            if (c == QChar::ParagraphSeparator)
                c = QChar::LineSeparator;
            if ((c.unicode() >= 0x20 || c == u'\t') && c.unicode() != 0x7F && c != QChar::ObjectReplacementCharacter)
                m_text.append(c);
            break;
        case Dest::FontTable:
            if (c == u';')
                commitFont();
            else
                m_fontName.append(c);
            break;
        case Dest::FieldInst:
            m_fieldInst.append(c);
            break;
        case Dest::ColorTable:
            // Each ';' ends an entry; an entry with no components becomes an invalid QColor that
            // charFormat ignores. "{\colortbl;\red255\green0\blue0;}" gives index 0 unset and
            // index 1 red.
            if (c == u';') {
                m_colors.append(m_red >= 0 || m_green >= 0 || m_blue >= 0
                                    ? QColor(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0))
                                    : QColor());
                m_red = m_green = m_blue = -1;
            }
            break;
        case Dest::Skip:
            break;
        }
    }

    void commitFont()
    {
        // A blank name never replaces one already stored.
        if (m_fontEntry >= 0 && !m_fontName.trimmed().isEmpty())
            m_fonts[m_fontEntry].name = m_fontName.trimmed();
        m_fontName.clear();
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        const QString decoded = RtfCodePage::decode(m_bytes, m_bytesCodePage);
        m_bytes.clear();
        for (const QChar c : decoded)
            route(c);
    }

    void flush()
    {
        flushBytes();
        if (m_text.isEmpty())
            return;
        // Unpaired surrogates from broken \u sequences would corrupt the document.
        for (qsizetype i = 0; i < m_text.size(); ++i) {
            if (m_text[i].isHighSurrogate() && i + 1 < m_text.size() && m_text[i + 1].isLowSurrogate())
                ++i;
            else if (m_text[i].isSurrogate())
                m_text[i] = QChar::ReplacementCharacter;
        }
        // The deferred paragraph opens only when text arrives to fill it.
        if (m_pendingPar) {
            m_cursor.insertBlock();
            m_pendingPar = false;
        }
        m_cursor.insertText(m_text, charFormat());
        m_text.clear();
    }

    // Formats the block being closed and defers the new one. For "a\par\par b" the first \par
    // closes "a", the second inserts an empty block and closes it, and "b" opens a third.
    void paragraph()
    {
        flush();
        if (m_pendingPar)
            m_cursor.insertBlock();
        m_cursor.setBlockFormat(blockFormat());
        m_cursor.setBlockCharFormat(charFormat());
        m_pendingPar = true;
    }

    QTextCharFormat charFormat()
    {
        const State &s = cur();
        QTextCharFormat f;
        const auto font = m_fonts.constFind(s.font >= 0 ? s.font : m_defaultFont);
        if (font != m_fonts.cend() && !font->name.isEmpty())
            f.setFontFamilies({font->name});
        // \fs24 gives 12 points; 0 leaves the document's default size.
        if (s.halfPoints > 0)
            f.setFontPointSize(s.halfPoints / 2.0);
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        f.setFontStrikeOut(s.strike);
        if (s.vAlign == 1)
            f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (s.vAlign == 2)
            f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        if (s.fg >= 0 && s.fg < m_colors.size() && m_colors[s.fg].isValid())
            f.setForeground(m_colors[s.fg]);
        if (s.bg >= 0 && s.bg < m_colors.size() && m_colors[s.bg].isValid())
            f.setBackground(m_colors[s.bg]);
        if (!s.href.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(s.href);
        }
        return f;
    }

    QTextBlockFormat blockFormat()
    {
        const State &s = cur();
        QTextBlockFormat b;
        switch (s.align) {
        case 1:
            b.setAlignment(Qt::AlignLeft);
            break;
        case 2:
            b.setAlignment(Qt::AlignHCenter);
            break;
        case 3:
            b.setAlignment(Qt::AlignRight);
            break;
        case 4:
            b.setAlignment(Qt::AlignJustify);
            break;
        default:
            break;
        }
        // Twips to pixels: \li720 gives a 48-pixel left margin.
        if (s.left)
            b.setLeftMargin(s.left / kTwipsPerPixel);
        if (s.right)
            b.setRightMargin(s.right / kTwipsPerPixel);
        if (s.first)
            b.setTextIndent(s.first / kTwipsPerPixel);
        if (s.before)
            b.setTopMargin(s.before / kTwipsPerPixel);
        if (s.after)
            b.setBottomMargin(s.after / kTwipsPerPixel);
        return b;
    }

    // A view of text owned by read(), which outlives the parser.
    QStringView m_src;
    qsizetype m_pos = 0;
    const bool m_rawBytes;
    QTextCursor m_cursor;
    std::vector<State> m_stack;
    // Groups opened past the depth limit that have not closed yet.
    int m_overflow = 0;
    bool m_finished = false;
    bool m_pendingPar = false;
    int m_skip = 0;

    QHash<int, FontEntry> m_fonts;
    int m_defaultFont = 0;
    int m_docCodePage = RtfCodePage::Default;
    int m_fontEntry = -1;
    QString m_fontName;

    QString m_fieldInst;

    QList<QColor> m_colors;
    int m_red = -1;
    int m_green = -1;
    int m_blue = -1;

    QString m_text;
    QByteArray m_bytes;
    int m_bytesCodePage = RtfCodePage::Default;
};

template <typename Load> void load(QTextDocument &doc, Load fill)
{
    // A freshly loaded text is not an edit: no undo step, not modified.
    const bool undo = doc.isUndoRedoEnabled();
    // Undo stays off while the text loads, so the load leaves no undo step, and the document is
    // then marked unmodified.
    doc.setUndoRedoEnabled(false);
    doc.clear();
    fill();
    doc.setUndoRedoEnabled(undo);
    doc.setModified(false);
}

} // namespace

bool RtfReader::isRtf(const QByteArray &data)
{
    // Skips a UTF-8 byte-order mark and leading whitespace before looking for "{\rtf".
    QByteArrayView v(data);
    if (v.startsWith("\xEF\xBB\xBF"))
        v = v.sliced(3);
    return v.trimmed().startsWith("{\\rtf");
}

bool RtfReader::isRtf(const QString &text)
{
    QStringView v(text);
    if (v.startsWith(QChar(0xFEFF)))
        v = v.sliced(1);
    return v.trimmed().startsWith(u"{\\rtf");
}

void RtfReader::read(const QByteArray &data, QTextDocument &doc)
{
    // Bytes that are not RTF are loaded as plain text, decoded by blobToText.
    if (!isRtf(data)) {
        const QString text = blobToText(data);
        load(doc, [&] { doc.setPlainText(text); });
        return;
    }
    // Latin-1 keeps every byte as one character, so the parser can tell raw 8-bit bytes
    // (to decode with the document's code page) from the ASCII syntax.
    const QString latin = QString::fromLatin1(data);
    load(doc, [&] { Parser(latin, true, doc).run(); });
}

void RtfReader::read(const QString &text, QTextDocument &doc)
{
    if (!isRtf(text)) {
        load(doc, [&] { doc.setPlainText(text); });
        return;
    }
    load(doc, [&] { Parser(text, false, doc).run(); });
}

QString RtfReader::blobToText(const QByteArray &blob)
{
    // Stateless: a trailing byte that could start a sequence (Windows-1252 "à")
    // is an error here, not held back for more input and dropped.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Valid UTF-8 is used as is; anything else is read as code page 1252.
    QString text = utf8.decode(blob);
    if (!utf8.hasError())
        return text;
    return RtfCodePage::decode(blob, RtfCodePage::Default);
}
