/*
 * Implements the half of the connection contract that both kinds of connection share: statement
 * routing, the client-side transaction queue and the round-trip counter. runBatch() and
 * runScript() are left to the subclass that create() picks.
 */
#include "sync/remote/ShopConnection.h"

#include "sync/remote/DirectShopConnection.h"
#include "sync/remote/ShopError.h"
#include "sync/remote/TunnelShopConnection.h"

ShopConnection::~ShopConnection() = default;

std::unique_ptr<ShopConnection> ShopConnection::create(const ShopConnectionSettings &settings)
{
    if (settings.useTunnel)
        return std::make_unique<TunnelShopConnection>(settings);
    return std::make_unique<DirectShopConnection>(settings);
}

ShopResult ShopConnection::query(const QString &sql)
{
    requireOpen();
    // Reads skip the queue even inside a transaction, and an empty result list yields a default
    // ShopResult.
    return runBatch({sql}, false).value(0);
}

qint64 ShopConnection::execute(const QString &sql)
{
    requireOpen();
    if (m_inTransaction) {
        m_pending.append(sql);
        return -1;
    }
    return runBatch({sql}, false).value(0).affectedRows;
}

QList<ShopResult> ShopConnection::executeBatch(const QStringList &statements, Batch mode)
{
    requireOpen();
    if (statements.isEmpty())
        return {};
    return runBatch(statements, mode == Batch::Transaction);
}

QList<ShopResult> ShopConnection::executeScript(const QString &script)
{
    requireOpen();
    return runScript(script);
}

void ShopConnection::begin()
{
    requireOpen();
    if (m_inTransaction)
        throw ShopError(QStringLiteral("Transazione già attiva"));
    m_inTransaction = true;
    m_pending.clear();
}

void ShopConnection::commit()
{
    if (!m_inTransaction)
        throw ShopError(QStringLiteral("Nessuna transazione attiva"));
    // The queue is copied and the transaction is cleared before sending. A failing batch or a
    // closed connection therefore still leaves no transaction active and the queue dropped. An
    // empty queue costs no round trip.
    const QStringList statements = m_pending;
    resetTransaction();
    if (!statements.isEmpty()) {
        requireOpen();
        runBatch(statements, true);
    }
}

void ShopConnection::rollback()
{
    // Nothing is sent to the server: the queued statements just vanish, and this works even when
    // no transaction is active.
    resetTransaction();
}

void ShopConnection::log(const QString &line) const
{
    if (m_log)
        m_log(line);
}

void ShopConnection::requireOpen() const
{
    if (!isOpen())
        throw ShopError(QStringLiteral("Connessione MySQL non aperta"));
}

void ShopConnection::resetTransaction()
{
    m_inTransaction = false;
    m_pending.clear();
}
