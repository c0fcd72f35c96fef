/*
 * Turns a QTextDocument into an RTF string by walking its blocks and fragments once. The font and
 * colour tables are filled while the body is written, so the header is built after the body. A Run
 * holds the character properties last written, and each fragment writes only the control words
 * that differ from it. m_pendingDelimiter records that a control word was just written, so the
 * next literal character gets the separating space first. Hyperlinks become field groups, and the
 * properties in force before a link are restored when its group closes.
 */
#include "widgets/rtf/RtfWriter.h"

#include "widgets/rtf/RtfCodePage.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>

#include <cmath>

namespace {

// Indents and spacing are given in pixels and written in twips. For example, a 20 px left margin
// becomes \li300.
constexpr double kTwipsPerPixel = 15.0;

// The character properties RTF can hold; compared run by run so only changes are written.
struct Run
{
    // Starts at -1, which no real font index or size has, so the first switchTo always writes \f
    // and \fs.
    int font = -1;
    int halfPoints = -1;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int vAlign = 0;
    // Indexes into \colortbl, where 0 is the empty first entry (the default colour) and real
    // colours start at 1.
    int fg = 0;
    int bg = 0;
};

class Writer
{
public:
    explicit Writer(const QTextDocument &doc) : m_doc(doc)
    {
        // The default family is entry 0 of m_fonts, which is what the \deff0 in the header refers
        // to.
        m_defaultFamily = doc.defaultFont().family();
        m_defaultPoints = doc.defaultFont().pointSizeF() > 0 ? doc.defaultFont().pointSizeF() : 12.0;
        m_fonts.append(m_defaultFamily);
    }

    QString write()
    {
        // The body must be written first, because runFor adds fonts and colours to the tables
        // while it runs.
        for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next())
            writeBlock(block);

        QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040{\\fonttbl");
        for (qsizetype i = 0; i < m_fonts.size(); ++i)
            out += QStringLiteral("{\\f%1\\fnil\\fcharset0 %2;}").arg(i).arg(escapeName(m_fonts[i]));
        out += u'}';
        if (!m_colors.isEmpty()) {
            // The leading ";" writes the empty entry 0, which is why runFor adds 1 to every colour
            // index.
            out += QStringLiteral("{\\colortbl ;");
            for (const QColor &c : std::as_const(m_colors))
                out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
            out += u'}';
        }
        out += QStringLiteral("\n\\viewkind4\\uc1");
        out += m_body;
        out += QStringLiteral("}\n");
        return out;
    }

private:
    void writeBlock(const QTextBlock &block)
    {
        const QTextBlockFormat bf = block.blockFormat();
        // \pard resets every paragraph property, so each block writes its own alignment and
        // indents, and a zero value can be left out.
        m_body += QStringLiteral("\\pard");
        const Qt::Alignment align = bf.alignment() & Qt::AlignHorizontal_Mask;
        // Left alignment writes no control word, because it is the default after \pard.
        if (align & Qt::AlignHCenter)
            m_body += QStringLiteral("\\qc");
        else if (align & Qt::AlignJustify)
            m_body += QStringLiteral("\\qj");
        else if (align & (Qt::AlignRight | Qt::AlignTrailing))
            m_body += QStringLiteral("\\qr");
        writeTwips(QStringLiteral("\\li"), bf.leftMargin());
        writeTwips(QStringLiteral("\\ri"), bf.rightMargin());
        writeTwips(QStringLiteral("\\fi"), bf.textIndent());
        writeTwips(QStringLiteral("\\sb"), bf.topMargin());
        writeTwips(QStringLiteral("\\sa"), bf.bottomMargin());
        // The paragraph words just written need a space before any text that follows.
        m_pendingDelimiter = true;

        bool empty = true;
        QString link;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Fragments with no text are skipped, so they neither open links nor change the
            // current run.
            if (!fragment.isValid() || fragment.text().isEmpty())
                continue;
            empty = false;
            const QTextCharFormat f = fragment.charFormat();
            const QString href = f.isAnchor() ? f.anchorHref() : QString();
            // Consecutive fragments with the same href share one field group. A change of href
            // closes the old link before the new one opens.
            if (href != link) {
                closeLink(link);
                openLink(href);
                link = href;
            }
            switchTo(runFor(f));
            writeText(fragment.text());
        }
        // A link still open at the end of the block is closed before \par, so field groups never
        // span paragraphs.
        closeLink(link);
        // An empty line keeps its own font and size.
        if (empty)
            switchTo(runFor(block.charFormat()));
        m_body += QStringLiteral("\\par\n");
        // The newline after \par already ends the control word, so no extra space is needed.
        m_pendingDelimiter = false;
    }

