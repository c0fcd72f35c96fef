/*
 * Renders QVariant values, text, bytes, finite doubles and names as MySQL literals. quote() picks
 * the form from the variant's type and passes strings, bytes, doubles and formatted dates on to
 * text(), bytes() and number(); any other type throws ShopError.
 */
#include "sync/remote/SqlLiteral.h"

#include "sync/remote/ShopError.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <cmath>

QString SqlLiteral::quote(const QVariant &value)
{
    // Checked before the type switch, so a null QString or null QDate gives NULL rather than an
    // empty literal.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return number(value.toDouble());
    case QMetaType::QString:
        return text(value.toString());
    case QMetaType::QByteArray:
        return bytes(value.toByteArray());
    case QMetaType::QDate:
        // Dates and times go out as quoted text in MySQL's own formats; the milliseconds of a
        // QTime or QDateTime are not sent.
        return text(value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case QMetaType::QTime:
        return text(value.toTime().toString(QStringLiteral("hh:mm:ss")));
    case QMetaType::QDateTime:
        return text(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    default:
        throw ShopError(QStringLiteral("Valore non rappresentabile in SQL (tipo %1)")
                            .arg(QString::fromLatin1(value.typeName())));
    }
}

QString SqlLiteral::text(const QString &value)
{
    if (value.contains(QLatin1Char('\\')) || value.contains(QChar(0)))
        return QStringLiteral("_utf8mb4 X'%1'").arg(QString::fromLatin1(value.toUtf8().toHex()));
    QString out;
    // Two extra characters for the surrounding quotes; each doubled quote grows the string past
    // this.
    out.reserve(value.size() + 2);
    out += QLatin1Char('\'');
    for (QChar c : value) {
        // Doubling is the only escape this path needs: O'Neil becomes 'O''Neil'.
        if (c == QLatin1Char('\''))
            out += QLatin1Char('\'');
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

QString SqlLiteral::bytes(const QByteArray &value)
{
    return QStringLiteral("_binary X'%1'").arg(QString::fromLatin1(value.toHex()));
}

QString SqlLiteral::number(double value)
{
    if (!std::isfinite(value))
        throw ShopError(QStringLiteral("Numero non valido per SQL"));
    // The shortest form that reads back as the same double: 0.1 gives "0.1", 1e20 gives "1e+20".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString SqlLiteral::identifier(const QString &name)
{
    QString out = name;
    // A name a`b becomes `a``b`.
    out.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + out + QLatin1Char('`');
}
