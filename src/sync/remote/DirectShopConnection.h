#pragma once
// The shop's MySQL server reached with MariaDB Connector/C. Batches go out as
// one multi-statement call; a failed one is followed by ROLLBACK, because the
// server skips the rest of the batch (its COMMIT too) and leaves the
// transaction open.
#include "sync/remote/ShopConnection.h"
#include "sync/remote/ShopError.h"

struct st_mysql;

class DirectShopConnection : public ShopConnection
{
public:
    explicit DirectShopConnection(const ShopConnectionSettings &settings);
    ~DirectShopConnection() override;

    void open() override;
    void close() override;
    bool isOpen() const override { return m_mysql != nullptr; }

protected:
    QList<ShopResult> runBatch(const QStringList &statements, bool transaction) override;
    QList<ShopResult> runScript(const QString &script) override;

private:
    // Sends TEXT and collects every result; on failure sends ROLLBACK and
    // throws with the index of the failing result.
    QList<ShopResult> send(const QByteArray &text);
    ShopError lastError(int statementIndex) const;

    ShopConnectionSettings m_settings;
    st_mysql *m_mysql = nullptr;
};