    // A link is a HYPERLINK field around its visible text, as rich-text editors write it.
    void openLink(const QString &href)
    {
        if (href.isEmpty())
            return;
        // Saved so that closeLink can set m_run back to what RTF restores when the group closes.
        m_runOutsideLink = m_run;
        m_body += QStringLiteral("{\\field{\\*\\fldinst{HYPERLINK \"");
        // An opening brace ends any control word, so text can follow directly without a space.
        m_pendingDelimiter = false;
        // Backslashes are doubled and quotes become %22 so that the href cannot end the quoted
        // argument. writeText then escapes braces and non-ASCII characters.
        writeText(QString(href).replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("%22")));
        m_body += QStringLiteral("\"}}{\\fldrslt{");
        m_pendingDelimiter = false;
    }

    void closeLink(const QString &href)
    {
        if (href.isEmpty())
            return;
        m_body += QStringLiteral("}}}");
        // Closing the groups brings back the properties in force before them.
        m_run = m_runOutsideLink;
        m_pendingDelimiter = false;
    }

    void writeTwips(const QString &word, qreal pixels)
    {
        // lround rounds to the nearest twip, so margins smaller than half a twip write nothing.
        const long twips = std::lround(pixels * kTwipsPerPixel);
        if (twips != 0)
            m_body += word + QString::number(twips);
    }

    Run runFor(const QTextCharFormat &f)
    {
        Run r;
        QString family;
        const QStringList families = f.fontFamilies().toStringList();
        if (!families.isEmpty())
            family = families.first();
        else if (f.hasProperty(QTextFormat::FontFamily))
            family = f.stringProperty(QTextFormat::FontFamily);
        if (family.isEmpty())
            family = m_defaultFamily;
        // indexOf appends a family it has not seen, so the font table grows with each new family.
        r.font = indexOf(m_fonts, family);
        const double points =
            f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0 ? f.fontPointSize() : m_defaultPoints;
        // RTF sizes are in half points. For example, 10.5 pt becomes \fs21, and the value is never
        // below 1.
        r.halfPoints = std::max(1, static_cast<int>(std::lround(points * 2)));
        r.bold = f.fontWeight() >= QFont::DemiBold;
        r.italic = f.fontItalic();
        r.underline = f.fontUnderline();
        r.strike = f.fontStrikeOut();
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            r.vAlign = 1;
        else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            r.vAlign = 2;
        if (f.foreground().style() != Qt::NoBrush)
            r.fg = indexOf(m_colors, f.foreground().color().toRgb()) + 1;
        if (f.background().style() != Qt::NoBrush)
            r.bg = indexOf(m_colors, f.background().color().toRgb()) + 1;
        return r;
    }

    // Returns the position of value in list, appending it first if it is absent, so each distinct
    // value gets one stable index.
    template <typename T> static int indexOf(QList<T> &list, const T &value)
    {
        qsizetype i = list.indexOf(value);
        if (i < 0) {
            list.append(value);
            i = list.size() - 1;
        }
        return static_cast<int>(i);
    }

    void switchTo(const Run &r)
    {
        const qsizetype before = m_body.size();
        if (r.font != m_run.font)
            m_body += QStringLiteral("\\f%1").arg(r.font);
        if (r.halfPoints != m_run.halfPoints)
            m_body += QStringLiteral("\\fs%1").arg(r.halfPoints);
        if (r.bold != m_run.bold)
            m_body += r.bold ? QStringLiteral("\\b") : QStringLiteral("\\b0");
        if (r.italic != m_run.italic)
            m_body += r.italic ? QStringLiteral("\\i") : QStringLiteral("\\i0");
        if (r.underline != m_run.underline)
            m_body += r.underline ? QStringLiteral("\\ul") : QStringLiteral("\\ulnone");
        if (r.strike != m_run.strike)
            m_body += r.strike ? QStringLiteral("\\strike") : QStringLiteral("\\strike0");
        if (r.vAlign != m_run.vAlign) {
            static const QString words[] = {QStringLiteral("\\nosupersub"), QStringLiteral("\\super"),
                                            QStringLiteral("\\sub")};
            // vAlign is 0, 1 or 2, which is why it can index this three-entry table.
            m_body += words[r.vAlign];
        }
        if (r.fg != m_run.fg)
            m_body += QStringLiteral("\\cf%1").arg(r.fg);
        if (r.bg != m_run.bg)
            m_body += QStringLiteral("\\highlight%1").arg(r.bg);
        // m_run is updated even when nothing was written, so later diffs compare against the
        // current run.
        m_run = r;
        // The space is needed only when a control word was actually appended.
        if (m_body.size() != before)
            m_pendingDelimiter = true;
    }

    void writeText(const QString &text)
    {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            // Backslash and braces are escaped with a backslash. plain() inserts the delimiter
            // space first if one is pending.
            if (u == '\\' || u == '{' || u == '}') {
                plain(u'\\');
                m_body += c;
            } else if (u == '\t') {
                word(QStringLiteral("\\tab"));
            } else if (u == QChar::LineSeparator || u == QChar::ParagraphSeparator) {
                word(QStringLiteral("\\line"));
            } else if (u == 0x00A0) {
                plain(u'\\');
                m_body += u'~';
            } else if (u == 0x00AD) {
                plain(u'\\');
                m_body += u'-';
            } else if (u < 0x20 || u == QChar::ObjectReplacementCharacter) {
                continue;
            } else if (u < 0x80) {
                plain(c);
            } else {
                // Readers that ignore \u show the 1252 character, or '?'.
                const int signedValue = u > 0x7FFF ? int(u) - 0x10000 : int(u);
                plain(u'\\');
                m_body += QStringLiteral("u%1").arg(signedValue);
                const int fallback = RtfCodePage::toCp1252(u);
                // Any fallback value below 0x80 is written as '?'. This keeps the output 7-bit and
                // avoids repeating an ASCII character that would already have been written as
                // itself.
                if (fallback >= 0x80)
                    m_body += QStringLiteral("\\'%1").arg(fallback, 2, 16, QLatin1Char('0'));
                else
                    m_body += u'?';
            }
        }
    }

    // Text right after a control word needs the space that ends the word.
    void plain(QChar c)
    {
        if (m_pendingDelimiter)
            m_body += u' ';
        m_pendingDelimiter = false;
        m_body += c;
    }

    void word(const QString &w)
    {
        m_body += w;
        // Any literal character that follows gets the delimiter space through plain().
        m_pendingDelimiter = true;
    }

    static QString escapeName(QString name)
    {
        QString out;
        for (const QChar c : name) {
            const char16_t u = c.unicode();
            if (u == '\\' || u == '{' || u == '}')
                out += QStringLiteral("\\%1").arg(c);
            else if (u == ';' || u < 0x20)
                out += u' ';
            else if (u < 0x80)
                out += c;
            else
                out += QStringLiteral("\\u%1?").arg(u > 0x7FFF ? int(u) - 0x10000 : int(u));
        }
        return out;
    }

    const QTextDocument &m_doc;
    QString m_defaultFamily;
    double m_defaultPoints = 12.0;
    QStringList m_fonts;
    QList<QColor> m_colors;
    QString m_body;
    Run m_run;
    Run m_runOutsideLink;
    bool m_pendingDelimiter = false;
};

} // namespace

QString RtfWriter::write(const QTextDocument &doc)
{
    return Writer(doc).write();
}

QByteArray RtfWriter::toBlob(const QTextDocument &doc)
{
    // write() emits only characters below 0x80, so the Latin-1 conversion keeps every character.
    return write(doc).toLatin1();
}

QByteArray RtfWriter::textToBlob(const QString &text)
{
    // UTF-8 matches what RtfReader::blobToText tries first.
    return text.toUtf8();
}
