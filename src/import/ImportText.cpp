/*
 * Turns the bytes of a delimited text file into records and fields, and reads numbers in the
 * import's format. DecodeRecords takes or detects an encoding, notes the lines whose bytes are
 * invalid in it, decodes, and cuts the text into records at line breaks outside quotes, leaving
 * the quotes in the text. SplitLine then cuts one record into fields and removes the quoting. Line
 * numbers come from a forward-only counter that treats CR LF as one break.
 */
#include "import/ImportText.h"

#include "catalogue/data/DataError.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

namespace importtext {

namespace {

// What a look at the bytes as UTF-8 finds.
struct Utf8Scan
{
    int multiByte = 0; // valid characters of two bytes or more
    int invalid = 0;   // bytes that start no valid character
    QList<int> invalidLines;
};

// Counts CR LF, CR and LF as one line end each, as the records do.
class LineCounter
{
public:
    explicit LineCounter(const QByteArray &bytes) : m_bytes(bytes) {}
    // The line of byte POS; positions must not go backwards.
    int lineOf(qsizetype pos)
    {
        // Only the bytes between the last position asked and POS are walked, so rising positions
        // cost one pass in all. A CR counts only when no LF follows, so for "a\r\nb" lineOf(3) is
        // 2.
        for (; m_at < pos; ++m_at) {
            const char c = m_bytes.at(m_at);
            if (c == '\n' || (c == '\r' && (m_at + 1 >= m_bytes.size() || m_bytes.at(m_at + 1) != '\n')))
                ++m_line;
        }
        return m_line;
    }

private:
    const QByteArray &m_bytes;
    qsizetype m_at = 0;
    int m_line = 1;
};

void addLine(QList<int> &lines, int line)
{
    // Positions only rise, so repeats are adjacent and the list stays ascending without
    // duplicates.
    if (lines.isEmpty() || lines.last() != line)
        lines << line;
}

Utf8Scan scanUtf8(const QByteArray &bytes)
{
    Utf8Scan scan;
    LineCounter lines(bytes);
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = b[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        // The lead-byte ranges and the narrowed second-byte ranges follow UTF-8's rules, which
        // reject overlong forms, surrogates and values above U+10FFFF; any other lead byte, a
        // stray continuation byte included, leaves len at 0 and is invalid.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        }
        // Checking the length first makes a sequence cut off by the end invalid without reading
        // past the data.
        bool valid = len > 0 && i + len <= n && b[i + 1] >= lo && b[i + 1] <= hi;
        for (int k = 2; valid && k < len; ++k)
            valid = (b[i + k] & 0xC0) == 0x80;
        if (valid) {
            ++scan.multiByte;
            i += len;
        } else {
            // Only one byte is skipped, so each byte of a broken sequence counts on its own: byte
            // E8 followed by an ASCII letter is one invalid byte, and the letter is then read
            // normally.
            ++scan.invalid;
            addLine(scan.invalidLines, lines.lineOf(i));
            ++i;
        }
    }
    return scan;
}

// Bytes the Windows code page leaves undefined.
QList<int> invalidCp1252Lines(const QByteArray &bytes)
{
    QList<int> out;
    LineCounter lines(bytes);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes.at(i));
        if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D)
            addLine(out, lines.lineOf(i));
    }
    return out;
}

QString decode(const QByteArray &bytes, Encoding encoding)
{
    if (encoding == Encoding::Utf8) {
        // Invalid sequences come out as replacement characters, so the invalid lines are taken
        // from the raw bytes instead.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        return utf8.decode(bytes);
    }
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid())
        return cp1252.decode(bytes);
    return QString::fromLatin1(bytes);
}

QString recordText(const QString &text, qsizetype start, qsizetype end)
{
    return text.mid(start, std::min<qsizetype>(end - start, MaxLineLength));
}

} // namespace

QString EncodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Auto:
        return QStringLiteral("automatica");
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Windows1252:
        return QStringLiteral("Windows-1252");
    }
    return QString();
}

