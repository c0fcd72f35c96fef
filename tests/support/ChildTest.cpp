/*
 * Starts the running test program again as a child process to run one named test, optionally
 * inside a new network namespace through unshare, and collects its exit state and merged output.
 */
#include "ChildTest.h"

#include <QCoreApplication>

namespace testchild {

bool canIsolateNetwork()
{
    // Runs "unshare --net -- true". Only a normal exit with code 0 within ten seconds counts, so a
    // missing unshare or a refused namespace gives false.
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("--net"), QStringLiteral("--"), QStringLiteral("true")});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

Result run(const QString &testName, const QMap<QString, QString> &env, bool ownNetwork)
{
    QProcess child;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        e.insert(it.key(), it.value());
    child.setProcessEnvironment(e);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + testName};
    if (ownNetwork) {
        args.prepend(QCoreApplication::applicationFilePath());
        // The command becomes "unshare --net -- <program> --gtest_also_run_disabled_tests
        // --gtest_filter=NAME".
        args = QStringList{QStringLiteral("--net"), QStringLiteral("--")} + args;
        child.start(QStringLiteral("unshare"), args);
    } else {
        child.start(QCoreApplication::applicationFilePath(), args);
    }
    Result r;
    // A child still running after two minutes leaves finished false, and its status and code are
    // read as they stand.
    r.finished = child.waitForFinished(120000);
    r.status = child.exitStatus();
    r.code = child.exitCode();
    r.output = QString::fromLocal8Bit(child.readAll());
    return r;
}

} // namespace testchild
