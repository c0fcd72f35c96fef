#include "TestServerProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>

namespace {

// True when a socket can bind PORT on the loopback address right now; the socket is closed at
// once.
bool bindable(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

} // namespace

TestServerProcess::~TestServerProcess()
{
    stop();
}

int TestServerProcess::freePort()
{
    // Binding to port 0 lets the kernel pick an unused port, which getsockname then reads back.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

int TestServerProcess::freePortRange(int count)
{
    // Each attempt picks a random start between 20000 and 30000 and checks every port of the run.
    // For example, count 3 with start 25000 checks 25000, 25001 and 25002. Returns 0 when all 200
    // attempts fail.
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pick(20000, 30000);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int first = pick(random);
        bool ok = true;
        for (int p = first; p < first + count && ok; ++p)
            ok = bindable(p);
        if (ok)
            return first;
    }
    return 0;
}

bool TestServerProcess::canConnect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A successful connect means something is listening; a refusal or an error gives false.
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

bool TestServerProcess::run(const QString &program, const QStringList &args, QString *error, int timeoutMs)
{
    QProcess p;
    // Merged channels put stderr into the text returned in ERROR, trimmed to its last 2000
    // characters.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted() || !p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit
        || p.exitCode() != 0) {
        // A helper still running after the timeout is killed and waited for before the QProcess
        // goes out of scope.
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
        *error = QStringLiteral("%1 non riuscito: %2 %3").arg(program, p.errorString(),
                                                              QString::fromLocal8Bit(p.readAll()).right(2000));
        return false;
    }
    return true;
}

bool TestServerProcess::start(const QString &program, const QStringList &args, const QString &logFile, int port,
                              QString *error, int timeoutMs)
{
    // Any earlier process is stopped first, so one object owns at most one server.
    stop();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardOutputFile(logFile);
    m_process->setStandardInputFile(QProcess::nullDevice());
    // Runs in the child: PR_SET_PDEATHSIG asks the Linux kernel to send SIGTERM when the parent
    // dies, so the server does not outlive a crashed test program.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process->start(program, args);
    if (!m_process->waitForStarted()) {
        *error = QStringLiteral("%1 non avviato: %2").arg(program, m_process->errorString());
        m_process.reset();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    // Each pass waits up to 100 ms for an exit, which also spaces out the connection attempts.
    while (timer.elapsed() < timeoutMs) {
        if (canConnect(port))
            return true;
        // The process ended before the port opened. The log file holds its output, because stdout
        // was redirected there.
        if (m_process->waitForFinished(100)) {
            QFile log(logFile);
            log.open(QIODevice::ReadOnly);
            *error = QStringLiteral("%1 terminato subito: %2").arg(program, QString::fromLocal8Bit(log.readAll()).right(2000));
            m_process.reset();
            return false;
        }
    }
    *error = QStringLiteral("%1 non risponde sulla porta %2").arg(program).arg(port);
    // Timed out: the process, still running, is ended before returning.
    stop();
    return false;
}

bool TestServerProcess::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

void TestServerProcess::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        // Allows up to 15 s for a clean exit after TERM, then sends KILL and waits up to 5 s more.
        if (!m_process->waitForFinished(15000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}
