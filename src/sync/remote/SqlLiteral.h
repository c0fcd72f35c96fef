#pragma once
// SQL text for values and names sent to the shop's MySQL server. Text goes
// out so that no content can end a literal: quotes are doubled, and text with
// backslashes or NUL bytes is sent as a hex literal, which reads the same
// whatever the server's sql_mode (NO_BACKSLASH_ESCAPES included).
#include <QByteArray>
#include <QString>
#include <QVariant>

class SqlLiteral
{
public:
    // NULL for an invalid or null variant; numbers as digits; bool as 1/0;
    // text and dates quoted; QByteArray as a binary hex literal.
    // Throws ShopError for values SQL cannot hold (NaN, infinity, other types).
    static QString quote(const QVariant &value);
    static QString text(const QString &value);
    static QString bytes(const QByteArray &value);
    static QString number(double value);
    // A table or column name in back-ticks.
    static QString identifier(const QString &name);
};
