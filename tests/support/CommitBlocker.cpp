/*
 * Builds a commit failure. TENUTA is created and committed, a second attachment holds a cursor
 * open on it, and the drop waits uncommitted in TR. release closes the cursor, commits and
 * detaches, once only.
 */
#include "CommitBlocker.h"

CommitBlocker::CommitBlocker(fb::Transaction &tr, const QString &catalogue)
{
    fb::Statement(tr, QStringLiteral("CREATE TABLE TENUTA (A INTEGER)")).execute();
    tr.commitRetaining();
    m_desk.attach(QString(), catalogue, {QStringLiteral("SYSDBA"), QString()});
    m_deskTr = std::make_unique<fb::Transaction>(m_desk);
    m_reading = std::make_unique<fb::Statement>(*m_deskTr, QStringLiteral("SELECT A FROM TENUTA"));
    m_reading->open();
    fb::Statement(tr, QStringLiteral("DROP TABLE TENUTA")).execute();
}

CommitBlocker::~CommitBlocker() { release(); }

void CommitBlocker::release()
{
    if (!m_desk.isAttached())
        return;
    m_reading.reset();
    m_deskTr->commit();
    m_deskTr.reset();
    m_desk.detach();
}
