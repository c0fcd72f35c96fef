#pragma once
// One read-write transaction on a connection. Commit-retaining keeps open
// cursors usable, which the browse list relies on after every save.
#include <functional>
#include <map>

namespace Firebird {
class ITransaction;
}

namespace fb {

class Connection;

class Transaction
{
public:
    // A read-only transaction only reads; read committed, it holds back no
    // garbage collection however long it stays open.
    enum class Access { ReadWrite, ReadOnly };
    explicit Transaction(Connection &connection, Access access = Access::ReadWrite);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void start();
    // Starts the transaction when it is not active.
    void ensureStarted();
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    bool isActive() const { return m_tra != nullptr; }
    // A number that changes whenever the transaction ends, so statements know
    // their cursors were closed by a hard commit or rollback.
    unsigned generation() const { return m_generation; }

    // Called before a hard commit or rollback closes the cursors, so data sets
    // can fetch what they still need. Returns an id for removeEndListener().
    int addEndListener(std::function<void()> listener);
    void removeEndListener(int id);
    // Called after every successful commit, hard or retaining: what was
    // written is now visible to others. Returns an id for removeCommitListener().
    int addCommitListener(std::function<void()> listener);
    void removeCommitListener(int id);

    Connection &connection() const { return m_conn; }
    Firebird::ITransaction *handle();

private:
    friend class Connection;
    void forget();

    Connection &m_conn;
    Firebird::ITransaction *m_tra = nullptr;
    Access m_access;
    unsigned m_generation = 0;
    void notifyEnd();
    void notifyCommitted();
    std::map<int, std::function<void()>> m_endListeners;
    std::map<int, std::function<void()>> m_commitListeners;
    int m_nextListener = 1;
};

// One unit of work inside the long-running transaction: commit() commits
// retaining; leaving the scope without it rolls the unit back (retaining, so
// open cursors survive), also when an exception passes through.
class RetainingScope
{
public:
    explicit RetainingScope(Transaction &tr) : m_tr(tr) { m_tr.ensureStarted(); }
    ~RetainingScope();
    RetainingScope(const RetainingScope &) = delete;
    RetainingScope &operator=(const RetainingScope &) = delete;

    void commit();
    bool committed() const { return m_done; }

private:
    Transaction &m_tr;
    bool m_done = false;
};

} // namespace fb
