#pragma once
// Runs the command-line program the build made, as a user's shell would.
#include <QString>
#include <QStringList>

struct CliRun
{
    int code;
    QString out, err;
};

// ARGS start with the command ("import", "export", ...). EXE defaults to the
// build's varnok-cli; WORKINGDIR to the test's own.
CliRun RunCli(const QStringList &args, const QString &exe = {}, const QString &workingDir = {});
