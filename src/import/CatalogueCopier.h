#pragma once
// Copying items from another catalogue file into the open one, without
// widgets. The other file is read through a second, embedded connection to a
// private snapshot of it: the engine writes a file's header on every attach,
// so the chosen file itself is never opened and stays unchanged byte for byte.
// Lookup values are matched by name ignoring case and created when missing;
// each item is committed or rolled back as a whole.
#include "catalogue/data/DataSource.h"
#include "catalogue/data/SqlQuery.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbTransaction.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

class QTemporaryDir;
class TArc;
class LookupResolver;
class ImportBatch;

class CatalogueCopier
{
    // First, so that the data sets on it go before it.
    fb::Connection m_source;
    fb::Transaction m_sourceTr{m_source};

public:
    explicit CatalogueCopier(TArc &arc);
    ~CatalogueCopier();

    // Points the source at the file PATH and opens its item list. Throws on errors.
    void OpenSource(const QString &path);
    // Closes the source (its list empties).
    void CloseSource();
    bool SourceOpen() const { return m_source.isAttached(); }
    QString SourcePath() const { return m_sourcePath; }

    // The source's item list, ordered by publisher, series and number; its
    // filter narrows what ImportFiltered copies.
    SqlQuery SourceList;
    DataSource DSSourceList;
    // The list's filter: titles containing TEXT, ignoring case (empty: every item).
    void SetTitleFilter(const QString &text);

    // Copies the item under the list's cursor into the catalogue (inside the
    // caller's batch). Throws with the error's text on failure.
    void CopyItem();
    // "Importa questo libro": the current item in a unit of its own; errors
    // are shown in a box captioned "Import2.Scegli". True when copied.
    bool ImportCurrent();
    // "Importa filtrati": asks first, then copies every listed item, each
    // committed on its own; the first failure stops. Returns the items copied.
    int ImportFiltered(bool ask = true);

    // "Importa immagini": unchecked, no image rows are copied.
    bool CopyImages = true;
    // "Metti tutti in vendita": every copy is put on sale (state 0); otherwise
    // each keeps the state it has in the other catalogue.
    bool ForSale = false;
    // Whether the last ImportFiltered copied every listed item (no failure, no stop).
    bool Completed() const { return m_completed; }
    // The prefix of the private copies' folders in the temporary folder.
    static QString SnapshotPrefix();
    // Removes the private copies left by runs that ended without cleaning up
    // (their process is gone); returns how many folders went.
    static int RemoveStaleSnapshots();
    // Set while ImportFiltered runs to be asked whether to stop.
    bool Aborted = false;
    // Called before ImportFiltered's first item with the count, and after each item copied.
    std::function<void(int count)> OnStart;
    std::function<void(int done)> OnItem;
    std::function<void()> OnFinish;
    static constexpr int PumpEvery = 10;
    // Items written between two commits of ImportFiltered.
    static constexpr int CommitEvery = 100;

private:
    struct Resolvers;
    bool copyInBatch(ImportBatch &batch);
    bool m_completed = false;
    int sourceLookup(const QString &table, const QVariant &id, const QString &what, LookupResolver &target);
    std::unique_ptr<fb::Statement> &sourceStatement(const QString &key, const QString &sql);
    fb::Statement &targetStatement(const QString &sql);

    TArc &m_arc;
    std::unique_ptr<QTemporaryDir> m_snapshot;
    QString m_sourcePath;
    std::unique_ptr<Resolvers> m_targets;
    std::map<QString, std::unique_ptr<fb::Statement>> m_sourceStatements;
    std::map<QString, std::unique_ptr<fb::Statement>> m_targetStatements;
};
