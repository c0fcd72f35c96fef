/*
 * Starts the benchmark servers in order: MariaDB with a shop database, a tunnel in front of that
 * database, and optionally an FTP server of the given kind. A failure prefixes the error with that
 * server's name and returns false, leaving earlier servers running until stop() or the destructor
 * resets them in reverse order.
 */
#include "ShopBenchServers.h"

#include "sync/remote/ShopError.h"

namespace {

// Large enough for the biggest item batch; the tunnel's own default.
constexpr qint64 kTunnelMaxRequest = 8 * 1024 * 1024;

} // namespace

ShopBenchServers::~ShopBenchServers()
{
    stop();
}

bool ShopBenchServers::start(bool withFtp, QString *error, FtpTestServer::Kind ftpKind)
{
    m_mariaDb = std::make_unique<MariaDbTestServer>();
    if (!m_mariaDb->start(error)) {
        *error = QStringLiteral("MariaDB: ") + *error;
        return false;
    }
    try {
        m_direct = m_mariaDb->createDatabase(QStringLiteral("shop"));
    } catch (const ShopError &e) {
        *error = QStringLiteral("MariaDB: ") + QString::fromUtf8(e.what());
        return false;
    }
    m_tunnel = std::make_unique<TunnelTestServer>();
    if (!m_tunnel->start(m_direct, kTunnelMaxRequest, error)) {
        *error = QStringLiteral("tunnel: ") + *error;
        return false;
    }
    if (withFtp) {
        m_ftp = std::make_unique<FtpTestServer>(ftpKind);
        if (!m_ftp->start(error)) {
            *error = QStringLiteral("FTP: ") + *error;
            return false;
        }
    }
    return true;
}

void ShopBenchServers::stop()
{
    m_ftp.reset();
    m_tunnel.reset();
    m_mariaDb.reset();
}
