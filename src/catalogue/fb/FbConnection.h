#pragma once
// One attachment to a catalogue database: embedded for a local file, the
// remote provider when a server is named.
#include <QString>
#include <QtGlobal>
#include <vector>

namespace Firebird {
class IAttachment;
}

namespace fb {

class Transaction;

struct Credentials
{
    QString user;
    QString password;
};

class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // SERVER empty: the embedded engine on the local file PATH; otherwise SERVER:PATH.
    // FORCEDWRITES 0 or 1 changes the file's synchronous-write setting (bulk
    // loads turn it off and on again); -1 leaves it.
    void attach(const QString &server, const QString &path, const Credentials &login, int forcedWrites = -1);
    // Makes a new, empty database (UTF8, 16 KiB pages) and stays attached to it.
    void create(const QString &server, const QString &path, const Credentials &login);
    // Ends open transactions (commit, or rollback when that fails) and detaches.
    void detach();
    bool isAttached() const { return m_att != nullptr; }
    // Stops the request running on this attachment in another thread: it
    // fails with the engine's "operation was cancelled". Callable from any thread.
    void cancelRunning();
    // Drops a cancel that found no request running, so that it cannot stop
    // the next one; call once the cancelled thread has ended.
    void dropPendingCancel();
    // Changes with every attach: statements prepared before it are invalid.
    quint64 attachmentId() const { return m_attachmentId; }
    QString server() const { return m_server; }
    QString path() const { return m_path; }

    Firebird::IAttachment *handle() const;

    // The text passed to the engine for SERVER and PATH.
    static QString engineLocation(const QString &server, const QString &path);

private:
    void open(const QString &server, const QString &path, const Credentials &login, bool creating, int forcedWrites);
    friend class Transaction;
    void registerTransaction(Transaction *t);
    void unregisterTransaction(Transaction *t);
    std::vector<Transaction *> m_transactions;
    Firebird::IAttachment *m_att = nullptr;
    quint64 m_attachmentId = 0;
    QString m_server;
    QString m_path;
};

} // namespace fb
