#pragma once
// One unit of catalogue writes for an import: what came before is committed,
// the data module's saves stop committing by themselves and stop notifying
// the main window, the given data sets stop redrawing, and everything written
// inside is committed by commit() or else rolled back when the batch ends.
#include <QList>

#include <functional>
#include <memory>

namespace fb {
class Statement;
}

class DataSet;
class TArc;

class ImportBatch
{
public:
    ImportBatch(TArc &arc, QList<DataSet *> frozen);
    ~ImportBatch();
    ImportBatch(const ImportBatch &) = delete;
    ImportBatch &operator=(const ImportBatch &) = delete;

    // Commits what was written since the last commit (the batch goes on).
    void commit();
    // Undoes what was written since the last commit and re-reads the edit tables.
    // A batch that ends without commit() rolls back.
    void rollback();

    // One item inside the batch, kept or undone as a whole without a commit of its own.
    void beginItem();
    void keepItem();
    void dropItem();

private:
    void cancelEdits();
    void readHighestItem();
    void refreshTables();

    TArc &m_arc;
    QList<DataSet *> m_frozen;
    std::function<void(DataSet &)> m_oldBeforeInsert;
    std::unique_ptr<fb::Statement> m_savepoint, m_release, m_undo;
    int m_nextItemId = 0;
    bool m_oldRefreshAfterWrite = true;
    bool m_oldSuspendCommits, m_oldSuspendAfterPost;
    bool m_dirty = true;
};
