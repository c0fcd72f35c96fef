/*
 * A label that shows a prefix, a space, then a version value. The values come from compile-time
 * macros; unless both macros are defined, every key shows "?".
 */
#include "app/VersionStaticText.h"

TVersionStaticText::TVersionStaticText(const QString &prefix, const QString &key, QWidget *parent) : QLabel(parent)
{
    setText(prefix + QLatin1Char(' ') + VersionValue(key));
}

QString TVersionStaticText::VersionValue(const QString &key)
{
#if defined(VARNOK_PRODUCT_NAME) && defined(VARNOK_FILE_VERSION)
    if (key == QLatin1String("ProductName"))
        return QStringLiteral(VARNOK_PRODUCT_NAME);
    if (key == QLatin1String("FileVersion"))
        return QStringLiteral(VARNOK_FILE_VERSION);
    // With the macros defined, a key other than the two known ones shows "Errore!".
    return QStringLiteral("Errore!");
#else
    Q_UNUSED(key);
    return QStringLiteral("?");
#endif
}
