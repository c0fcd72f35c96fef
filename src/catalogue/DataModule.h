#pragma once
// The data module: the one owner of the catalogue connection, its
// transaction, every catalogue data set and the data sources that windows
// bind to. The editing rules run inside its data sets' events.
#include "catalogue/AuthorTexts.h"
#include "catalogue/data/CodedFields.h"
#include "catalogue/data/DataSource.h"
#include "catalogue/data/KeyFirstQuery.h"
#include "catalogue/data/MemTable.h"
#include "catalogue/data/Script.h"
#include "catalogue/data/SqlQuery.h"
#include "catalogue/data/SqlTable.h"
#include "catalogue/data/StoredProc.h"
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbTransaction.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <map>

class TArc : public QObject
{
    Q_OBJECT
public:
    // The rows the browse grid holds on screen, for the neighbour rule.
    struct BrowseWindow
    {
        QList<int> ids;   // IDs of the held rows, top to bottom
        int current = -1; // index of the current row in IDS
    };

    // Creation steps 2 to 5; step 6 (schema check, first connect) is Create().
    explicit TArc(QObject *parent = nullptr);
    ~TArc() override;

    // Creation: program folder as current directory, settings read, marks
    // cleared, connecting allowed, then the schema check and upgrade (which
    // ends the program when the catalogue cannot be opened or upgraded).
    void Create();

    // Connection and transaction
    fb::Connection UCFireBird;
    fb::Transaction TransFB{UCFireBird};
    // TStat only reads; read-only, its long life does not keep old row versions.
    fb::Transaction DefaultTransaction{UCFireBird, fb::Transaction::Access::ReadOnly};

    // The browse list's author texts, held for its author filter and sort.
    AuthorTexts BrowseAuthorTexts;

    // Data sets (Part of the catalogue when their Tag is 1)
    SqlTable TLibri, TLibriAux, TAutori, TAutoriAux, TAutoriLibri;
    KeyFirstQuery Varnok;
    SqlQuery QAutoriLibri, QSconti, UniQuery;
    SqlTable TCategorie, TCollane, TEditori, TLingue, TCategorieAux, TCollaneAux, TEditoriAux;
    SqlTable TFormati, TSupporti, TTipoAudio, TFormatiAux, TSupportiAux, TTipoAudioAux;
    SqlTable TTipoAut, TParole, TParoleLibri, TLingueEX, TLingueSubt, TImmagini;
    SqlTable TSconti, TStat, TModificati;
    Script FBSconti, FBUpdate;
    StoredProc spDuplicaLibri;
    QTimer Timer1;

    DataSource DSLibriEdit, DSLibriBrowse, DSAutori, DSAutoriAux, DSAutoriLibri, DSCategorie, DSCollane, DSEditori,
        DSLingue, DSSconti, DSFormati, DSImmagini, DSLingueEX, DSLingueSubt, DSParole, DSParoleLibri, DSSupporti,
        DSTipoAudio, DSTipoAut, DSStat;

    // Author roles by ID
    QStringList AuthorRoleNames, AuthorRoleShortNames;

    // Browse WHERE clause parts
    QString StatusCondition, KeywordCondition;

    // Editing rule state
    int CurrentItemId = 0;
    int NeighbourItemId = -1;
    int AfterDeleteItemId = -1;
    bool NewItemPending = false;
    int PendingItemId = -1; // the number the pending new item holds
    bool ExportInProgress = false;
    bool PostingAuthorLink = false;
    bool SuspendCommits = false;
    bool BulkUpdate = false;
    bool SuspendAfterPost = false;
    bool Duplicating = false;
    bool SuppressModifiedMark = false;

    // Hooks the main window fills
    std::function<void(DataSet &)> OnItemPosted;              // after an item save
    std::function<void()> OnImagesRefresh;                    // Timer1, and after an image delete
    std::function<BrowseWindow()> VisibleBrowseRows;          // rows on screen; empty: around the current row
    std::function<void(bool editing)> OnLinkGridsEditability; // the grid part of ApplyLinkEditability
    std::function<void(int count)> OnBrowseCount;             // stNumero

