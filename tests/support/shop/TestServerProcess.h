#pragma once
// A server process for tests: bound to 127.0.0.1, ended with TERM, and told
// by the kernel to end with the test program should that die first.
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class TestServerProcess
{
public:
    ~TestServerProcess();

    // Starts PROGRAM with ARGS, output to LOGFILE, and waits until PORT on
    // 127.0.0.1 accepts connections. Returns false with ERROR set otherwise.
    bool start(const QString &program, const QStringList &args, const QString &logFile, int port,
               QString *error, int timeoutMs = 30000);
    void stop();
    bool isRunning() const;

    // A port on 127.0.0.1 nobody listens on now.
    static int freePort();
    // A run of COUNT consecutive free ports; returns the first.
    static int freePortRange(int count);
    static bool canConnect(int port);
    // Runs a helper program to its end; false with ERROR (its output) otherwise.
    static bool run(const QString &program, const QStringList &args, QString *error, int timeoutMs = 60000);

private:
    std::unique_ptr<QProcess> m_process;
};
