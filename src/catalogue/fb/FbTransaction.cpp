/*
 * Wraps one engine transaction handle that starts on first use and tells listeners when it ends or
 * commits. A hard commit or rollback calls the end listeners first, then drops the handle and
 * bumps the generation; the retaining variants keep the handle and the generation. The connection
 * is told of each transaction when it is made and destroyed, and can drop the handle through
 * forget(). RetainingScope rolls its unit back retaining unless commit() was called.
 */
#include "catalogue/fb/FbTransaction.h"

#include "catalogue/fb/FbApi.h"
#include "catalogue/fb/FbConnection.h"

using namespace Firebird;

namespace fb {

Transaction::Transaction(Connection &connection, Access access) : m_conn(connection), m_access(access)
{
    m_conn.registerTransaction(this);
}

Transaction::~Transaction()
{
    // A transaction still active at destruction is rolled back; when that rollback fails the
    // handle is released instead, and the pointer is cleared either way.
    if (m_tra) {
        api::Status st;
        m_tra->rollback(&st);
        if (st.failed())
            m_tra->release();
        m_tra = nullptr;
    }
    m_conn.unregisterTransaction(this);
}

void Transaction::start()
{
    if (m_tra)
        throw Error(QStringLiteral("Transaction already active"));
    // Read committed with record versions, no waiting on locks: a single-user
    // program should see a conflict at once rather than hang.
    static const unsigned char write[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                          isc_tpb_rec_version, isc_tpb_nowait};
    static const unsigned char read[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                         isc_tpb_rec_version, isc_tpb_nowait};
    const bool readOnly = m_access == Access::ReadOnly;
    api::Status st;
    ITransaction *t = m_conn.handle()->startTransaction(&st, readOnly ? sizeof read : sizeof write,
                                                        readOnly ? read : write);
    st.check();
    m_tra = t;
}

void Transaction::ensureStarted()
{
    if (!m_tra)
        start();
}

ITransaction *Transaction::handle()
{
    ensureStarted();
    return m_tra;
}

int Transaction::addEndListener(std::function<void()> listener)
{
    // Both listener maps draw ids from the one counter, so an id is unique across end and commit
    // listeners.
    m_endListeners.emplace(m_nextListener, std::move(listener));
    return m_nextListener++;
}

void Transaction::removeEndListener(int id) { m_endListeners.erase(id); }

void Transaction::notifyEnd()
{
    // Iterating a copy lets a listener remove itself or others during the call without breaking
    // the loop.
    const auto copy = m_endListeners;
    for (const auto &[id, fn] : copy)
        fn();
}

int Transaction::addCommitListener(std::function<void()> listener)
{
    m_commitListeners.emplace(m_nextListener, std::move(listener));
    return m_nextListener++;
}

void Transaction::removeCommitListener(int id)
{
    m_commitListeners.erase(id);
}

void Transaction::notifyCommitted()
{
    const auto copy = m_commitListeners;
    for (const auto &[id, fn] : copy)
        fn();
}

void Transaction::commit()
{
    if (!m_tra)
        return;
    // End listeners run while cursors are still open; if the commit then throws, the handle and
    // generation stay as they were.
    notifyEnd();
    api::Status st;
    m_tra->commit(&st);
    st.check();
    m_tra = nullptr;
    ++m_generation;
    // Commit listeners run only once the commit has succeeded and the generation has changed.
    notifyCommitted();
}

void Transaction::commitRetaining()
{
    if (!m_tra)
        return;
    api::Status st;
    m_tra->commitRetaining(&st);
    st.check();
    notifyCommitted();
}

void Transaction::rollback()
{
    if (!m_tra)
        return;
    notifyEnd();
    api::Status st;
    m_tra->rollback(&st);
    st.check();
    m_tra = nullptr;
    ++m_generation;
}

void Transaction::rollbackRetaining()
{
    if (!m_tra)
        return;
    api::Status st;
    m_tra->rollbackRetaining(&st);
    st.check();
}

void Transaction::forget()
{
    if (m_tra) {
        // The handle is released without commit or rollback; only Connection, a friend, calls
        // this.
        m_tra->release();
        m_tra = nullptr;
        ++m_generation;
    }
}

RetainingScope::~RetainingScope()
{
    // Nothing to undo when the unit was committed or the transaction is no longer active.
    if (m_done || !m_tr.isActive())
        return;
    try {
        m_tr.rollbackRetaining();
    } catch (...) {
        // A destructor must not throw; a dead connection has rolled back already.
    }
}

void RetainingScope::commit()
{
    m_tr.commitRetaining();
    m_done = true;
}

} // namespace fb
