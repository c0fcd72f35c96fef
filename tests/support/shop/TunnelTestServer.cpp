/*
 * Sets up the tunnel script for tests. start copies tunnel.php from the source tree into a fresh
 * temporary folder and writes a PHP config beside it, holding a new random password and the target
 * database. It then serves that folder with PHP's built-in web server on a free loopback port.
 * settings() turns the running server into connection settings for the tunnel route, and stop ends
 * the process and deletes the folder.
 */
#include "TunnelTestServer.h"

#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace {

QString phpString(const QString &s)
{
    QString out = s;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

} // namespace

TunnelTestServer::~TunnelTestServer()
{
    stop();
}

bool TunnelTestServer::start(const ShopConnectionSettings &database, qint64 maxRequestBytes, QString *error)
{
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/varnok-tunnel-XXXXXX"));
    const QString script = QDir(testpaths::sourceDir()).filePath(QStringLiteral("server/tunnel.php"));
    if (!QFile::copy(script, m_dir->filePath(QStringLiteral("tunnel.php")))) {
        *error = QStringLiteral("tunnel.php non copiato da %1").arg(script);
        return false;
    }
    // A fresh password for each start; settings() hands the same value to clients.
    m_password = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QFile config(m_dir->filePath(QStringLiteral("tunnel.config.php")));
    config.open(QIODevice::WriteOnly);
    config.write(QStringLiteral("<?php\nreturn [\n"
                                "  'tunnel_user' => %1,\n  'tunnel_password' => %2,\n"
                                "  'db_host' => %3,\n  'db_port' => %4,\n  'db_name' => %5,\n"
                                "  'db_user' => %6,\n  'db_password' => %7,\n"
                                "  'max_request_bytes' => %8,\n];\n")
                     .arg(phpString(User), phpString(m_password), phpString(database.server))
                     .arg(database.port)
                     .arg(phpString(database.database), phpString(database.user), phpString(database.password))
                     .arg(maxRequestBytes)
                     .toUtf8());
    config.close();
    // Another process can take a port from freePort before php binds it, so up to three ports are
    // tried; ERROR keeps the last failure.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = TestServerProcess::freePort();
        if (m_process.start(QStringLiteral("php"),
                            // A web host's usual memory limit, which a large shop must fit.
                            {QStringLiteral("-d"), QStringLiteral("memory_limit=128M"), QStringLiteral("-S"),
                             QStringLiteral("127.0.0.1:%1").arg(m_port), QStringLiteral("-t"),
                             m_dir->path()},
                            m_dir->filePath(QStringLiteral("php.log")), m_port, error))
            return true;
    }
    return false;
}

void TunnelTestServer::stop()
{
    m_process.stop();
    m_dir.reset();
}

QString TunnelTestServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1/tunnel.php").arg(m_port);
}

ShopConnectionSettings TunnelTestServer::settings() const
{
    // Only the tunnel fields and the timeout are set; the script reads the database details from
    // its config file.
    ShopConnectionSettings s;
    s.useTunnel = true;
    s.tunnelUrl = url();
    s.tunnelUser = User;
    s.tunnelPassword = m_password;
    s.connectTimeoutSec = 10;
    return s;
}
