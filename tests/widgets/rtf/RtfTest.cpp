/*
 * Tests for the RTF reader and writer on QTextDocument: formatting and character round trips, with
 * the writer's output kept to ASCII. It also covers real rich-edit output, group-scoped
 * formatting, escapes and skipped destinations, plain-text fallback, malformed input, blob
 * conversion, links and large inputs. layout reduces a document to blocks of runs by effective
 * look, merging neighbours that look the same. Two documents split into fragments differently then
 * compare equal. formatOf gives the character format where a piece of text starts.
 */
#include "widgets/rtf/RtfCodePage.h"
#include "widgets/rtf/RtfReader.h"
#include "widgets/rtf/RtfWriter.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <vector>

namespace {

// One stretch of text and its effective look. color stays an invalid QColor when the fragment has
// no foreground brush.
struct Run
{
    QString text;
    QString family;
    double points = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color;

    // Compares the look only, leaving out the text, so layout can merge adjacent runs.
    bool sameLook(const Run &o) const
    {
        return family == o.family && points == o.points && bold == o.bold && italic == o.italic &&
               underline == o.underline && color == o.color;
    }
    bool operator==(const Run &o) const { return text == o.text && sameLook(o); }
};

// gtest calls this to print a Run when an expectation fails.
void PrintTo(const Run &r, std::ostream *os)
{
    *os << '"' << r.text.toStdString() << "\" " << r.family.toStdString() << ' ' << r.points << (r.bold ? " b" : "")
        << (r.italic ? " i" : "") << (r.underline ? " u" : "") << ' ' << r.color.name().toStdString();
}

struct Block
{
    Qt::Alignment align;
    std::vector<Run> runs;
    bool operator==(const Block &o) const { return align == o.align && runs == o.runs; }
};

void PrintTo(const Block &b, std::ostream *os)
{
    *os << "align " << int(b.align) << ':';
    for (const Run &r : b.runs) {
        *os << " [";
        PrintTo(r, os);
        *os << ']';
    }
}

// What a reader sees: effective look of each run, adjacent runs of the same look merged.
std::vector<Block> layout(const QTextDocument &doc)
{
    std::vector<Block> blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // Only horizontal alignment is compared, so vertical flags in the block format do not
        // matter.
        Block block{b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, {}};
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            Run r;
            r.text = it.fragment().text();
            const QStringList families = f.fontFamilies().toStringList();
            // An unset family or size falls back to the document default. A font written
            // explicitly and one left implicit then compare the same.
            r.family = families.isEmpty() ? doc.defaultFont().family() : families.first();
            r.points = f.fontPointSize() > 0 ? f.fontPointSize() : doc.defaultFont().pointSizeF();
            // Weights from DemiBold up count as bold, so Bold and DemiBold compare equal.
            r.bold = f.fontWeight() >= QFont::DemiBold;
            r.italic = f.fontItalic();
            r.underline = f.fontUnderline();
            if (f.foreground().style() != Qt::NoBrush)
                r.color = f.foreground().color();
            if (!block.runs.empty() && block.runs.back().sameLook(r))
                block.runs.back().text += r.text;
            else
                block.runs.push_back(r);
        }
        blocks.push_back(block);
    }
    return blocks;
}

