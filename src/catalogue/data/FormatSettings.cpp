/*
 * Formats and parses numbers and dates by picture strings, with separators and the short date and
 * long time formats taken by default from one shared settings object. FormatFloat cuts a picture
 * into positive, negative and zero sections with splitSections and hands one section to
 * formatSection, which counts placeholders and rebuilds the digits. FormatDateTime walks the
 * format in runs of one letter. TextToFloat rewrites text into C-locale form before converting it,
 * TextToDate assigns the numbers to day, month and year by where those letters stand in
 * ShortDateFormat, and TextToDateTime reads a date plus an optional time after the first space.
 */
#include "catalogue/data/FormatSettings.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>

FormatSettings &FormatSettings::global()
{
    // A function-local static is built on the first call and shared by every caller, so a change
    // made through this reference affects every later call that uses the default argument.
    static FormatSettings settings;
    return settings;
}

namespace {

// Splits a picture at ';' outside quotes.
QStringList splitSections(const QString &format)
{
    // Quotes stay in the pieces so formatSection can still tell literals from placeholders:
    // "0;'a;b'" gives "0" and "'a;b'".
    QStringList out;
    QString cur;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

QString formatSection(const QString &section, double absValue, bool negative, const FormatSettings &fs)
{
    QString prefix, suffix;
    int intZeros = 0, decMin = 0, decMax = 0;
    bool thousands = false, seenPoint = false, seenDigit = false;
    QChar quote;
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (seenDigit ? suffix : prefix) += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            seenDigit = true;
            // Only literals after the last placeholder end up as the suffix: "0 %" yields the
            // suffix " %".
            suffix.clear(); // literals between placeholders are dropped
            if (seenPoint) {
                ++decMax;
                if (c == QLatin1Char('0'))
                    decMin = decMax;
            } else if (c == QLatin1Char('0')) {
                ++intZeros;
            }
        } else if (c == QLatin1Char('.')) {
            seenPoint = true;
        } else if (c == QLatin1Char(',')) {
            if (!seenPoint)
                thousands = true;
        } else {
            (seenDigit ? suffix : prefix) += c;
        }
    }
    // A section without placeholders prints only its literal text, whatever the value.
    if (!seenDigit)
        return section.isEmpty() ? QString() : prefix;

    QString digits = QString::number(absValue, 'f', decMax);
    QString intPart = digits, frac;
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        intPart = digits.left(dot);
        frac = digits.mid(dot + 1);
    }
    // Trailing zeros are cut only down to the last '0' placeholder: "0.0#" with 1.5 prints "1,5",
    // while "0.00" keeps "1,50".
    while (frac.size() > decMin && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // With no '0' before the point, a zero integer part vanishes: "#.##" with 0.5 prints ",5".
    if (intPart == QLatin1String("0") && intZeros == 0)
        intPart.clear();
    while (intPart.size() < intZeros)
        intPart.prepend(QLatin1Char('0'));
    if (thousands && intPart.size() > 3) {
        QString grouped;
        const qsizetype n = intPart.size();
        for (qsizetype i = 0; i < n; ++i) {
            // A separator goes before each digit that has a multiple of three digits to its right:
            // "1234567" becomes "1.234.567".
            if (i > 0 && (n - i) % 3 == 0)
                grouped += fs.ThousandSeparator;
            grouped += intPart[i];
        }
        intPart = grouped;
    }
    // A negative value that prints as zeros gets no minus: -0.001 with "0.00" prints "0,00".
    const bool roundsToZero = (intPart.isEmpty() || intPart.count(QLatin1Char('0')) == intPart.size()) &&
                              frac.count(QLatin1Char('0')) == frac.size();
    QString out;
    if (negative && !roundsToZero)
        out += QLatin1Char('-');
    out += prefix + intPart;
    if (!frac.isEmpty())
        out += fs.DecimalSeparator + frac;
    return out + suffix;
}

const char *const kDayShort[] = {"lun", "mar", "mer", "gio", "ven", "sab", "dom"};
const char *const kDayLong[] = {"lunedì", "martedì", "mercoledì", "giovedì", "venerdì", "sabato", "domenica"};
const char *const kMonthShort[] = {"gen", "feb", "mar", "apr", "mag", "giu", "lug", "ago", "set", "ott", "nov", "dic"};
const char *const kMonthLong[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                                  "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};

QString pad(int v, int width)
{
    return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
}

} // namespace

QString FloatToStr(double value, const FormatSettings &fs)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    // Fifteen significant digits in general form; the exponent is rewritten, so 1e+20 prints
    // "1E20".
    QString s = QString::number(value, 'g', 15);
    s.replace(QLatin1String("e+"), QLatin1String("E"));
    s.replace(QLatin1String("e-"), QLatin1String("E-"));
    s.replace(QLatin1Char('.'), fs.DecimalSeparator);
    return s;
}

