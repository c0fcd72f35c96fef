#pragma once
// A Firebird server on 127.0.0.1 for remote-provider tests, started on first
// use and stopped when the test program ends. It runs from a root folder of
// its own, with its own security database and a free port: a test run leaves
// the machine's Firebird as it found it.
#include <QString>

namespace testfb {

// Starts the server when needed; false (with REASON) when it cannot run here.
bool ensureServer(QString *reason);
// The SYSDBA password the server accepts.
QString serverPassword();
// The server part of a location: "127.0.0.1/PORT".
QString serverHost();
// Stops the server if this process started it.
void stopServer();

} // namespace testfb