QString text(const QTextDocument &doc)
{
    // toRawText keeps U+2029 between blocks and U+2028 for line breaks. Only the block separators
    // become '\n', so a \line stays distinguishable.
    return doc.toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

QString readText(const QByteArray &rtf)
{
    QTextDocument doc;
    RtfReader::read(rtf, doc);
    return text(doc);
}

bool isAscii(const QString &s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The run holding `needle` in the document.
QTextCharFormat formatOf(const QTextDocument &doc, const QString &needle)
{
    // A cursor's char format is that of the character before its position. Moving to match start +
    // 1 therefore reads the first character of the match.
    const QTextCursor found = doc.find(needle);
    EXPECT_FALSE(found.isNull()) << needle.toStdString();
    QTextCursor c(found);
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

} // namespace

// Seven differently formatted runs in the first block, then five new blocks with their own
// alignment, for 6 blocks in all. Two AlignLeft blocks in a row leave an empty paragraph.
TEST(RtfRoundTrip, KeepsFormattingAndAlignment)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    auto add = [&](const QString &s, auto change) {
        QTextCharFormat f;
        change(f);
        c.insertText(s, f);
    };
    auto block = [&](Qt::Alignment a) {
        QTextBlockFormat bf;
        bf.setAlignment(a);
        c.insertBlock(bf);
    };
    add("Normale ", [](QTextCharFormat &) {});
    add("grassetto", [](QTextCharFormat &f) { f.setFontWeight(QFont::Bold); });
    add(" corsivo", [](QTextCharFormat &f) { f.setFontItalic(true); });
    add(" sottolineato", [](QTextCharFormat &f) { f.setFontUnderline(true); });
    add(" rosso", [](QTextCharFormat &f) { f.setForeground(QColor(255, 0, 0)); });
    add(" grande", [](QTextCharFormat &f) { f.setFontPointSize(18); });
    add(" Courier", [](QTextCharFormat &f) { f.setFontFamilies({"Courier New"}); });
    block(Qt::AlignHCenter);
    add("centrato", [](QTextCharFormat &f) {
        f.setFontWeight(QFont::Bold);
        f.setFontItalic(true);
    });
    block(Qt::AlignRight);
    add("a destra", [](QTextCharFormat &f) {
        f.setFontPointSize(8);
        f.setForeground(QColor(0, 0, 200));
        f.setFontFamilies({"Times New Roman"});
    });
    block(Qt::AlignJustify);
    add("giustificato", [](QTextCharFormat &) {});
    block(Qt::AlignLeft);
    block(Qt::AlignLeft);
    add("fine", [](QTextCharFormat &f) { f.setForeground(QColor(255, 0, 0)); });

    const QString rtf = RtfWriter::write(doc);
    ASSERT_TRUE(isAscii(rtf));
    // The writer's output must be pure ASCII and start with the 1252 ANSI header.
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0")) << rtf.toStdString();
    // One colour table entry per distinct colour, after the empty "auto" entry.
    EXPECT_TRUE(rtf.contains("{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue200;}")) << rtf.toStdString();
    // 18 points is written as 36 half-points.
    EXPECT_TRUE(rtf.contains("\\fs36")) << rtf.toStdString();

    QTextDocument back;
    RtfReader::read(rtf, back);
    EXPECT_EQ(layout(back), layout(doc)) << rtf.toStdString();
    EXPECT_EQ(back.blockCount(), 6);
}

// Every character must survive a blob round trip with every byte below 0x80. The cases cover
// accents, non-Latin and astral characters, braces and backslashes that look like control words,
// tabs, line separators, repeated and trailing newlines and a no-break space.
TEST(RtfRoundTrip, KeepsEveryCharacter)
{
    const QString cases[] = {
        QString::fromUtf8("perché città è già lì"),
        QString::fromUtf8("Prezzo 10 € – Łódź ł – 漢字かな – 😀"),
        QStringLiteral("{graffe} \\barra\\ \\par finto \\u233? {\\rtf1"),
        QStringLiteral("tab\tdopo"),
        QStringLiteral("riga") + QChar(QChar::LineSeparator) + QStringLiteral("spezzata"),
        QStringLiteral("uno\ndue\n\ntre\n"),
        QStringLiteral("a\u00A0b"),
    };
    for (const QString &s : cases) {
        QTextDocument doc;
        doc.setPlainText(s);
        const QByteArray blob = RtfWriter::toBlob(doc);
        EXPECT_TRUE(std::all_of(blob.begin(), blob.end(), [](char b) { return (b & 0x80) == 0; }));
        QTextDocument back;
        RtfReader::read(blob, back);
        EXPECT_EQ(text(back), s) << blob.toStdString();
    }
}

TEST(RtfWriter, WritesUnicodeWithCp1252Fallback)
{
    QTextDocument doc;
    doc.setPlainText(QString::fromUtf8("é€ł😀"));
    const QString rtf = RtfWriter::write(doc);
    // Older readers that skip \u still see é and €; ł has no 1252 form.
    EXPECT_TRUE(rtf.contains("\\u233\\'e9\\u8364\\'80\\u322?\\u-10179?\\u-8704?")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\uc1"));
}

// \'b3 under the \fcharset238 font reads as ł. \fs20 and \fs28 are half-points, giving 10 and 14
// points. The \*\fname group is skipped, so the family is the text after it. The bullet comes from
// the \pntext group as "·" and a tab. 720 twips of indent become 48, twips / 15. Reading must
// leave the document unmodified.
TEST(RtfReader, ReadsRichEditDocument)
{
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"
        "{\\f1\\fswiss\\fcharset238{\\*\\fname Arial;}Arial CE;}{\\f2\\fnil\\fcharset2 Symbol;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
        "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\f0\\fs20 Un romanzo di "
        "\\b Italo Calvino\\b0 , \\i perch\\'e9 \\i0 la citt\\'e0 \\ul invisibile\\ulnone  costa 10 "
        "\\'80.\\par\r\n"
        "\\pard\\qc\\cf1\\fs28 Titolo centrato\\cf0\\fs20\\par\r\n"
        "\\pard\\qr\\f1 Wroc\\'b3aw\\f0\\par\r\n"
        "\\pard{\\pntext\\f2\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'B7}}\\fi-720\\li720 "
        "primo punto\\par\r\n"
        "\\pard\\cf2\\lang1045\\f0 blu\\cf0\\par\r\n"
        "}\r\n";

    QTextDocument doc;
    RtfReader::read(rtf, doc);

    EXPECT_EQ(text(doc), QString::fromUtf8("Un romanzo di Italo Calvino, perché la città invisibile "
                                           "costa 10 €.\nTitolo centrato\nWrocław\n·\tprimo punto\nblu"));
    const QTextCharFormat first = formatOf(doc, "Un romanzo");
    EXPECT_EQ(first.fontFamilies().toStringList(), QStringList{"Arial"});
    EXPECT_EQ(first.fontPointSize(), 10.0);
    EXPECT_FALSE(first.fontWeight() > QFont::Normal);
    EXPECT_EQ(formatOf(doc, "Calvino").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatOf(doc, ", ").fontWeight(), QFont::Normal);
    EXPECT_TRUE(formatOf(doc, "perch").fontItalic());
    EXPECT_FALSE(formatOf(doc, "la citt").fontItalic());
    EXPECT_TRUE(formatOf(doc, "invisibile").fontUnderline());
    EXPECT_FALSE(formatOf(doc, "costa").fontUnderline());

    const QTextCharFormat title = formatOf(doc, "Titolo");
    EXPECT_EQ(title.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(title.fontPointSize(), 14.0);
    EXPECT_EQ(formatOf(doc, "Wroc").fontFamilies().toStringList(), QStringList{"Arial CE"});
    EXPECT_EQ(formatOf(doc, "blu").foreground().color(), QColor(0, 0, 255));

    ASSERT_EQ(doc.blockCount(), 5);
    EXPECT_EQ(doc.findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(doc.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(doc.findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    const QTextBlockFormat bullet = doc.findBlockByNumber(3).blockFormat();
    EXPECT_EQ(bullet.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(bullet.leftMargin(), 48.0);
    EXPECT_EQ(bullet.textIndent(), -48.0);
    EXPECT_EQ(doc.findBlockByNumber(4).blockFormat().leftMargin(), 0.0);
    EXPECT_FALSE(doc.isModified());
}

TEST(RtfReader, GroupsRestoreFormatting)
{
    QTextDocument doc;
    // Formatting set inside a group ends with the group. \b outside a group stays on until \plain
    // resets it.
    RtfReader::read(QByteArray("{\\rtf1 a{\\b b{\\i c}d}e\\b f\\plain g}"), doc);
    EXPECT_EQ(text(doc), "abcdefg");
    const std::pair<const char *, std::pair<bool, bool>> expected[] = {
        {"a", {false, false}}, {"b", {true, false}}, {"c", {true, true}},   {"d", {true, false}},
        {"e", {false, false}}, {"f", {true, false}}, {"g", {false, false}},
    };
    for (const auto &[letter, style] : expected) {
        const QTextCharFormat f = formatOf(doc, letter);
        EXPECT_EQ(f.fontWeight() == QFont::Bold, style.first) << letter;
        EXPECT_EQ(f.fontItalic(), style.second) << letter;
    }
}

TEST(RtfReader, DecodesEscapesAndDestinations)
{
    const std::pair<QByteArray, QString> cases[] = {
        {"{\\rtf1 caff\\'e8 \\'80 \\'93x\\'94}", QString::fromUtf8("caffè € “x”")},
        {"{\\rtf1 caff\xe8}", QString::fromUtf8("caffè")}, // raw 8-bit byte
        {"{\\rtf1\\ansi\\ansicpg1250 \\'b3\\'f3d\\'9f}", QString::fromUtf8("łódź")},
        {"{\\rtf1\\ansi\\ansicpg1251 \\'cc\\'e8\\'f0}", QString::fromUtf8("Мир")},
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 B;}}\\f1\\'cc\\f0\\'cc}", QString::fromUtf8("МÌ")},
        {"{\\rtf1\\uc1 \\u8364?\\u322? ok}", QString::fromUtf8("€ł ok")},
        {"{\\rtf1\\uc1\\u233\\'e9 x}", QString::fromUtf8("é x")},
        {"{\\rtf1\\uc0\\u8364 x\\u8364?}", QString::fromUtf8("€x€?")},
        {"{\\rtf1\\uc2\\u8364\\'80\\'80x}", QString::fromUtf8("€x")},
        {"{\\rtf1\\u-10179?\\u-8704?}", QString::fromUtf8("😀")},
        {"{\\rtf1{\\uc0 a}\\u8364?b}", QString::fromUtf8("a€b")},
        {"{\\rtf1 \\ldblquote x\\rdblquote\\~\\emdash\\{\\}\\\\}", QString::fromUtf8("“x”\u00A0—{}\\")},
        {"{\\rtf1 a\\line b\\tab c\\par d}", QString::fromUtf8("a\u2028b\tc\nd")},
        {"{\\rtf1 a\\par\\par b\\par}", "a\n\nb"},
        {"{\\rtf1 a{\\*\\foo nascosto}{\\info{\\title titolo}}{\\pict\\bin3 {}\\}b"
         "{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt c}}}",
         "abc"},
    };
    for (const auto &[rtf, expected] : cases)
        EXPECT_EQ(readText(rtf), expected) << rtf.toStdString();
}

// Input that is not RTF is shown literally, braces and backslashes included. 8-bit bytes are read
// as UTF-8 when valid and as 1252 otherwise.
TEST(RtfReader, ShowsPlainTextAsItIs)
{
    QTextDocument doc;
    const QString plain = QStringLiteral("Testo {semplice} \\b non RTF\nseconda riga");
    RtfReader::read(plain, doc);
    EXPECT_EQ(doc.toPlainText(), plain);
    EXPECT_EQ(doc.blockCount(), 2);

    EXPECT_EQ(readText("perch\xe9 citt\xe0"), QString::fromUtf8("perché città"));         // 1252
    EXPECT_EQ(readText("perch\xc3\xa9 citt\xc3\xa0"), QString::fromUtf8("perché città")); // UTF-8
    EXPECT_EQ(readText(""), "");
    // The only accented letter is the last byte: a lead byte of UTF-8 with nothing after it.
    for (const char *last : {"citt\xe0", "perch\xe9", "cos\xec", "per\xf2"})
        EXPECT_EQ(readText(last), RtfCodePage::decode(last, 1252)) << last;
    EXPECT_EQ(readText("citt\xe0"), QString::fromUtf8("città"));
}

TEST(RtfReader, MalformedInputShowsWhatItCan)
{
    QByteArray garbage = "{\\rtf1 ok ";
    for (int b = 0; b < 256; ++b)
        garbage.append(char(b));
    const QByteArray deep = "{\\rtf1 a" + QByteArray(100000, '{') + "b" + QByteArray(100000, '}') + "c}";

    struct Case
    {
        const char *name;
        QByteArray rtf;
        QString expected;
        bool prefixOnly = false;
    };
    const Case cases[] = {
        {"truncated text", "{\\rtf1 abc", "abc"},
        {"truncated word", "{\\rtf1 abc\\b", "abc"},
        {"trailing backslash", "{\\rtf1 abc\\", "abc"},
        {"truncated hex", "{\\rtf1 abc\\'4", "abc"},
        {"half hex", "{\\rtf1 ab\\'4xy}", "abxy"},
        {"bad hex", "{\\rtf1 ab\\'zzcd}", "abzzcd"},
        {"extra closing braces", "{\\rtf1 {\\b uno}} due}", "uno"},
        {"missing closing braces", "{\\rtf1 {{{{uno\\par due", "uno\ndue"},
        {"deep nesting", deep, "ac"},
        {"huge numbers", "{\\rtf1 x\\fs99999999999999999999 y\\f99999999999\\cf-99999999999\\li99999999999 z}", "xyz"},
        {"huge unicode", "{\\rtf1 \\u99999999999?a}", QString(QChar::ReplacementCharacter) + "a"},
        {"lone surrogate", "{\\rtf1 \\u-10179?x}", QString(QChar::ReplacementCharacter) + "x"},
        {"huge skip count", "{\\rtf1 \\uc99999999 \\u8364 abc}", QString::fromUtf8("€")},
        {"huge bin", "{\\rtf1 a\\bin999999999999 bcd}", "a"},
        {"bin with braces", QByteArray("{\\rtf1 a\\bin3 \0}{b}", 19), "ab"},
        {"control bytes",
         QByteArray("{\\rtf1 a\0\x01\x7f"
                    "b}",
                    13),
         "ab"},
        {"endless word", "{\\rtf1 \\" + QByteArray(10000, 'a') + " b}", "b"},
        {"truncated font table", "{\\rtf1{\\fonttbl{\\f0 Arial", ""},
        {"colour out of range", "{\\rtf1{\\colortbl;\\red999\\green-5\\blue3;}\\cf7 x\\cf-1 y\\cf1 z}", "xyz"},
        {"bare header", "{\\rtf", ""},
        {"binary garbage", garbage, "ok ", true},
    };
    for (const Case &c : cases) {
        const QString got = readText(c.rtf);
        if (c.prefixOnly)
            EXPECT_TRUE(got.startsWith(c.expected)) << c.name << ": " << got.toStdString();
        else
            EXPECT_EQ(got, c.expected) << c.name;
    }

    QTextDocument doc;
    RtfReader::read(QByteArray("{\\rtf1 \\fs99999999999 x}"), doc);
    // An absurd \fs is clamped to at most 1638 points instead of being taken as is.
    EXPECT_LE(formatOf(doc, "x").fontPointSize(), 1638.0);
}

TEST(RtfBlob, TextAndBytesConvert)
{
    QTextDocument doc;
    doc.setPlainText(QString::fromUtf8("perché € ł"));
    const QByteArray blob = RtfWriter::toBlob(doc);
    const QString asText = RtfReader::blobToText(blob);
    // blobToText of a written blob gives the writer's text back, and textToBlob gives back the
    // same bytes.
    EXPECT_EQ(asText, RtfWriter::write(doc));
    EXPECT_EQ(RtfWriter::textToBlob(asText), blob);

    // Text from an older file stored as 1252 bytes still reads the same.
    const QByteArray legacy = "{\\rtf1 perch\xe9}";
    // Bytes above 0x7F from older 1252 data decode to the same characters the reader shows.
    EXPECT_EQ(RtfReader::blobToText(legacy), QString::fromUtf8("{\\rtf1 perché}"));
    QTextDocument fromText;
    RtfReader::read(RtfReader::blobToText(legacy), fromText);
    EXPECT_EQ(text(fromText), readText(legacy));
}

TEST(RtfLinks, KeepTheirAddressThroughASave)
{
    // As a desktop rich-text editor writes a link: the address lives in the field instruction.
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red0\\green0\\blue255;}"
                           "\\pard\\f0 Vedi {\\field{\\*\\fldinst{HYPERLINK \"https://example.org/a?b=1&c=2\" }}"
                           "{\\fldrslt{\\ul\\cf1 il sito}}}\\f0  e {\\field{\\*\\fldinst HYPERLINK "
                           "\"C:\\\\\\\\dati\\\\\\\\lib\\'e9.pdf\"}{\\fldrslt il file}} \\b fine\\par}";
    QTextDocument doc;
    RtfReader::read(rtf, doc);
    ASSERT_EQ(text(doc), QString::fromUtf8("Vedi il sito e il file fine"));

    const auto checkLinks = [](const QTextDocument &d) {
        EXPECT_EQ(formatOf(d, "il sito").anchorHref(), "https://example.org/a?b=1&c=2");
        EXPECT_TRUE(formatOf(d, "il sito").fontUnderline());
        EXPECT_EQ(formatOf(d, "il file").anchorHref(), QString::fromUtf8("C:\\dati\\libé.pdf"));
        for (const char *plain : {"Vedi", " e ", "fine"})
            EXPECT_FALSE(formatOf(d, plain).isAnchor()) << plain;
        EXPECT_FALSE(formatOf(d, " e ").fontUnderline());
        EXPECT_EQ(formatOf(d, "fine").fontWeight(), QFont::Bold);
    };
    checkLinks(doc);

    // Saved and read again, as the editor does on every confirm.
    QTextDocument again;
    // Writing and reading again must keep the link addresses as well as the text and the look.
    RtfReader::read(RtfWriter::write(doc), again);
    EXPECT_EQ(text(again), text(doc));
    checkLinks(again);
    EXPECT_EQ(layout(again), layout(doc));

    // Only HYPERLINK fields are links; other fields keep their shown text.
    QTextDocument page;
    // A field other than HYPERLINK, here PAGE, shows its result text but is not a link.
    RtfReader::read(QByteArray("{\\rtf1 p.{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}}"), page);
    EXPECT_EQ(text(page), "p.3");
    EXPECT_FALSE(formatOf(page, "3").isAnchor());
}

TEST(RtfReader, NestedTableCellsStaySeparate)
{
    // A cell holding a nested table, with the plain fallback for readers without nesting.
    const QByteArray rtf = "{\\rtf1\\trowd\\cellx3000\\cellx6000\\pard\\intbl uno\\cell "
                           "\\pard\\intbl\\itap2 alfa\\nestcell beta\\nestcell"
                           "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}"
                           "{\\nonesttables\\par alfa beta}\\pard\\intbl due\\cell\\row}";
    // Each cell end gives a tab. The \nonesttables fallback is not read, so alfa and beta appear
    // once.
    EXPECT_EQ(readText(rtf), "uno\talfa\tbeta\t\ndue\t");
}

TEST(RtfReader, ManyRunsLoadInOneEdit)
{
    // Each change outside an edit block lays the paragraph out again: quadratic in the runs.
    QByteArray rtf = "{\\rtf1 ";
    // 20000 runs that switch bold on and off.
    for (int i = 0; i < 20000; ++i)
        rtf += (i % 2 ? "\\b0 x" : "\\b y");
    rtf += '}';
    QTextDocument doc;
    int changes = 0;
    QObject::connect(&doc, &QTextDocument::contentsChanged, [&] { ++changes; });
    RtfReader::read(rtf, doc);
    EXPECT_EQ(doc.characterCount(), 20001);
    // At most two change signals mean the reader applies all runs inside one edit block.
    EXPECT_LE(changes, 2);
    // "yx" starts on a y, which is bold because the runs begin with \b.
    EXPECT_EQ(formatOf(doc, "yx").fontWeight(), QFont::Bold);
}
