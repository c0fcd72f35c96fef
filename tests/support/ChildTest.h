#pragma once
// Runs one disabled test of the running test program in a child process, for
// tests that kill a program half-way; ENV adds to the child's environment.
#include <QMap>
#include <QProcess>
#include <QString>

namespace testchild {
struct Result
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = -1;
    QString output; // standard output and error
};
// OWN_NETWORK runs the child in a network namespace of its own, with only a
// loopback: for children that use a system configuration which would
// otherwise look around the machine's network.
Result run(const QString &testName, const QMap<QString, QString> &env, bool ownNetwork = false);
// Whether this machine lets a test give a child its own network namespace.
bool canIsolateNetwork();
} // namespace testchild