bool ParseEncoding(const QString &name, Encoding *encoding)
{
    // Blanks at the ends, case, hyphens and underscores are ignored: "UTF_8" becomes "utf8". On
    // false, *encoding is left as it was.
    const QString n = name.trimmed().toLower().remove(QLatin1Char('-')).remove(QLatin1Char('_'));
    if (n.isEmpty() || n == QLatin1String("auto") || n == QLatin1String("automatica"))
        *encoding = Encoding::Auto;
    else if (n == QLatin1String("utf8"))
        *encoding = Encoding::Utf8;
    else if (n == QLatin1String("windows1252") || n == QLatin1String("cp1252") || n == QLatin1String("ansi"))
        *encoding = Encoding::Windows1252;
    else
        return false;
    return true;
}

Encoding DetectEncoding(const QByteArray &bytes)
{
    const Utf8Scan scan = scanUtf8(bytes);
    // Plain ASCII has no invalid bytes and is UTF-8; 10 multi-byte characters and 1 stray byte
    // give UTF-8; 1 stray byte with no multi-byte character gives Windows-1252.
    return scan.invalid == 0 || (scan.multiByte > 0 && scan.multiByte >= scan.invalid) ? Encoding::Utf8
                                                                                       : Encoding::Windows1252;
}

Text DecodeRecords(const QByteArray &bytes, QChar separator, Encoding encoding, QChar quote)
{
    Text out;
    if (encoding == Encoding::Auto)
        encoding = DetectEncoding(bytes);
    out.encoding = encoding;
    out.invalidLines = encoding == Encoding::Utf8 ? scanUtf8(bytes).invalidLines : invalidCp1252Lines(bytes);

    QString text = decode(bytes, encoding);
    qsizetype i = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    const qsizetype n = text.size();
    qsizetype start = i;
    int line = 1, startLine = 1, quoteLine = 0;
    bool inQuotes = false;
    bool fieldStart = true; // nothing but blanks since the record or the field began
    bool leading = true;    // nothing but blanks since the record began
    // Moving past the LF of a CR LF pair makes the pair one break and keeps it from also ending an
    // empty record.
    const auto lineEnd = [&](qsizetype &pos) {
        if (text.at(pos) == QLatin1Char('\r') && pos + 1 < n && text.at(pos + 1) == QLatin1Char('\n'))
            ++pos;
        ++line;
    };
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            // Inside quotes a doubled quote stays text and a lone one closes the field; line
            // breaks only advance the count, so the record goes on across them.
            if (c == quote) {
                if (i + 1 < n && text.at(i + 1) == quote)
                    ++i;
                else
                    inQuotes = false;
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                lineEnd(i);
            }
            continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // A break outside quotes ends the record even when it is empty: "a\n\nb" gives "a", ""
            // and "b".
            out.records << recordText(text, start, i);
            out.firstLines << startLine;
            lineEnd(i);
            start = i + 1;
            startLine = line;
            fieldStart = leading = true;
            continue;
        }
        if (c == separator) {
            fieldStart = true;
            leading = false;
            continue;
        }
        // A quote opens a quoted field only at the field's start; in ab"c it is ordinary text.
        if (c == quote && fieldStart) {
            inQuotes = true;
            quoteLine = line;
            fieldStart = leading = false;
            continue;
        }
        // Blanks before the first field are trimmed away, so a quote after them still opens it.
        if (leading && c.unicode() <= ' ')
            continue;
        // Blanks after a separator are not skipped, so in a, "b" the quote does not open a quoted
        // field.
        fieldStart = leading = false;
    }
    if (inQuotes)
        throw DataError(QStringLiteral("riga %1: virgolette aperte e mai chiuse").arg(quoteLine));
    // A break at the very end leaves start equal to n, so no empty last record is added.
    if (start < n) {
        out.records << recordText(text, start, n);
        out.firstLines << startLine;
    }
    return out;
}

Text ReadRecords(const QString &path, QChar separator, Encoding encoding, QChar quote)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("Impossibile aprire il file \"%1\". %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw DataError(QStringLiteral("Impossibile leggere il file \"%1\". %2").arg(path, f.errorString()));
    return DecodeRecords(bytes, separator, encoding, quote);
}

