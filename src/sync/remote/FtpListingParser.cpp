/*
 * Turns the raw bytes of an FTP directory listing into FtpEntry values. parse decodes the bytes
 * and splits them into lines, and parseLine tries the Unix ls, DOS, EPLF and fact-list formats in
 * that order; the first format that matches wins. Blank lines, "total" headers, "." and ".."
 * entries and lines no format recognises are all dropped.
 */
#include "sync/remote/FtpListingParser.h"

#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>

namespace {

// Returns nothing for an empty name or for "." and "..", so every caller drops those lines.
std::optional<FtpEntry> entry(const QString &name, qint64 size, bool directory)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    FtpEntry e;
    e.name = name;
    e.size = size;
    e.isDirectory = directory;
    return e;
}

std::optional<FtpEntry> parseUnix(const QString &line)
{
    // Type and permissions ("-rw-r--r--", "drwx------+"), or NetWare "- [RWCEAFMS]".
    static const QRegularExpression head(
        QStringLiteral("^([-dlbcpsDL])(?:[-rwxsStTlL?]{9}[+@.]?|\\s+\\[[^\\]]*\\])\\s"));
    // ... size, date (month day time-or-year, or ISO date and time), name.
    static const QRegularExpression tail(QStringLiteral(
        "\\s(\\d+)\\s+(?:\\p{L}{3,4}\\.?\\s+\\d{1,2}|\\d{1,2}\\s+\\p{L}{3,4}\\.?)\\s+(?:\\d{1,2}:\\d{2}(?::\\d{2})?|\\d{4})\\s(.+)$"
        "|\\s(\\d+)\\s+\\d{4}-\\d{2}-\\d{2}\\s+\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?(?:\\s+[+-]\\d{4})?\\s(.+)$"));
    const QRegularExpressionMatch h = head.match(line);
    if (!h.hasMatch())
        return std::nullopt;
    // The search starts on the whitespace that ends the head, so tail's leading \s can match it.
    // Tail is not anchored there, which lets it skip past the link count, owner and group columns.
    const QRegularExpressionMatch t = tail.match(line, h.capturedLength() - 1);
    if (!t.hasMatch())
        return std::nullopt;
    // The month-and-day alternative fills groups 1 and 2, the ISO-date one groups 3 and 4.
    // Example: "-rw-r--r-- 1 web web 4096 Dec 13 09:10 a b.jpg" gives size 4096 and name "a
    // b.jpg".
    const bool first = t.capturedStart(1) >= 0;
    const qint64 size = t.captured(first ? 1 : 3).toLongLong();
    QString name = t.captured(first ? 2 : 4);
    // Lowercasing lets the type letters "D" and "L" count as directory and link.
    const QChar type = h.captured(1).at(0).toLower();
    if (type == QLatin1Char('l')) {
        // For a link, only the part before " -> " is kept: "img -> /data/img" gives "img".
        const qsizetype arrow = name.indexOf(QLatin1String(" -> "));
        if (arrow > 0)
            name.truncate(arrow);
    }
    return entry(name, size, type == QLatin1Char('d'));
}

std::optional<FtpEntry> parseDos(const QString &line)
{
    // "12-13-26  09:10AM       4096 a.jpg", "12-13-2026  21:10  <DIR>  libri"
    static const QRegularExpression dos(QStringLiteral(
        "^\\d{1,2}[-/.]\\d{1,2}[-/.]\\d{2,4}\\s+\\d{1,2}:\\d{2}(?::\\d{2})?\\s*(?:[AaPp][Mm])?\\s+(<DIR>|[\\d,.]+)\\s+(.+)$"));
    const QRegularExpressionMatch m = dos.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    // "<DIR>" is matched in any case and gives a directory with size -1.
    if (m.captured(1).compare(QLatin1String("<DIR>"), Qt::CaseInsensitive) == 0)
        return entry(m.captured(2), -1, true);
    QString digits = m.captured(1);
    // Thousands separators are removed, so "4,096" and "4.096" both give 4096.
    digits.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
    return entry(m.captured(2), digits.toLongLong(), false);
}

std::optional<FtpEntry> parseEplf(const QString &line)
{
    // "+i8388621.48594,m825718503,r,s280,\tdjb.html"
    if (!line.startsWith(QLatin1Char('+')))
        return std::nullopt;
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return std::nullopt;
    qint64 size = -1;
    bool directory = false;
    // The facts are the text between the '+' and the tab. "/" marks a directory, a fact starting
    // with 's' gives the size, and every other fact is ignored.
    for (const QString &fact : line.mid(1, tab - 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (fact == QLatin1String("/"))
            directory = true;
        else if (fact.startsWith(QLatin1Char('s')))
            size = fact.mid(1).toLongLong();
    }
    return entry(line.mid(tab + 1), size, directory);
}

std::optional<FtpEntry> parseFacts(const QString &line)
{
    // "type=file;size=4096;modify=20261213091000; a.jpg"
    static const QRegularExpression facts(QStringLiteral("^((?:[A-Za-z][\\w.-]*=[^;]*;)+) (.+)$"));
    const QRegularExpressionMatch m = facts.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    qint64 size = -1;
    QString type;
    // Keys are compared in lowercase, and "sizd" supplies a directory's size.
    for (const QString &fact : m.captured(1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = fact.indexOf(QLatin1Char('='));
        const QString key = fact.left(eq).toLower();
        const QString value = fact.mid(eq + 1);
        if (key == QLatin1String("type"))
            type = value.toLower();
        else if (key == QLatin1String("size") || key == QLatin1String("sizd"))
            size = value.toLongLong();
    }
    // The entries for the listed directory itself and for its parent are dropped.
    if (type == QLatin1String("cdir") || type == QLatin1String("pdir"))
        return std::nullopt;
    return entry(m.captured(2), size, type == QLatin1String("dir"));
}

} // namespace

std::optional<FtpEntry> FtpListingParser::parseLine(const QString &text)
{
    QString line = text;
    while (line.endsWith(QLatin1Char('\r')) || line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    // Blank lines and the "total" line at the top of ls output carry no entry.
    if (line.trimmed().isEmpty() || line.startsWith(QLatin1String("total ")))
        return std::nullopt;
    // The formats are tried in this fixed order. A line that matches none of them gives nothing
    // and is silently skipped.
    if (auto e = parseUnix(line))
        return e;
    if (auto e = parseDos(line))
        return e;
    if (auto e = parseEplf(line))
        return e;
    return parseFacts(line);
}

QList<FtpEntry> FtpListingParser::parse(const QByteArray &listing)
{
    // Names are UTF-8 on current servers; older ones send Latin-1.
    QStringDecoder utf8(QStringConverter::Utf8, QStringDecoder::Flag::Stateless);
    // Stateless decoding reports invalid UTF-8. Any such error re-decodes the whole listing as
    // Latin-1, never just the bad line.
    QString text = utf8.decode(listing);
    if (utf8.hasError())
        text = QString::fromLatin1(listing);
    QList<FtpEntry> entries;
    // A CR ends a line as a LF does: a name must never carry one into the commands built from it.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // After the replacement, CRLF line ends leave empty lines between entries, which parseLine
    // skips.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (auto e = parseLine(line))
            entries.append(*e);
    }
    return entries;
}
