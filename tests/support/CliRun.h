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

// A copy of varnok-cli in FOLDER, for a run that is killed on purpose. The
// embedded engine keeps a lock table per catalogue file, named after the
// file's inode, in the lock folder beside the program; a killed engine leaves
// its table behind, and a fresh catalogue that gets the same inode in another
// test met it and lost its attachment ("connection shutdown"). The copy
// keeps its engine folder, and what a kill leaves there, to itself.
QString PrivateCliCopy(const QString &folder);
