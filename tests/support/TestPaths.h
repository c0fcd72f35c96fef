#pragma once
// Where the build put things, for tests.
#include <QString>

namespace testpaths {
// The program's output folder (template catalogue, Firebird root, programs).
QString binDir();
// The repository's top folder.
QString sourceDir();
// The template catalogue built into the output folder.
QString templateCatalogue();
} // namespace testpaths
