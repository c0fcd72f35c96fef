#pragma once
// The program's own Firebird root and lock folders. They must be in place
// before the first attach: the engine reads them once, when it loads.
#include <QString>

namespace fb {

class Environment
{
public:
    // Creates ROOT (firebird.conf with SuperClassic, links to the system's
    // engine files) and ROOT/lock, and points the client library at them.
    // Later calls do nothing. Throws fb::Error when the folder cannot be made.
    static void prepare(const QString &root);
    // The folder passed to prepare(), empty before.
    static QString root();
    // The system's engine folder (plugins, intl, messages).
    static QString systemEngineDir();
};

} // namespace fb