QString TrimLine(const QString &record, QChar separator)
{
    // Blank means any code up to U+0020 except the separator: with ';', "  a;b \r" becomes "a;b".
    const auto blank = [&](QChar c) { return c.unicode() <= ' ' && c != separator; };
    qsizetype b = 0, e = record.size();
    while (b < e && blank(record.at(b)))
        ++b;
    while (e > b && blank(record.at(e - 1)))
        --e;
    return record.mid(b, e - b);
}

QStringList SplitLine(const QString &record, QChar separator, QChar quote)
{
    QStringList fields;
    const qsizetype n = record.size();
    qsizetype i = 0;
    while (i < n) {
        QString field;
        if (record.at(i) == quote) {
            ++i;
            while (i < n) {
                if (record.at(i) == quote) {
                    if (i + 1 < n && record.at(i + 1) == quote) {
                        field += quote;
                        i += 2;
                        continue;
                    }
                    ++i; // past the closing quote
                    break;
                }
                field += record.at(i++);
            }
            // Text between the closing quote and the separator belongs to no field.
            while (i < n && record.at(i) != separator)
                ++i;
        } else {
            const qsizetype end = record.indexOf(separator, i);
            const qsizetype stop = end < 0 ? n : end;
            field = record.mid(i, stop - i);
            i = stop;
        }
        // This steps over the separator. For "a;", i then passes the end and no empty last field
        // follows; ";b" has an empty first field and "a;;b" an empty middle one.
        ++i; // the separator
        fields << field;
    }
    return fields;
}

bool ReadNumber(const QString &text, double *value)
{
    // The grouped pattern needs a first group of one to three digits, not starting with 0, then
    // whole groups of three: "1.234.567" matches, "0.500" and "1.23.4" do not.
    static const QRegularExpression grouped(QStringLiteral("^[1-9][0-9]{0,2}(\\.[0-9]{3})+$"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    QString s = text.trimmed();
    QString sign;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        sign = s.left(1);
        s = s.mid(1).trimmed();
    }
    QString intPart = s, frac;
    const qsizetype comma = s.indexOf(QLatin1Char(','));
    // Points before a comma must group thousands: "1.234,5" gives 1234.5 and "12.34,5" is refused;
    // a second comma fails the digit test below.
    if (comma >= 0) {
        intPart = s.left(comma);
        frac = s.mid(comma + 1);
        if (intPart.contains(QLatin1Char('.'))) {
            if (!grouped.match(intPart).hasMatch())
                return false;
            intPart.remove(QLatin1Char('.'));
        }
    } else if (intPart.contains(QLatin1Char('.'))) {
        // Without a comma a valid grouping means thousands ("12.500" is 12500); otherwise a single
        // point is the decimal mark and several are refused.
        if (grouped.match(intPart).hasMatch()) {
            intPart.remove(QLatin1Char('.'));
        } else if (intPart.count(QLatin1Char('.')) == 1) {
            const qsizetype p = intPart.indexOf(QLatin1Char('.'));
            frac = intPart.mid(p + 1);
            intPart = intPart.left(p);
        } else {
            return false;
        }
    }
    // A lone "," or ".", or a bare sign, leaves both parts empty.
    if (intPart.isEmpty() && frac.isEmpty())
        return false;
    if ((!intPart.isEmpty() && !digits.match(intPart).hasMatch()) ||
        (!frac.isEmpty() && !digits.match(frac).hasMatch()))
        return false;
    bool ok = false;
    // The number is rebuilt in C-locale form, with an empty integer part read as 0: ",5" becomes
    // "0.5". *value is written only on success.
    const double v = QLocale::c().toDouble(sign + (intPart.isEmpty() ? QStringLiteral("0") : intPart) +
                                               (frac.isEmpty() ? QString() : QLatin1Char('.') + frac),
                                           &ok);
    if (ok)
        *value = v;
    return ok;
}

QString NumberRule()
{
    return QStringLiteral("Numeri: la virgola separa i decimali e il punto le migliaia (12.500 = 12500; "
                          "1.234,5 = 1234,5); un punto che non separa gruppi di tre cifre è la virgola "
                          "(0.500 = 0,5; 12.5 = 12,5).");
}

} // namespace importtext
