#pragma once
// Turns a value as MySQL's text protocol sends it into the QVariant the rest
// of the program sees. Direct and tunnel results both pass through here, so a
// FLOAT reads the same over either connection.
#include <QByteArray>
#include <QString>
#include <QVariant>

class ShopValue
{
public:
    enum class Kind { Integer, Float, Text, Binary };

    static QVariant fromText(Kind kind, const QByteArray &raw);
    // Names used by the tunnel's protocol ("int", "float", "text", "binary").
    static Kind kindFromName(const QString &name);
};
