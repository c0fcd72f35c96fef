#include "FirebirdServer.h"

#include "TestPaths.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <memory>

namespace testfb {

namespace {

// Process-wide state of the one test server. TRIED and REASON let later calls repeat the first
// outcome without starting it again.
struct Server
{
    ~Server() { stop(); }
    void stop()
    {
        // Asks the server to end, kills it after five seconds, and then waits up to two more
        // seconds for it to exit.
        if (process && process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(2000);
        }
        process.reset();
        // Dropping the temporary root deletes its configuration, lock folder and security
        // database.
        root.reset();
        running = false;
    }
    std::unique_ptr<QTemporaryDir> root;
    std::unique_ptr<QProcess> process;
    bool tried = false;
    bool running = false;
    quint16 port = 0;
    QString reason;
};

Server &server()
{
    // A function-local static, so the server is stopped by the destructor when the program exits.
    static Server s;
    return s;
}

const char kServerBin[] = "/usr/sbin/firebird";
const char kIsql[] = "/usr/bin/isql-fb";

bool portOpen(quint16 port)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    return s.waitForConnected(200);
}

// A port nobody listens on now, so a server of the machine's own is never in the way.
quint16 freePort()
{
    QTcpServer probe;
    // Listening on port 0 lets the system choose a free port. The probe closes when it goes out of
    // scope, leaving the port free for the server, and 0 means none could be had.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Stores WHY for later calls as well as for this caller, and returns false so callers can return
// it directly.
bool fail(Server &s, QString *reason, const QString &why)
{
    s.reason = why;
    if (reason)
        *reason = why;
    return false;
}

} // namespace

QString serverPassword() { return QStringLiteral("varnoktest"); }

QString serverHost()
{
    return QStringLiteral("127.0.0.1/%1").arg(server().port);
}

bool ensureServer(QString *reason)
{
    Server &s = server();
    // TRIED is set before any check below, so a failed start is never retried in this process.
    if (s.tried) {
        if (reason)
            *reason = s.reason;
        return s.running;
    }
    s.tried = true;
    if (!QFileInfo::exists(QString::fromLatin1(kServerBin)) || !QFileInfo::exists(QString::fromLatin1(kIsql)))
        return fail(s, reason, QStringLiteral("the Firebird server package is not installed"));
    s.port = freePort();
    if (s.port == 0)
        return fail(s, reason, QStringLiteral("no free port on 127.0.0.1"));

    // A root of its own: configuration, lock folder and a security database
    // made here, so the machine's own security database is never touched.
    s.root = std::make_unique<QTemporaryDir>();
    const QDir root(s.root->path());
    const QString security = root.filePath(QStringLiteral("security3.fdb"));
    const QDir sys(fb::Environment::systemEngineDir());
    // Links every entry of the system engine folder into the root, except the two configuration
    // files, which are written below.
    for (const QFileInfo &e : sys.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
        if (e.fileName() != QLatin1String("firebird.conf") && e.fileName() != QLatin1String("databases.conf"))
            QFile::link(e.absoluteFilePath(), root.filePath(e.fileName()));
    const auto writeConf = [&](const QString &name, const QString &text) {
        QFile f(root.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
    };
    if (!root.mkpath(QStringLiteral("lock")) ||
        !writeConf(QStringLiteral("firebird.conf"),
                   QStringLiteral("ServerMode = SuperClassic\nRemoteBindAddress = 127.0.0.1\nRemoteServicePort = %1\n"
                                  "SecurityDatabase = %2\n")
                       .arg(s.port)
                       .arg(security)) ||
        !writeConf(QStringLiteral("databases.conf"),
                   QStringLiteral("security.db = %1\n{\n\tRemoteAccess = false\n}\n").arg(security)))
        return fail(s, reason, QStringLiteral("cannot write the server configuration"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // FIREBIRD points both isql and the server at the root's configuration.
    env.insert(QStringLiteral("FIREBIRD"), root.path());
    {
        // The embedded engine of this root creates the security database and
        // its SYSDBA; user management goes to the root's security database.
        QProcessEnvironment own = env;
        // isql runs the root's embedded engine with a lock folder inside the root.
        own.insert(QStringLiteral("FIREBIRD_LOCK"), root.filePath(QStringLiteral("lock")));
        QProcess isql;
        isql.setProcessEnvironment(own);
        isql.setProcessChannelMode(QProcess::MergedChannels);
        isql.start(QString::fromLatin1(kIsql),
                   {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-q"), QStringLiteral("-b")});
        // Creates the security database and gives SYSDBA the test password through the Srp plugin,
        // then commits.
        isql.write(
            QStringLiteral("CREATE DATABASE '%1';\nCREATE USER SYSDBA PASSWORD '%2' USING PLUGIN Srp;\nCOMMIT;\n")
                .arg(security, serverPassword())
                .toUtf8());
        isql.closeWriteChannel();
        // A failed isql run fails with its merged output as the reason.
        if (!isql.waitForFinished(60000) || isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0)
            return fail(s, reason,
                        QStringLiteral("cannot make the server's security database: ") +
                            QString::fromLocal8Bit(isql.readAll()));
    }

    s.process = std::make_unique<QProcess>();
    // The same lock folder as this process, so both may open one file.
    env.insert(QStringLiteral("FIREBIRD_LOCK"), fb::Environment::root() + QStringLiteral("/lock"));
    s.process->setProcessEnvironment(env);
    s.process->setProcessChannelMode(QProcess::MergedChannels);
    // "-e" gives the server the root as its folder.
    s.process->start(QString::fromLatin1(kServerBin), {QStringLiteral("-e"), root.path()});
    if (!s.process->waitForStarted(5000))
        return fail(s, reason, QStringLiteral("the server did not start: ") + s.process->errorString());
    // Polls up to 100 times at 50 ms, about five seconds in all, until the port accepts a
    // connection.
    for (int i = 0; i < 100 && !portOpen(s.port); ++i)
        QThread::msleep(50);
    s.running = portOpen(s.port);
    // If the port never opens, the reason includes the server's own output.
    if (!s.running)
        s.reason = QStringLiteral("the server did not listen on %1: ").arg(serverHost()) +
                   QString::fromLocal8Bit(s.process->readAll());
    if (reason)
        *reason = s.reason;
    return s.running;
}

void stopServer() { server().stop(); }

} // namespace testfb
