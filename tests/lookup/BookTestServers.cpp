/*
 * Starts and finds the two local book servers the lookup tests use: a Python script that answers
 * HTTP requests from the fixtures folder, and yaz-ztest for Z39.50. Each instance() keeps its
 * server in a function-local static, so the first successful call starts the process on a free
 * port and later calls return the same object. A failed start leaves the static empty, so the next
 * call tries again. Each server writes its logs into its own QTemporaryDir, and requests() and
 * log() read those files back so tests can check what was asked.
 */
#include "BookTestServers.h"

#include "support/TestPaths.h"

#include <QFile>

#include <memory>

QString BookTestServer::fixtures()
{
    return testpaths::sourceDir() + QStringLiteral("/tests/lookup/fixtures");
}

BookTestServer *BookTestServer::instance(QString *error)
{
    // Lives until the test program exits, so one server process serves every test that asks for
    // it.
    static std::unique_ptr<BookTestServer> server;
    if (server)
        return server.get();
    // Built in a local and moved into the static only after start() succeeds, so a failed start is
    // retried on the next call instead of being cached.
    auto s = std::make_unique<BookTestServer>();
    s->m_port = TestServerProcess::freePort();
    const QString script = testpaths::sourceDir() + QStringLiteral("/tests/lookup/book_server.py");
    // Debian's interpreter: the one first on PATH may lack the standard modules' build.
    if (!s->m_process.start(
            QStringLiteral("/usr/bin/python3"),
            {script, QString::number(s->m_port), fixtures(), s->m_dir.filePath(QStringLiteral("requests.log"))},
            s->m_dir.filePath(QStringLiteral("server.log")), s->m_port, error, 15000))
        return nullptr;
    server = std::move(s);
    return server.get();
}

QString BookTestServer::url(const QString &mode) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(mode);
}

QStringList BookTestServer::requests() const
{
    QFile f(m_dir.filePath(QStringLiteral("requests.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty piece after the last newline, so a log of two lines gives two
    // entries; a missing file gives an empty list.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void BookTestServer::clearLog()
{
    // After the file is removed, requests() returns nothing until the server logs a new request.
    QFile::remove(m_dir.filePath(QStringLiteral("requests.log")));
}

ZTestServer *ZTestServer::instance(QString *error)
{
    static std::unique_ptr<ZTestServer> server;
    if (server)
        return server.get();
    // Same start-once pattern as BookTestServer::instance, with yaz-ztest writing its own log (-l)
    // into the temporary folder.
    auto s = std::make_unique<ZTestServer>();
    s->m_port = TestServerProcess::freePort();
    if (!s->m_process.start(QStringLiteral("yaz-ztest"),
                            {QStringLiteral("-l"), s->m_dir.filePath(QStringLiteral("ztest.log")),
                             QStringLiteral("tcp:127.0.0.1:%1").arg(s->m_port)},
                            s->m_dir.filePath(QStringLiteral("out.log")), s->m_port, error, 15000))
        return nullptr;
    server = std::move(s);
    return server.get();
}

QString ZTestServer::address(const QString &database) const
{
    return QStringLiteral("127.0.0.1:%1/%2").arg(m_port).arg(database);
}

QString ZTestServer::log() const
{
    QFile f(m_dir.filePath(QStringLiteral("ztest.log")));
    // A log that cannot be opened reads as empty text, so contains() checks on it simply fail.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
