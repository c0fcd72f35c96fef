#pragma once
// Keeping the shop in order: the search for products without images, the
// consistency check that removes rows of vanished nodes and files, and the
// purge of every product.
#include <QString>
#include <QStringList>

class SyncContext;

class ShopCleanup
{
public:
    explicit ShopCleanup(SyncContext &context);

    struct MissingCoverCounts
    {
        int withoutCover = 0; // "Senza"
        int queued = 0;       // "IMG"
        int orphans = 0;      // "Orfani"
        int total = 0;        // "Totale"
    };
    // Queues (action 1 in the work list) the products without an image row
    // whose item is publishable and has its cover file.
    MissingCoverCounts SearchMissingCovers();
    // Asks, tests the connections, and runs the check script.
    void ConsistencyCheck();
    // Asks, starts a data-only session and deletes every product.
    void FullPurge();
    // The purge's statements; false when one failed (its text is logged).
    bool PurgeRemoteProducts();
    // The connection test: clears the log, then connects to MySQL and FTP once each.
    void ConnectionTest();

    static QString MissingCoversQuery(const QString &prefix);
    static QString CheckScript(const QString &prefix);
    // Each entry is one script, sent on its own.
    static QStringList PurgeScripts(const QString &prefix);

private:
    SyncContext &m_ctx;
};
