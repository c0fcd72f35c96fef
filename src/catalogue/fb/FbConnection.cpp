/*
 * Opens a database attachment, by attaching or by creating, through the client dispatcher. The
 * parameter block holds the user, an optional password, the UTF8 connection charset and an
 * optional forced-writes flag. Detach settles every active registered transaction, committing it
 * or else rolling it back, and tells each one to forget the connection before the attachment is
 * closed.
 */
#include "catalogue/fb/FbConnection.h"

#include "catalogue/fb/FbApi.h"
#include "catalogue/fb/FbEnvironment.h"
#include "catalogue/fb/FbTransaction.h"

#include <algorithm>

#include <QDir>

using namespace Firebird;

namespace fb {

namespace {

// Attachment ids start at 1 and grow by one with each successful open, so reopening the same path
// yields a new id.
quint64 g_nextAttachment = 1;

void ensureEnvironment()
{
    if (Environment::root().isEmpty())
        Environment::prepareForProgram();
}

IXpbBuilder *makeDpb(api::Status &st, const Credentials &login, bool creating, int forcedWrites = -1)
{
    IXpbBuilder *dpb = api::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    st.check();
    const QByteArray user = login.user.toUtf8();
    const QByteArray pass = login.password.toUtf8();
    dpb->insertString(&st, isc_dpb_user_name, user.constData());
    if (!pass.isEmpty())
        dpb->insertString(&st, isc_dpb_password, pass.constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    // A value of -1 leaves the item out, so the database keeps its own setting; 0 and 1 are passed
    // on.
    if (forcedWrites >= 0)
        dpb->insertInt(&st, isc_dpb_force_write, forcedWrites);
    // The charset, 16384-byte pages and dialect 3 apply only when the file is created.
    if (creating) {
        dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
        dpb->insertInt(&st, isc_dpb_page_size, 16384);
        dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    }
    st.check();
    return dpb;
}

} // namespace

Connection::Connection() = default;

Connection::~Connection()
{
    try {
        detach();
    } catch (...) {
        // A destructor must not throw; the engine drops a lost attachment itself.
    }
}

QString Connection::engineLocation(const QString &server, const QString &path)
{
    // No server means a local file, resolved against the current directory; otherwise "srv" and
    // "/db/cat.fdb" give "srv:/db/cat.fdb".
    if (server.isEmpty())
        return QDir::cleanPath(QDir::current().absoluteFilePath(path));
    return server + QLatin1Char(':') + path;
}

IAttachment *Connection::handle() const
{
    if (!m_att)
        throw Error(QStringLiteral("Database not connected"));
    return m_att;
}

void Connection::attach(const QString &server, const QString &path, const Credentials &login, int forcedWrites)
{
    open(server, path, login, false, forcedWrites);
}

void Connection::create(const QString &server, const QString &path, const Credentials &login)
{
    open(server, path, login, true, -1);
}

void Connection::open(const QString &server, const QString &path, const Credentials &login, bool creating,
                      int forcedWrites)
{
    ensureEnvironment();
    // Any previous attachment is closed first, with its transactions settled.
    detach();
    api::Status st;
    IXpbBuilder *dpb = makeDpb(st, login, creating, forcedWrites);
    const QByteArray loc = engineLocation(server, path).toUtf8();
    const unsigned len = dpb->getBufferLength(&st);
    const unsigned char *buf = dpb->getBuffer(&st);
    IAttachment *att = creating ? api::provider()->createDatabase(&st, loc.constData(), len, buf)
                                : api::provider()->attachDatabase(&st, loc.constData(), len, buf);
    // The block is freed before the status check so that it is released on failure too; m_att and
    // the id change only after success.
    dpb->dispose();
    st.check();
    m_att = att;
    m_attachmentId = g_nextAttachment++;
    m_server = server;
    m_path = path;
}

void Connection::cancelRunning()
{
    if (!m_att)
        return;
    api::Status st;
    m_att->cancelOperation(&st, fb_cancel_raise);
}

void Connection::dropPendingCancel()
{
    if (!m_att)
        return;
    // Disabling clears a raised cancel that nothing received.
    api::Status st;
    m_att->cancelOperation(&st, fb_cancel_disable);
    // Cleared so that the enable call starts from a fresh status. Enabling again lets later
    // cancelRunning calls work, and neither result is checked.
    st.clear();
    m_att->cancelOperation(&st, fb_cancel_enable);
}

void Connection::detach()
{
    if (!m_att)
        return;
    // A copy is walked so that removals from m_transactions made meanwhile leave the loop intact.
    for (Transaction *t : std::vector<Transaction *>(m_transactions)) {
        if (t->isActive()) {
            try {
                t->commit();
            } catch (const Error &) {
                try {
                    t->rollback();
                } catch (const Error &) {
                }
            }
        }
        t->forget();
    }
    IAttachment *att = m_att;
    // Cleared first so the connection counts as detached whatever the engine reports.
    m_att = nullptr;
    api::Status st;
    att->detach(&st);
    if (st.failed()) {
        // Pending transactions are rolled back by the engine on a forced drop.
        st.clear();
        att->release();
    }
}

void Connection::registerTransaction(Transaction *t) { m_transactions.push_back(t); }

void Connection::unregisterTransaction(Transaction *t)
{
    m_transactions.erase(std::remove(m_transactions.begin(), m_transactions.end(), t), m_transactions.end());
}

} // namespace fb
