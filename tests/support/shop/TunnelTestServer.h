#pragma once
// The real tunnel script under "php -S" on 127.0.0.1, from a copy in a temp
// folder with a generated tunnel.config.php beside it.
#include "TestServerProcess.h"
#include "sync/remote/ShopConnectionSettings.h"

#include <QTemporaryDir>

#include <memory>

class TunnelTestServer
{
public:
    static inline const QString User = QStringLiteral("varnok-tunnel");

    ~TunnelTestServer();

    // DATABASE: where the script connects (from its config file).
    bool start(const ShopConnectionSettings &database, qint64 maxRequestBytes, QString *error);
    void stop();

    QString url() const;
    QString password() const { return m_password; }
    // Settings for a TunnelShopConnection through this server.
    ShopConnectionSettings settings() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    TestServerProcess m_process;
    int m_port = 0;
    QString m_password;
};
