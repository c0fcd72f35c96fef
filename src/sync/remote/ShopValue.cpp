/*
 * Converts raw text-protocol bytes to a QVariant according to the column kind, and maps the
 * tunnel's kind names to those kinds.
 */
#include "sync/remote/ShopValue.h"

QVariant ShopValue::fromText(Kind kind, const QByteArray &raw)
{
    switch (kind) {
    case Kind::Integer: {
        bool ok = false;
        const qlonglong v = raw.toLongLong(&ok);
        if (ok)
            return v;
        // Reached for numbers above the signed 64-bit range, such as a large BIGINT UNSIGNED; text
        // that fits neither gives 0.
        return raw.toULongLong();
    }
    case Kind::Float:
        return raw.toDouble();
    case Kind::Binary:
        return raw;
    case Kind::Text:
        break;
    }
    return QString::fromUtf8(raw);
}

ShopValue::Kind ShopValue::kindFromName(const QString &name)
{
    if (name == QLatin1String("int"))
        return Kind::Integer;
    if (name == QLatin1String("float"))
        return Kind::Float;
    if (name == QLatin1String("binary"))
        return Kind::Binary;
    // Any name not matched, "text" included, reads as Text.
    return Kind::Text;
}
