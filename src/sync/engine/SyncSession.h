#pragma once
// The remote side of one synchronisation session: the shop's SQL connection,
// its tables held in memory, the ids to hand out, and the FTP client with the
// listing of the server's images fetched when the session starts.
#include "sync/remote/FtpClient.h"
#include "sync/remote/ShopConnection.h"
#include "sync/remote/ShopIds.h"
#include "sync/remote/ShopTableMirror.h"
#include "sync/remote/ShopTables.h"

#include <QHash>
#include <QList>

#include <memory>

struct Preferences;

class SyncSession
{
public:
    SyncSession();
    ~SyncSession();

    // The connection settings the preferences give. TUNNELIGNORINGCASE: the
    // run accepts "mpHttp" in any case, the connection test only as written.
    static ShopConnectionSettings MySqlSettings(const Preferences &p, bool tunnelIgnoringCase);
    // FTPServer may carry a port as "host:port".
    static FtpSettings FtpSettingsFrom(const Preferences &p);

    // Session start: FTP settings (and, unless ONLYDATA, the connection and the
    // listing of FTPFilePath "*.jpg"), then the MySQL settings and the table
    // names. Throws on failure.
    void Init(const Preferences &p, bool onlyData, const QString &ftpLogFolder);
    // Opens every table of the session in one round trip and reads the ids.
    void OpenTables();
    void Close();

    ShopConnection &Sql() const { return *m_sql; }
    bool HasSql() const { return m_sql != nullptr; }
    // Closes and opens the SQL connection again.
    void ReopenSql();
    FtpClient &Ftp() { return m_ftp; }
    const ShopTables &Tables() const { return m_tables; }
    ShopIds &Ids() { return m_ids; }
    ShopTableMirror &Table(const QString &baseName) const;
    QList<ShopTableMirror *> AllTables() const;
    const QList<FtpEntry> &Listing() const { return m_listing; }

    // After a commit: the tables keep what was written. After a rollback or a
    // failed commit: back to what the server holds.
    void AcceptChanges();
    void RevertChanges();
    // Whether any table but EXCEPTBASE holds a change not yet accepted or reverted.
    bool HasChanges(const QString &exceptBase = QString()) const;

private:
    std::unique_ptr<ShopConnection> m_sql;
    ShopConnectionSettings m_sqlSettings;
    ShopTables m_tables;
    QHash<QString, std::shared_ptr<ShopTableMirror>> m_mirrors;
    ShopIds m_ids;
    FtpClient m_ftp;
    QList<FtpEntry> m_listing;
};
