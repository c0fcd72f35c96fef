/*
 * Keeps one process-wide record of the test servers. Each accessor starts its server on the first
 * call and caches it, so later tests reuse the same process. A MariaDB start is attempted only
 * once, and an FTP kind that failed is not retried. The tunnel is rebuilt whenever a different
 * database is asked for. Every failure overwrites lastError, which skipReason returns, so a caller
 * reads it right after the accessor that returned nullptr. A gtest global environment stops
 * everything after the last test.
 */
#include "ShopTestServers.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

namespace shoptest {
namespace {

struct Servers
{
    std::unique_ptr<MariaDbTestServer> mariaDb;
    QString mariaDbError;
    bool mariaDbTried = false;
    std::unique_ptr<TunnelTestServer> tunnel;
    QString tunnelDatabase;
    // operator[] in ftp() creates entries, so a key can hold a null pointer after a failed start;
    // ftpError is what marks that kind as failed.
    std::map<FtpTestServer::Kind, std::unique_ptr<FtpTestServer>> ftp;
    std::map<FtpTestServer::Kind, QString> ftpError;
    QString lastError;
};

Servers &servers()
{
    static Servers s;
    return s;
}

class StopServers : public ::testing::Environment
{
public:
    void TearDown() override { stopAll(); }
};

// Registered during static initialisation, so its TearDown runs once after all tests even when no
// test calls stopAll.
[[maybe_unused]] ::testing::Environment *const registered = ::testing::AddGlobalTestEnvironment(new StopServers);

} // namespace

MariaDbTestServer *mariaDb()
{
    Servers &s = servers();
    if (!s.mariaDbTried) {
        s.mariaDbTried = true;
        auto server = std::make_unique<MariaDbTestServer>();
        if (server->start(&s.mariaDbError))
            s.mariaDb = std::move(server);
    }
    if (!s.mariaDb)
        s.lastError = QStringLiteral("MariaDB di prova non disponibile: ") + s.mariaDbError;
    return s.mariaDb.get();
}

const ShopConnectionSettings *shopDatabase()
{
    // Set only after a successful start; while MariaDB is unavailable it stays empty and each call
    // returns nullptr again.
    static std::optional<ShopConnectionSettings> database;
    if (!database) {
        MariaDbTestServer *server = mariaDb();
        if (!server)
            return nullptr;
        database = server->createDatabase(QStringLiteral("shop"));
    }
    return &*database;
}

TunnelTestServer *tunnel(const ShopConnectionSettings &database)
{
    Servers &s = servers();
    // For example, database "shop" on port 3306 gives the key "shop@3306"; any other database or
    // port replaces the running tunnel.
    const QString key = database.database + QLatin1Char('@') + QString::number(database.port);
    if (s.tunnel && s.tunnelDatabase == key)
        return s.tunnel.get();
    s.tunnel.reset();
    auto server = std::make_unique<TunnelTestServer>();
    QString error;
    if (!server->start(database, TunnelMaxRequest, &error)) {
        s.lastError = QStringLiteral("Tunnel di prova non disponibile: ") + error;
        return nullptr;
    }
    s.tunnel = std::move(server);
    s.tunnelDatabase = key;
    return s.tunnel.get();
}

FtpTestServer *ftp(FtpTestServer::Kind kind)
{
    Servers &s = servers();
    auto &server = s.ftp[kind];
    if (!server && !s.ftpError.count(kind)) {
        auto started = std::make_unique<FtpTestServer>(kind);
        QString error;
        if (started->start(&error))
            server = std::move(started);
        else
            s.ftpError[kind] = error;
    }
    if (!server)
        s.lastError = QStringLiteral("Server FTP di prova non disponibile: ") + s.ftpError[kind];
    return server.get();
}

QString skipReason()
{
    return servers().lastError;
}

void stopAll()
{
    Servers &s = servers();
    s.tunnel.reset();
    s.ftp.clear();
    s.mariaDb.reset();
}

} // namespace shoptest
