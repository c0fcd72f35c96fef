#include "FirebirdServer.h"

#include "TestPaths.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbEnvironment.h"
#include "catalogue/fb/FbError.h"
#include "catalogue/fb/FbScript.h"
#include "catalogue/fb/FbTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <memory>

namespace testfb {

namespace {

struct Server
{
    ~Server() { stop(); }
    void stop()
    {
        if (process && process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(2000);
        }
        process.reset();
        root.reset();
        running = false;
    }
    std::unique_ptr<QTemporaryDir> root;
    std::unique_ptr<QProcess> process;
    bool tried = false;
    bool running = false;
    QString reason;
};

Server &server()
{
    static Server s;
    return s;
}

const char kSecurityDb[] = "/var/lib/firebird/3.0/system/security3.fdb";
const char kServerBin[] = "/usr/sbin/firebird";

bool portOpen()
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), 3050);
    return s.waitForConnected(200);
}

} // namespace

QString serverPassword() { return QStringLiteral("varnoktest"); }

bool ensureServer(QString *reason)
{
    Server &s = server();
    if (s.tried) {
        if (reason)
            *reason = s.reason;
        return s.running;
    }
    s.tried = true;
    if (!QFileInfo::exists(QString::fromLatin1(kServerBin)) || !QFileInfo::exists(QString::fromLatin1(kSecurityDb))) {
        s.reason = QStringLiteral("the Firebird server package is not installed");
        if (reason)
            *reason = s.reason;
        return false;
    }
    if (portOpen()) {
        s.reason = QStringLiteral("port 3050 is taken by another program");
        if (reason)
            *reason = s.reason;
        return false;
    }
    try {
        // A known SYSDBA password, set through the embedded engine.
        fb::Connection sec;
        sec.attach(QString(), QString::fromLatin1(kSecurityDb), {QStringLiteral("SYSDBA"), QString()});
        fb::Transaction tr(sec);
        fb::Script::run(tr, QStringLiteral("CREATE OR ALTER USER SYSDBA PASSWORD '%1' USING PLUGIN Srp; COMMIT;")
                                .arg(serverPassword()));
        sec.detach();
    } catch (const fb::Error &e) {
        s.reason = QStringLiteral("cannot set the server password: ") + e.text();
        if (reason)
            *reason = s.reason;
        return false;
    }

    s.root = std::make_unique<QTemporaryDir>();
    const QDir root(s.root->path());
    const QDir sys(fb::Environment::systemEngineDir());
    for (const QFileInfo &e : sys.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
        if (e.fileName() != QLatin1String("firebird.conf"))
            QFile::link(e.absoluteFilePath(), root.filePath(e.fileName()));
    QFile conf(root.filePath(QStringLiteral("firebird.conf")));
    conf.open(QIODevice::WriteOnly);
    conf.write("ServerMode = SuperClassic\nRemoteBindAddress = 127.0.0.1\n");
    conf.close();

    s.process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root.path());
    // The same lock folder as this process, so both may open one file.
    env.insert(QStringLiteral("FIREBIRD_LOCK"), fb::Environment::root() + QStringLiteral("/lock"));
    s.process->setProcessEnvironment(env);
    s.process->setProcessChannelMode(QProcess::MergedChannels);
    s.process->start(QString::fromLatin1(kServerBin), {QStringLiteral("-e"), root.path()});
    if (!s.process->waitForStarted(5000)) {
        s.reason = QStringLiteral("the server did not start: ") + s.process->errorString();
        if (reason)
            *reason = s.reason;
        return false;
    }
    for (int i = 0; i < 100 && !portOpen(); ++i)
        QThread::msleep(50);
    s.running = portOpen();
    if (!s.running)
        s.reason = QStringLiteral("the server did not listen on 127.0.0.1:3050: ") +
                   QString::fromLocal8Bit(s.process->readAll());
    if (reason)
        *reason = s.reason;
    return s.running;
}

void stopServer() { server().stop(); }

} // namespace testfb
