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
Result run(const QString &testName, const QMap<QString, QString> &env);
} // namespace testchild
