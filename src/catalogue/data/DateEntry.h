#pragma once
// The typing rule of the purchase and sale dates, entered through the mask
// "99/99/9999;1; ": blank month and year places are completed from today,
// the blank mask clears the date, and an impossible date is refused.
// Free of widgets and of the clock, so the data module's text handlers can
// call it with appClock().today().
#include <QDate>
#include <QString>

class DateEntry
{
public:
    enum class Outcome { Clear, Set, Invalid };
    struct Result
    {
        Outcome outcome = Outcome::Invalid;
        QDate date; // Set only
    };

    static Result parse(const QString &typed, const QDate &today);
};
