#pragma once
// The shop's SQL connection, direct or through the HTTP tunnel. Both speak the
// same contract:
//  - query() and execute() run one statement now, one round trip each;
//  - between begin() and commit(), execute() only queues its statement and
//    commit() sends the queue as one transaction in one round trip (a failing
//    statement rolls the whole queue back and commit() throws); rollback()
//    drops the queue. Reads made meanwhile see the server without the queue;
//  - executeBatch() sends several statements in one round trip, optionally as
//    one transaction; executeScript() sends a multi-statement text, which the
//    server splits, with auto-commit;
//  - every failure throws ShopError with the server's text.
#include "sync/remote/RemoteLog.h"
#include "sync/remote/ShopConnectionSettings.h"
#include "sync/remote/ShopResult.h"

#include <QStringList>

#include <memory>

class ShopConnection
{
public:
    enum class Batch { Separate, Transaction };

    virtual ~ShopConnection();

    // A direct or a tunnel connection as the settings ask.
    static std::unique_ptr<ShopConnection> create(const ShopConnectionSettings &settings);

    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    ShopResult query(const QString &sql);
    // Rows changed, or -1 when the statement was queued for commit().
    qint64 execute(const QString &sql);
    QList<ShopResult> executeBatch(const QStringList &statements, Batch mode);
    QList<ShopResult> executeScript(const QString &script);

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    QStringList pendingStatements() const { return m_pending; }

    // Requests sent to the server since the connection was made (or reset).
    quint64 roundTrips() const { return m_roundTrips; }
    void resetRoundTrips() { m_roundTrips = 0; }

    void setLog(RemoteLog log) { m_log = std::move(log); }

protected:
    ShopConnection() = default;
    // One round trip: each statement on its own, results in order.
    virtual QList<ShopResult> runBatch(const QStringList &statements, bool transaction) = 0;
    // One round trip: a text of several statements split by the server.
    virtual QList<ShopResult> runScript(const QString &script) = 0;
    void countRoundTrip() { ++m_roundTrips; }
    void log(const QString &line) const;
    void requireOpen() const;
    // Drops a pending queue when the connection goes away.
    void resetTransaction();

private:
    quint64 m_roundTrips = 0;
    bool m_inTransaction = false;
    QStringList m_pending;
    RemoteLog m_log;
};
