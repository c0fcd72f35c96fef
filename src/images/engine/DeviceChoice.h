#pragma once
// The image devices as the acquisition window lists them ("W " video inputs,
// then "S " scanner sources) and the remembered device of the preference
// Scanner: "W<format index>|<input name>" or "S<source>".
#include <QList>
#include <QString>

enum class DeviceKind { None, Video, Scanner };

struct DeviceEntry
{
    QString text; // as listed, with its two-character prefix
    DeviceKind kind = DeviceKind::None;
    QString name() const { return text.mid(2); }
};

struct RememberedDevice
{
    DeviceKind kind = DeviceKind::None;
    int formatIndex = 0;
    QString name;
};

namespace DeviceChoice {

QString VideoPreference(int formatIndex, const QString &input);
QString ScannerPreference(const QString &source);
// "W" without "|" is format 0 of the input named by the rest; anything
// else that is not "W…" or "S…" remembers nothing.
RememberedDevice Parse(const QString &preference);

} // namespace DeviceChoice
