#include "catalogue/BackupMode.h"

#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbError.h"
#include "catalogue/fb/FbScript.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"

namespace {

void runDdl(fb::Connection &conn, const QString &sql)
{
    fb::Transaction tr(conn);
    fb::Script::executeImmediate(tr, sql);
    tr.commit();
}

} // namespace

BackupMode::BackupMode(fb::Connection &conn) : m_conn(conn)
{
    m_lock = std::make_unique<QLockFile>(lockPath(conn.path()));
    m_lock->setStaleLockTime(0);
    // A lock we cannot take means another copy runs: its backup mode is not ours to share.
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError)
            throw fb::Error(QStringLiteral("Un altro backup del database è in corso."));
        throw fb::Error(QStringLiteral("Non riesco a scrivere nella cartella del database."));
    }
    runDdl(m_conn, QStringLiteral("ALTER DATABASE BEGIN BACKUP"));
    m_active = true;
}

BackupMode::~BackupMode()
{
    if (m_active) {
        try {
            endOn(m_conn);
        } catch (const std::exception &) {
            // Already leaving on a failure that is reported; the next open ends the mode left over.
        }
    }
}

bool BackupMode::stillHeld() const
{
    return m_active && state(m_conn) == 1;
}

void BackupMode::end()
{
    m_active = false;
    endOn(m_conn);
    const int now = state(m_conn);
    if (now != 0)
        throw fb::Error(QStringLiteral("Il database è rimasto in modalità backup (stato %1).").arg(now));
}

int BackupMode::state(fb::Connection &conn)
{
    fb::Transaction tr(conn, fb::Transaction::Access::ReadOnly);
    fb::Statement st(tr, QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE"));
    st.open();
    if (!st.fetch())
        throw fb::Error(QStringLiteral("MON$DATABASE is empty"));
    return st.value(0).toInt();
}

bool BackupMode::endLeftOver(fb::Connection &conn)
{
    // A server's file may be in a backup taken by its own tools.
    if (!conn.server().isEmpty() || state(conn) == 0)
        return false;
    QLockFile lock(lockPath(conn.path()));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0) && lock.error() == QLockFile::LockFailedError)
        return false; // a copy is running in another program
    endOn(conn);
    const int now = state(conn);
    if (now != 0)
        throw fb::Error(QStringLiteral("Il database è rimasto in modalità backup (stato %1).").arg(now));
    return true;
}

QString BackupMode::lockPath(const QString &database)
{
    return database + QStringLiteral(".backup-lock");
}

void BackupMode::endOn(fb::Connection &conn)
{
    runDdl(conn, QStringLiteral("ALTER DATABASE END BACKUP"));
}
