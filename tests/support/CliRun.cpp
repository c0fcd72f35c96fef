/*
 * Runs varnok-cli, or another given program, and returns its exit code with standard output and
 * error read as UTF-8. It can also place a private executable copy of varnok-cli in a folder.
 */
#include "support/CliRun.h"

#include "support/TestPaths.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

CliRun RunCli(const QStringList &args, const QString &exe, const QString &workingDir)
{
    QProcess p;
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    p.start(exe.isEmpty() ? testpaths::binDir() + QStringLiteral("/varnok-cli") : exe, args);
    // A run longer than two minutes fails the test, but its partial results are still returned.
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QString PrivateCliCopy(const QString &folder)
{
    const QString copy = folder + QStringLiteral("/varnok-cli");
    // An existing copy is reused as it is. A new copy gets the owner execute bit added.
    if (!QFile::exists(copy)) {
        EXPECT_TRUE(QFile::copy(testpaths::binDir() + QStringLiteral("/varnok-cli"), copy));
        QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner);
    }
    return copy;
}
