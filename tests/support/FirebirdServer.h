#pragma once
// A Firebird server on 127.0.0.1 for remote-provider tests, started on first
// use and stopped when the test program ends.
#include <QString>

namespace testfb {

// Starts the server when needed; false (with REASON) when it cannot run here.
bool ensureServer(QString *reason);
// The SYSDBA password the server accepts.
QString serverPassword();
// Stops the server if this process started it.
void stopServer();

} // namespace testfb