QString FormatFloat(const QString &format, double value, const FormatSettings &fs)
{
    if (format.isEmpty())
        return FloatToStr(value, fs);
    const QStringList sections = splitSections(format);
    // The negative section gets the absolute value and no automatic minus, so it shows a sign only
    // through its own literals. An empty second or third section falls back to the first.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty())
        return formatSection(sections[1], -value, false, fs);
    // Only an exact zero picks the zero section; a value that merely rounds to zero uses the other
    // sections.
    if (value == 0 && sections.size() > 2 && !sections[2].isEmpty())
        return formatSection(sections[2], 0, false, fs);
    return formatSection(sections[0], std::fabs(value), value < 0, fs);
}

bool TextToFloat(const QString &text, double &value, const FormatSettings &fs)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    QString sign;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        sign = s.left(1);
        s = s.mid(1);
    }
    // Thousands separators are skipped only where they group three digits.
    auto stripGroups = [&](const QString &intPart, QString &out) {
        // With '.' as separator, "1.234.567" passes, while "12.34" and ".123" fail: only the first
        // group may be shorter than three, and it may not be empty.
        const QStringList groups = intPart.split(fs.ThousandSeparator);
        if (groups.size() == 1) {
            out = intPart;
            return true;
        }
        if (groups[0].isEmpty() || groups[0].size() > 3)
            return false;
        for (int i = 1; i < groups.size(); ++i)
            if (groups[i].size() != 3)
                return false;
        out = groups.join(QString());
        return true;
    };
    QString intPart = s, frac;
    bool hasFrac = false;
    const qsizetype dec = s.indexOf(fs.DecimalSeparator);
    // When both separators are the same character, no decimal part is split off here.
    if (dec >= 0 && fs.DecimalSeparator != fs.ThousandSeparator) {
        intPart = s.left(dec);
        frac = s.mid(dec + 1);
        hasFrac = true;
    }
    QString plain;
    // So "1.5" reads as 1.5, while "1.500" still reads as 1500 because it forms a valid group, and
    // "1.5,2" is refused.
    if (!stripGroups(intPart, plain)) {
        // "1.5" typed with a point: read the point as the decimal mark.
        if (hasFrac || intPart.count(fs.ThousandSeparator) != 1)
            return false;
        const qsizetype p = intPart.indexOf(fs.ThousandSeparator);
        plain = intPart.left(p);
        frac = intPart.mid(p + 1);
        hasFrac = true;
    }
    QString c = sign + plain;
    if (hasFrac)
        c += QLatin1Char('.') + frac;
    // Only characters that C-locale conversion expects may remain, which turns away text such as
    // "inf" or a stray separator.
    for (const QChar ch : c)
        if (!(ch.isDigit() || ch == QLatin1Char('.') || ch == QLatin1Char('-') || ch == QLatin1Char('+') ||
              ch == QLatin1Char('e') || ch == QLatin1Char('E')))
            return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(c, &ok);
    if (!ok)
        return false;
    value = v;
    return true;
}

QString FormatDateTime(const QString &format, const QDateTime &value, const FormatSettings &fs)
{
    // With the default settings, an empty format prints as "dd/mm/yyyy hh:nn:ss".
    const QString fmt = format.isEmpty() ? fs.ShortDateFormat + QLatin1Char(' ') + fs.LongTimeFormat : format;
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    bool afterHour = false;
    const qsizetype n = fmt.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = fmt[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = fmt.indexOf(c, i + 1);
            if (j < 0)
                j = n;
            out += fmt.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        const QChar lc = c.toLower();
        qsizetype run = 1;
        while (i + run < n && fmt[i + run].toLower() == lc)
            ++run;
        if (lc == QLatin1Char('d')) {
            if (run == 1)
                out += QString::number(d.day());
            else if (run == 2)
                out += pad(d.day(), 2);
            else if (run == 3)
                out += QString::fromUtf8(kDayShort[d.dayOfWeek() - 1]);
            else
                out += QString::fromUtf8(kDayLong[d.dayOfWeek() - 1]);
            afterHour = false;
        } else if (lc == QLatin1Char('m')) {
            // An 'm' run after an hour means minutes, as in "hh:mm". Separators and n, s and z
            // runs leave the flag set; only d, m and y runs clear it.
            if (afterHour)
                out += run >= 2 ? pad(t.minute(), 2) : QString::number(t.minute());
            else if (run == 1)
                out += QString::number(d.month());
            else if (run == 2)
                out += pad(d.month(), 2);
            else if (run == 3)
                out += QString::fromUtf8(kMonthShort[d.month() - 1]);
            else
                out += QString::fromUtf8(kMonthLong[d.month() - 1]);
            afterHour = false;
        } else if (lc == QLatin1Char('y')) {
            // One or two y's print the last two digits of the year; three or more print four.
            out += run <= 2 ? pad(d.year() % 100, 2) : pad(d.year(), 4);
            afterHour = false;
        } else if (lc == QLatin1Char('h')) {
            out += run >= 2 ? pad(t.hour(), 2) : QString::number(t.hour());
            afterHour = true;
        } else if (lc == QLatin1Char('n')) {
            out += run >= 2 ? pad(t.minute(), 2) : QString::number(t.minute());
        } else if (lc == QLatin1Char('s')) {
            out += run >= 2 ? pad(t.second(), 2) : QString::number(t.second());
        } else if (lc == QLatin1Char('z')) {
            out += run >= 3 ? pad(t.msec(), 3) : QString::number(t.msec());
        } else if (c == QLatin1Char('/')) {
            // '/' and ':' print the configured separators, once per character of the run; any
            // other character is copied as it is.
            out += QString(run, fs.DateSeparator);
        } else if (c == QLatin1Char(':')) {
            out += QString(run, fs.TimeSeparator);
        } else {
            out += QString(run, c);
        }
        i += run;
    }
    return out;
}

