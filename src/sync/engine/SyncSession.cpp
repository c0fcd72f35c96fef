/*
 * Owns the remote side of a run: the FTP client with its image listing, the MySQL connection, one
 * mirror for each shop base table, and the ids read from them. Init must come before OpenTables,
 * because it creates the connection and the mirrors that OpenTables opens. Init can run again and
 * rebuilds all of them. AcceptChanges, RevertChanges and HasChanges act on every mirror together.
 * Close, also called by the destructor, closes the mirrors and the connection and disconnects FTP.
 */
#include "sync/engine/SyncSession.h"

#include "core/Config.h"
#include "sync/remote/ShopError.h"

#include <algorithm>

SyncSession::SyncSession() = default;

// Closing here means a session that goes away mid-run leaves nothing connected.
SyncSession::~SyncSession()
{
    Close();
}

ShopConnectionSettings SyncSession::MySqlSettings(const Preferences &p, bool tunnelIgnoringCase)
{
    ShopConnectionSettings s;
    s.server = p.MySQLServer;
    // A port of 0 or below gives the MySQL default, 3306.
    s.port = p.MySQLPort > 0 ? p.MySQLPort : 3306;
    s.database = p.MySQLDatabase;
    s.user = p.MySQLUsername;
    s.password = p.MySQLPassword;
    const Qt::CaseSensitivity cs = tunnelIgnoringCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // The 300-second connect timeout applies only when the tunnel was matched ignoring case, as
    // Init asks for.
    if (p.MySQLProtocol.compare(QStringLiteral("mpHttp"), cs) == 0) {
        s.useTunnel = true;
        s.tunnelUrl = p.MySQLHTTPUrl;
        s.tunnelUser = p.MySQLHTTPUser;
        s.tunnelPassword = p.MySQLHTTPPass;
        if (tunnelIgnoringCase)
            s.connectTimeoutSec = 300;
    }
    return s;
}

FtpSettings SyncSession::FtpSettingsFrom(const Preferences &p)
{
    FtpSettings s;
    s.host = p.FTPServer.trimmed();
    // The host is split only when it holds exactly one colon, not at the start. "host:2121" gives
    // port 2121 and host "host". An invalid port or several colons leave the text whole.
    const int colon = s.host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && s.host.indexOf(QLatin1Char(':')) == colon) {
        bool ok = false;
        const int port = s.host.mid(colon + 1).toInt(&ok);
        if (ok && port > 0 && port < 65536) {
            s.port = port;
            s.host.truncate(colon);
        }
    }
    s.user = p.FTPUsername;
    s.password = p.FTPPassword;
    s.passive = p.FTPPassivo;
    s.useTls = p.FTPSSL;
    s.connectTimeoutMs = 30000;
    s.readTimeoutMs = 30000;
    return s;
}

void SyncSession::Init(const Preferences &p, bool onlyData, const QString &ftpLogFolder)
{
    // The old listing is cleared first, so a data-only session keeps no listing from an earlier
    // one.
    m_listing.clear();
    m_ftp.disconnect();
    FtpSettings fs = FtpSettingsFrom(p);
    fs.logFolder = ftpLogFolder;
    m_ftp.setSettings(fs);
    if (!onlyData) {
        m_ftp.connectToHost(30000);
        // The folder is joined directly to "*.jpg", so FTPFilePath needs its own trailing
        // separator.
        m_listing = m_ftp.list(p.FTPFilePath + QStringLiteral("*.jpg"));
    }

    // Any previous connection is closed before it is replaced.
    if (m_sql)
        m_sql->close();
    m_sqlSettings = MySqlSettings(p, true);
    m_sql = ShopConnection::create(m_sqlSettings);
    m_tables = ShopTables(p.MySQLPrefix);
    m_mirrors.clear();
    for (const QString &base : ShopTables::baseNames())
        m_mirrors.insert(base, std::make_shared<ShopTableMirror>(m_tables.name(base)));
}

void SyncSession::OpenTables()
{
    if (!m_sql)
        throw ShopError(QStringLiteral("Connessione MySQL non inizializzata"));
    if (!m_sql->isOpen())
        m_sql->open();
    ShopTableMirror::openAll(*m_sql, AllTables());
    // The new counters start from the node counter at the larger of the highest nid and vid. For
    // example, 120 and 135 give 135.
    m_ids = ShopIds::read(*m_sql, m_tables);
    // A new node's single revision takes the node's id: both must be free.
    m_ids.keepAbove(std::max(Table(QStringLiteral("node")).highest(QStringLiteral("nid")),
                             Table(QStringLiteral("node_revision")).highest(QStringLiteral("vid"))),
                    Table(QStringLiteral("file_managed")).highest(QStringLiteral("fid")));
}

void SyncSession::ReopenSql()
{
    if (!m_sql)
        throw ShopError(QStringLiteral("Connessione MySQL non inizializzata"));
    m_sql->close();
    m_sql->open();
}

void SyncSession::Close()
{
    for (const auto &m : std::as_const(m_mirrors))
        m->close();
    if (m_sql)
        m_sql->close();
    m_ftp.disconnect();
}

ShopTableMirror &SyncSession::Table(const QString &baseName) const
{
    // An unknown base name throws rather than giving a null mirror.
    const auto it = m_mirrors.constFind(baseName);
    if (it == m_mirrors.cend())
        throw ShopError(QStringLiteral("Tabella sconosciuta: %1").arg(baseName));
    return **it;
}

QList<ShopTableMirror *> SyncSession::AllTables() const
{
    QList<ShopTableMirror *> out;
    // Before Init the map is empty, so each entry is a null pointer.
    for (const QString &base : ShopTables::baseNames())
        out.append(m_mirrors.value(base).get());
    return out;
}

void SyncSession::AcceptChanges()
{
    for (const auto &m : std::as_const(m_mirrors))
        m->acceptChanges();
}

void SyncSession::RevertChanges()
{
    for (const auto &m : std::as_const(m_mirrors))
        m->revertChanges();
}

bool SyncSession::HasChanges(const QString &exceptBase) const
{
    // exceptBase lets the caller leave one table's pending changes out of the test.
    for (auto it = m_mirrors.cbegin(); it != m_mirrors.cend(); ++it)
        if (it.key() != exceptBase && (*it)->hasChanges())
            return true;
    return false;
}
