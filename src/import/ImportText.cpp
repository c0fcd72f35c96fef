#include "import/ImportText.h"

#include "catalogue/data/DataError.h"

#include <QFile>
#include <QStringDecoder>

namespace importtext {

namespace {

QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Not UTF-8: the Windows code page such files were written in.
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid())
        return cp1252.decode(bytes);
    return QString::fromLatin1(bytes);
}

} // namespace

QStringList DecodeLines(const QByteArray &bytes)
{
    QString text = decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, std::min<qsizetype>(i - start, MaxLineLength));
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start, std::min<qsizetype>(n - start, MaxLineLength));
    return lines;
}

QStringList ReadLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw DataError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, f.errorString()));
    return DecodeLines(bytes);
}

QString TrimLine(const QString &line, QChar separator)
{
    const auto blank = [&](QChar c) { return c.unicode() <= ' ' && c != separator; };
    qsizetype b = 0, e = line.size();
    while (b < e && blank(line.at(b)))
        ++b;
    while (e > b && blank(line.at(e - 1)))
        --e;
    return line.mid(b, e - b);
}

QStringList SplitLine(const QString &line, QChar separator, QChar quote)
{
    QStringList fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        QString field;
        if (line.at(i) == quote) {
            ++i;
            while (i < n) {
                if (line.at(i) == quote) {
                    if (i + 1 < n && line.at(i + 1) == quote) {
                        field += quote;
                        i += 2;
                        continue;
                    }
                    ++i; // past the closing quote
                    break;
                }
                field += line.at(i++);
            }
            // Text between the closing quote and the separator belongs to no field.
            while (i < n && line.at(i) != separator)
                ++i;
        } else {
            const qsizetype end = line.indexOf(separator, i);
            const qsizetype stop = end < 0 ? n : end;
            field = line.mid(i, stop - i);
            i = stop;
        }
        ++i; // the separator
        fields << field;
    }
    return fields;
}

} // namespace importtext