bool TextToDate(const QString &text, QDate &value, const FormatSettings &fs)
{
    QList<int> parts;
    QString cur;
    // Digits build a number and any accepted separator ends it. An empty number, as with two
    // separators together, rejects the text.
    for (const QChar c : text.trimmed()) {
        if (c.isDigit()) {
            cur += c;
        } else if (c == fs.DateSeparator || c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.')) {
            if (cur.isEmpty())
                return false;
            parts << cur.toInt();
            cur.clear();
        } else {
            return false;
        }
    }
    if (cur.isEmpty())
        return false;
    // Only the last part's length is kept, to tell a two-digit year from one written with more
    // digits.
    const bool fourDigitYear = cur.size() > 2;
    parts << cur.toInt();
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    // Order of day, month and year as the short date format writes them.
    const QString f = fs.ShortDateFormat.toLower();
    const qsizetype pd = f.indexOf(QLatin1Char('d')), pm = f.indexOf(QLatin1Char('m')), py = f.indexOf(QLatin1Char('y'));
    int day, month, year;
    if (parts.size() == 2) {
        year = QDate::currentDate().year();
        day = pd < pm ? parts[0] : parts[1];
        month = pd < pm ? parts[1] : parts[0];
    } else {
        // Sorting the letters by position maps text parts to fields. For "dd/mm/yyyy" the
        // positions 0, 3 and 6 send the parts in order to day, month and year; for "yyyy/mm/dd"
        // the first part becomes the year.
        std::array<std::pair<qsizetype, int>, 3> order{{{pd, 0}, {pm, 1}, {py, 2}}};
        std::sort(order.begin(), order.end());
        int v[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k)
            v[order[size_t(k)].second] = parts[k];
        day = v[0];
        month = v[1];
        year = v[2];
        const bool yearLast = order[2].second == 2;
        // Two-digit years pivot at 50: "5/3/24" gives 2024 and "5/3/75" gives 1975. A year written
        // in the last place with more than two digits, as in "5/3/0024", is kept as written.
        if (year < 100 && !(yearLast && fourDigitYear))
            year += year < 50 ? 2000 : 1900;
    }
    // QDate rejects impossible days, so "31/02/2024" fails.
    const QDate d(year, month, day);
    if (!d.isValid())
        return false;
    value = d;
    return true;
}

bool TextToDateTime(const QString &text, QDateTime &value, const FormatSettings &fs)
{
    const QString s = text.trimmed();
    const qsizetype sp = s.indexOf(QLatin1Char(' '));
    QDate d;
    if (!TextToDate(sp < 0 ? s : s.left(sp), d, fs))
        return false;
    QTime t(0, 0);
    if (sp >= 0) {
        // The time after the first space may use ':' or '.': "05/03/2024 14.30" gives 14:30:00,
        // and QTime::isValid refuses hours past 23 or minutes past 59.
        const QStringList hms = s.mid(sp + 1).trimmed().split(QRegularExpression(QStringLiteral("[:.]")));
        if (hms.size() < 2 || hms.size() > 3)
            return false;
        bool ok1, ok2, ok3 = true;
        const int h = hms[0].toInt(&ok1), m = hms[1].toInt(&ok2), sec = hms.size() > 2 ? hms[2].toInt(&ok3) : 0;
        if (!ok1 || !ok2 || !ok3 || !QTime::isValid(h, m, sec))
            return false;
        t = QTime(h, m, sec);
    }
    value = QDateTime(d, t);
    return true;
}
