/*
 * Runs a private MariaDB server for tests. start() initialises a data folder inside a new
 * temporary folder with mariadb-install-db, then launches mariadbd on a free loopback port. If
 * that fails, it tries again with a new port, up to three times. rootSettings() describes the
 * administrator connection, which createDatabase() uses to make a database with its own account.
 * stop() ends the server before its folder is removed.
 */
#include "MariaDbTestServer.h"

#include "sync/remote/DirectShopConnection.h"
#include "sync/remote/SqlLiteral.h"

#include <QDir>
#include <QUuid>

MariaDbTestServer::~MariaDbTestServer()
{
    stop();
}

bool MariaDbTestServer::start(QString *error)
{
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/varnok-mariadb-XXXXXX"));
    const QString data = m_dir->filePath(QStringLiteral("data"));
    // A temporary folder of its own: servers of tests running side by side
    // would otherwise trip over each other's temporary tables in /tmp.
    const QString tmp = m_dir->filePath(QStringLiteral("tmp"));
    QDir().mkpath(tmp);
    // --no-defaults keeps system option files out. Root gets normal password authentication, and
    // rootSettings() gives no password.
    if (!TestServerProcess::run(QStringLiteral("mariadb-install-db"),
                                {QStringLiteral("--no-defaults"), QStringLiteral("--user=root"),
                                 QStringLiteral("--datadir=") + data, QStringLiteral("--tmpdir=") + tmp,
                                 QStringLiteral("--auth-root-authentication-method=normal"),
                                 QStringLiteral("--skip-test-db")},
                                error))
        return false;
    // Each attempt picks a new port. On failure, error holds the last reason.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = TestServerProcess::freePort();
        // TCP is enabled but bound to loopback. The socket, pid file and logs stay in the
        // temporary folder, and a small buffer pool with the performance schema off limits memory
        // use.
        const QStringList args = {
            QStringLiteral("--no-defaults"),
            QStringLiteral("--user=root"),
            QStringLiteral("--datadir=") + data,
            QStringLiteral("--tmpdir=") + tmp,
            QStringLiteral("--skip-networking=0"),
            QStringLiteral("--bind-address=127.0.0.1"),
            QStringLiteral("--port=%1").arg(m_port),
            QStringLiteral("--socket=") + m_dir->filePath(QStringLiteral("mysqld.sock")),
            QStringLiteral("--pid-file=") + m_dir->filePath(QStringLiteral("mysqld.pid")),
            QStringLiteral("--log-error=") + m_dir->filePath(QStringLiteral("error.log")),
            QStringLiteral("--innodb-buffer-pool-size=32M"),
            QStringLiteral("--performance-schema=OFF"),
        };
        if (m_process.start(QStringLiteral("mariadbd"), args, m_dir->filePath(QStringLiteral("stdout.log")), m_port,
                            error))
            return true;
    }
    return false;
}

void MariaDbTestServer::stop()
{
    m_process.stop();
    m_dir.reset();
}

ShopConnectionSettings MariaDbTestServer::rootSettings() const
{
    ShopConnectionSettings s;
    s.server = QStringLiteral("127.0.0.1");
    s.port = m_port;
    s.user = QStringLiteral("root");
    s.connectTimeoutSec = 10;
    return s;
}

ShopConnectionSettings MariaDbTestServer::createDatabase(const QString &name)
{
    ShopConnectionSettings s = rootSettings();
    s.database = name;
    // The account name is the database name cut to at most 60 characters.
    s.user = name.left(60);
    s.password = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Results of open() and executeScript() are not checked here.
    DirectShopConnection root(rootSettings());
    root.open();
    const QString db = SqlLiteral::identifier(name);
    const QString account = SqlLiteral::text(s.user) + QStringLiteral("@'localhost'");
    // Dropping first means a repeated name gets an empty database. CREATE OR REPLACE USER gives a
    // repeated account the new password. arg() fills every %1.
    root.executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1; CREATE DATABASE %1 CHARACTER SET utf8mb4;"
                                      "CREATE OR REPLACE USER %2 IDENTIFIED BY %3;"
                                      "GRANT ALL ON %1.* TO %2;")
                           .arg(db, account, SqlLiteral::text(s.password)));
    return s;
}
