#pragma once
// The built-in upgrade statements, by the schema revision they lead to.
#include <QString>

namespace SQLUpdate {

constexpr int FirstRevision = 18;
constexpr int CurrentRevision = 25;
constexpr int CurrentHighVersion = 1;
constexpr int CurrentLowVersion = 2;
constexpr int CurrentBuild = 63;

// The script for REVISION (empty when none is needed). Throws std::out_of_range
// below FirstRevision or above CurrentRevision: such files cannot be upgraded.
QString scriptFor(int revision);

} // namespace SQLUpdate
