/*
 * Builds and parses the preference strings that remember the chosen acquisition device.
 */
#include "images/engine/DeviceChoice.h"

QString DeviceChoice::VideoPreference(int formatIndex, const QString &input)
{
    return QStringLiteral("W%1|%2").arg(formatIndex).arg(input);
}

QString DeviceChoice::ScannerPreference(const QString &source)
{
    return QStringLiteral("S") + source;
}

RememberedDevice DeviceChoice::Parse(const QString &preference)
{
    RememberedDevice r;
    if (preference.startsWith(QLatin1Char('W'))) {
        r.kind = DeviceKind::Video;
        const QString rest = preference.mid(1);
        // Only the first bar splits: "W2|Cam|B" gives format 2 and input "Cam|B"; text before the
        // bar that is not a number gives format 0.
        const qsizetype bar = rest.indexOf(QLatin1Char('|'));
        if (bar < 0) {
            r.name = rest;
        } else {
            r.formatIndex = rest.left(bar).toInt();
            r.name = rest.mid(bar + 1);
        }
    } else if (preference.startsWith(QLatin1Char('S'))) {
        r.kind = DeviceKind::Scanner;
        r.name = preference.mid(1);
    }
    return r;
}
