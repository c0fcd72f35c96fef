#pragma once
// The built-in upgrade statements, by the schema revision they lead to.
#include <QString>
#include <QStringList>

namespace SQLUpdate {

constexpr int FirstRevision = 18;
constexpr int CurrentRevision = 25;
constexpr int CurrentHighVersion = 1;
constexpr int CurrentLowVersion = 2;
constexpr int CurrentBuild = 63;

// The script for REVISION (empty when none is needed). Throws std::out_of_range
// below FirstRevision or above CurrentRevision: such files cannot be upgraded.
QString scriptFor(int revision);

// What is still to do for REVISION on a table LIBRI that has LIBRICOLUMNS:
// the script of scriptFor(), or the rest of it when a run was interrupted
// half-way (revision 20 renames, adds, copies and drops in separate commits).
QString remainingScript(int revision, const QStringList &libriColumns);

} // namespace SQLUpdate
