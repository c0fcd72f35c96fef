#pragma once
// The program's own Firebird root and lock folders. They must be in place
// before the first attach: the engine reads them once, when it loads.
#include <QString>

namespace fb {

class Environment
{
public:
    // Creates ROOT (firebird.conf with SuperClassic, links to the system's
    // engine files) and the LOCK folder (ROOT/lock when empty) and TEMP folder
    // (the engine's default when empty), and points the client library at them.
    // Later calls do nothing. Throws fb::Error when a folder cannot be made.
    static void prepare(const QString &root, const QString &lock = {}, const QString &temp = {});
    // prepare() with the folders of the program's layout (core/AppPaths).
    static void prepareForProgram();
    // The folder passed to prepare(), empty before.
    static QString root();
    // The system's engine folder (plugins, intl, messages).
    static QString systemEngineDir();
};

} // namespace fb
