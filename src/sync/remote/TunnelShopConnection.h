#pragma once
// The shop's database through server/tunnel.php on the shop's web host: every
// round trip is one HTTP POST with a JSON batch, authenticated with the
// tunnel's own user and password (HTTP Basic).
#include "sync/remote/ShopConnection.h"

#include <QJsonObject>

class TunnelShopConnection : public ShopConnection
{
public:
    explicit TunnelShopConnection(const ShopConnectionSettings &settings);
    ~TunnelShopConnection() override;

    // Checks the login and the database behind the tunnel (one round trip).
    void open() override;
    void close() override;
    bool isOpen() const override { return m_open; }

    // True when the URL is plain http:// to a host other than this machine:
    // the logins and the shop's data would cross the network readable.
    static bool isInsecureUrl(const QString &url);

protected:
    QList<ShopResult> runBatch(const QStringList &statements, bool transaction) override;
    QList<ShopResult> runScript(const QString &script) override;

private:
    QList<ShopResult> post(const QJsonObject &request);

    ShopConnectionSettings m_settings;
    void *m_curl = nullptr;
    bool m_open = false;
};
