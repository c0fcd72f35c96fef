#pragma once
// Program-wide number and date formatting, with the classic FormatFloat and
// FormatDateTime picture rules. Italian separators unless changed.
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

struct FormatSettings
{
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QLatin1Char('.');
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");

    // The settings every field uses.
    static FormatSettings &global();
};

// "#,##0.00", "0.00", "0 %", "0", sections "pos;neg;zero", quoted literals.
QString FormatFloat(const QString &format, double value, const FormatSettings &fs = FormatSettings::global());
// Shortest general form with the decimal separator (15 significant digits).
QString FloatToStr(double value, const FormatSettings &fs = FormatSettings::global());
// Reads a number written with the decimal separator (a '.' is accepted too when
// it cannot be a thousands separator); thousands separators in their places are skipped.
bool TextToFloat(const QString &text, double &value, const FormatSettings &fs = FormatSettings::global());
// d, dd, ddd, dddd, m, mm, mmm, mmmm, yy, yyyy, h, hh, n, nn, s, ss, z, zzz, "/", ":", quoted literals.
QString FormatDateTime(const QString &format, const QDateTime &value, const FormatSettings &fs = FormatSettings::global());
// Day, month and year in ShortDateFormat's order; the year may be left out (current year).
bool TextToDate(const QString &text, QDate &value, const FormatSettings &fs = FormatSettings::global());
// A date, optionally followed by a time h:n[:s].
bool TextToDateTime(const QString &text, QDateTime &value, const FormatSettings &fs = FormatSettings::global());
