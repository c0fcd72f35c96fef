#include "import/ImportBatch.h"

#include "catalogue/DataModule.h"
#include "catalogue/fb/FbStatement.h"

ImportBatch::ImportBatch(TArc &arc, QList<DataSet *> frozen)
    : m_arc(arc), m_frozen(std::move(frozen)), m_oldSuspendCommits(arc.SuspendCommits),
      m_oldSuspendAfterPost(arc.SuspendAfterPost)
{
    m_arc.TransFB.ensureStarted();
    // A rollback must undo the import and nothing the user did before it.
    m_arc.TransFB.commitRetaining();
    m_arc.SuspendCommits = true;
    m_arc.SuspendAfterPost = true;
    // Item numbers: the highest stored + 1 as the item rule gives them, read
    // once; nobody else writes items while the batch holds the transaction.
    readHighestItem();
    // The catalogue has no triggers or defaults: an item's row is what was written,
    // so reading each one back would only cost time.
    m_oldRefreshAfterWrite = m_arc.TLibri.RefreshAfterWrite();
    m_arc.TLibri.SetRefreshAfterWrite(false);
    m_oldBeforeInsert = m_arc.TLibri.BeforeInsert;
    m_arc.TLibri.BeforeInsert = [this](DataSet &) {
        m_arc.CurrentItemId = ++m_nextItemId;
        m_arc.NewItemPending = true;
    };
    for (DataSet *ds : m_frozen)
        ds->DisableControls();
    // The link tables follow the editor's state, which frozen controls no longer report.
    for (SqlTable *t : {&m_arc.TAutoriLibri, &m_arc.TParoleLibri, &m_arc.TLingueEX, &m_arc.TLingueSubt})
        t->SetReadOnly(false);
}

ImportBatch::~ImportBatch()
{
    m_savepoint.reset();
    m_release.reset();
    m_undo.reset();
    if (m_dirty) {
        try {
            rollback();
        } catch (...) {
            // The engine undoes an unfinished transaction anyway when the attachment ends.
        }
    }
    m_arc.TLibri.BeforeInsert = m_oldBeforeInsert;
    m_arc.TLibri.SetRefreshAfterWrite(m_oldRefreshAfterWrite);
    m_arc.SuspendCommits = m_oldSuspendCommits;
    m_arc.SuspendAfterPost = m_oldSuspendAfterPost;
    m_arc.NewItemPending = false;
    for (DataSet *ds : m_frozen)
        ds->EnableControls();
    m_arc.ApplyLinkEditability();
}

void ImportBatch::readHighestItem()
{
    fb::Statement st(m_arc.TransFB, QStringLiteral("SELECT MAX(ID) FROM LIBRI"));
    st.open();
    m_nextItemId = st.fetch() && !st.isNull(0) ? st.value(0).toInt() : 0;
}

void ImportBatch::commit()
{
    m_arc.TransFB.commitRetaining();
    m_dirty = false;
    m_arc.NewItemPending = false;
}

void ImportBatch::cancelEdits()
{
    // Not as a new item: cancelling one deletes it, and a delete commits.
    m_arc.NewItemPending = false;
    for (DataSet *ds : std::initializer_list<DataSet *>{&m_arc.TAutoriLibri, &m_arc.TParoleLibri, &m_arc.TLingueEX,
                                                        &m_arc.TLingueSubt, &m_arc.TImmagini, &m_arc.TLibri}) {
        try {
            if (ds->Editing())
                ds->Cancel();
        } catch (...) {
            // A row that cannot be cancelled goes with the rollback below.
        }
    }
}

void ImportBatch::beginItem()
{
    if (!m_savepoint) {
        m_savepoint = std::make_unique<fb::Statement>(m_arc.TransFB, QStringLiteral("SAVEPOINT IMPORT_ITEM"));
        m_release = std::make_unique<fb::Statement>(m_arc.TransFB, QStringLiteral("RELEASE SAVEPOINT IMPORT_ITEM"));
        m_undo = std::make_unique<fb::Statement>(m_arc.TransFB, QStringLiteral("ROLLBACK TO SAVEPOINT IMPORT_ITEM"));
    }
    m_savepoint->execute();
    m_dirty = true;
}

void ImportBatch::keepItem()
{
    m_release->execute();
}

void ImportBatch::dropItem()
{
    cancelEdits();
    m_undo->execute();
    m_release->execute();
    refreshTables();
    readHighestItem();
}

void ImportBatch::refreshTables()
{
    // The cached rows still hold what was undone.
    for (DataSet *ds : std::initializer_list<DataSet *>{&m_arc.TLibri, &m_arc.TAutoriLibri, &m_arc.TParoleLibri,
                                                        &m_arc.TLingueEX, &m_arc.TLingueSubt, &m_arc.TImmagini})
        if (ds->Active())
            ds->Refresh();
}

void ImportBatch::rollback()
{
    cancelEdits();
    m_arc.TransFB.rollbackRetaining();
    m_dirty = false;
    readHighestItem();
    refreshTables();
}
