#pragma once
// The servers a shop benchmark runs against, all on 127.0.0.1: MariaDB with
// one shop database, the tunnel script under php -S reaching it, and (when
// asked) an FTP server. Stopped when the object goes.
#include "support/shop/FtpTestServer.h"
#include "support/shop/MariaDbTestServer.h"
#include "support/shop/TunnelTestServer.h"

#include <QString>

#include <memory>

class ShopBenchServers
{
public:
    ~ShopBenchServers();

    // False with ERROR when a server cannot run here. The FTP server is
    // pyftpdlib unless FTPKIND says otherwise (vsftpd needs root).
    bool start(bool withFtp, QString *error, FtpTestServer::Kind ftpKind = FtpTestServer::Kind::Pyftpdlib);
    void stop();

    const ShopConnectionSettings &direct() const { return m_direct; }
    ShopConnectionSettings tunnel() const { return m_tunnel->settings(); }
    ShopConnectionSettings root() const { return m_mariaDb->rootSettings(); }
    FtpTestServer *ftp() const { return m_ftp.get(); }

private:
    std::unique_ptr<MariaDbTestServer> m_mariaDb;
    std::unique_ptr<TunnelTestServer> m_tunnel;
    std::unique_ptr<FtpTestServer> m_ftp;
    ShopConnectionSettings m_direct;
};