    // Opening
    void OpenCatalogue(bool openBrowse, bool checkSchema);
    void LoadAuthorRoles();
    void ReopenBrowse();
    // Locates the database from RequestedDatabase and attaches.
    void Connect();
    void CloseConnection();
    // Starts reading every item's author text on a thread of its own, unless held or read already.
    void ReadAuthorTextsAhead();
    bool Connected() const { return UCFireBird.isAttached(); }
    // Runs the schema check and upgrade; false when it failed (the program
    // then ends through the upgrade's program-end hook).
    bool CheckSchema();

    // The display lists of the coded fields (kinds, states with the commerce
    // renaming of code 0, read states, author roles).
    void FillCodedLists(bool commerce);
    // AutoEdit of the fourteen data sources that follow the preference.
    void ApplyAutoEdit(bool autoEdit);

    // Editing helpers
    void ApplyLinkEditability();
    void MarkItemChanged();
    // Before the catalogue is closed or copied: drops a pending new item,
    // saves a changed item after asking, drops an unchanged edit. False when
    // the user's changes could not be saved (the edit stays open).
    bool SettleItemEdit();
    // The main window's after-save routine: refresh, then back on the item or its neighbour.
    void RelocateBrowseAfterSave();
    // Every data set carrying the catalogue mark (tag 1).
    QList<DataSet *> CatalogueDataSets() const;
    QList<DataSet *> AllDataSets() const;

    // Today, through the Clock seam; the date typing rule of the purchase and sale dates.
    static bool ApplyTypedDate(Field &field, const QString &text, const QDate &today);
    static QString StateExportText(const QVariant &state);

    // The tables a data set reads (upper case), views and procedures given as
    // the tables behind them.
    QSet<QString> TablesReadBy(DataSet &ds);
    // Data sets reading one of TABLES read their rows again: those that
    // controls show at the next turn of the event loop, the others when next
    // used. The browse list and the item follow their own after-save routine.
    void MarkTablesChanged(const QSet<QString> &tables);

signals:
    // After every commit of TransFB that changed rows: the tables (upper case)
    // written since the previous one, by whatever means, triggers included.
    void TablesChanged(const QSet<QString> &tables);

private:
    void watchCommits();
    void announceCommit();
    void refreshShownStaleSets();
    void readCatalogueNames();

    void defineDataSets();
    void defineFields();
    void wireRules();
    void wireItemRules();
    void wireLinkRules();
    void wireLookupRules();
    void followBrowseRow();
    void followEditRow();
    void leaveEditedItem();
    int computeNeighbour();
    BrowseWindow browseWindowAroundCurrent();
    void refusedDelete(DataSet &ds);
    // A commit after a rule's save, held while a new item is pending so the
    // item and its rows become durable together.
    void commitAfterSave();
    void dropPendingItem();
    int nextItemNumber(int atLeast);
    bool itemStored(int id);
    // The edited item is gone from the catalogue: offers to store the user's values as a new item.
    void itemDeletedElsewhere(DataSet &ds);
    void saveAsNewItem(const QList<QPair<QString, QVariant>> &values);

    bool m_allowConnect = false;
    int m_lastBrowseId = -1;
    int m_numberRetries = 0;
    bool m_leavingItem = false;
    bool m_statisticsUsed = false; // TStat was opened once: it opens with the catalogue

    // Rows written per table id by this attachment, as of the last commit.
    std::map<int, qint64> m_writeCounts;
    QHash<int, QString> m_tableNames;               // table id -> name
    QHash<QString, QSet<QString>> m_sourcesOfViews; // view or procedure -> what it reads
    QList<DataSet *> m_shownSets;                   // bound to a data source of the module
    QTimer m_staleRefresh;
    // Reads a large catalogue's author texts ahead, once the list has settled.
    QTimer m_warmAuthorTexts;
    void scheduleAuthorTextsWarmUp();
    static fb::Credentials catalogueLogin(const QString &server);
};
