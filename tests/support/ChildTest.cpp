#include "ChildTest.h"

#include <QCoreApplication>

namespace testchild {

Result run(const QString &testName, const QMap<QString, QString> &env)
{
    QProcess child;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        e.insert(it.key(), it.value());
    child.setProcessEnvironment(e);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + testName});
    Result r;
    r.finished = child.waitForFinished(120000);
    r.status = child.exitStatus();
    r.code = child.exitCode();
    r.output = QString::fromLocal8Bit(child.readAll());
    return r;
}

} // namespace testchild
