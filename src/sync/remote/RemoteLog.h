#pragma once
// Where the connections write their warnings: one whole line per call.
#include <QString>

#include <functional>

using RemoteLog = std::function<void(const QString &line)>;
