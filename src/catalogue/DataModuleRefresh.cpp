// How the data module tells its data sets that a commit changed their tables:
// writers commit, the module asks the engine which tables were written and
// the data sets reading them read their rows again.
#include "catalogue/DataModule.h"

#include "catalogue/data/DataError.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTableWrites.h"
#include <QDebug>
#include <QRegularExpression>

namespace {

// The tables and procedures a statement names after FROM and JOIN.
QSet<QString> namedSources(const QString &sql)
{
    static const QRegularExpression source(QStringLiteral(R"(\b(?:FROM|JOIN)\s+([A-Z_][A-Z0-9_$]*))"),
                                           QRegularExpression::CaseInsensitiveOption);
    QSet<QString> out;
    for (auto it = source.globalMatch(sql); it.hasNext();)
        out << it.next().captured(1).toUpper();
    return out;
}

} // namespace

void TArc::watchCommits()
{
    TransFB.addCommitListener([this] { announceCommit(); });
    connect(this, &TArc::TablesChanged, this, &TArc::MarkTablesChanged);
    connect(this, &TArc::TablesChanged, this, [this](const QSet<QString> &t) {
        BrowseAuthorTexts.TablesChanged(t);
        scheduleAuthorTextsWarmUp();
    });
    m_staleRefresh.setSingleShot(true);
    m_staleRefresh.setInterval(0);
    connect(&m_staleRefresh, &QTimer::timeout, this, &TArc::refreshShownStaleSets);
    connect(&DSLibriBrowse, &DataSource::stateChanged, this, &TArc::scheduleAuthorTextsWarmUp);
    // After a pause, so that a burst of saves starts one read, not one each.
    m_warmAuthorTexts.setSingleShot(true);
    m_warmAuthorTexts.setInterval(1500);
    connect(&m_warmAuthorTexts, &QTimer::timeout, this, &TArc::ReadAuthorTextsAhead);
}

void TArc::ReadAuthorTextsAhead()
{
    if (!UCFireBird.isAttached() || BrowseAuthorTexts.Complete() || BrowseAuthorTexts.WarmedUp())
        return;
    const QString server = UCFireBird.server();
    BrowseAuthorTexts.WarmUp(server, UCFireBird.path(), catalogueLogin(server));
}

void TArc::scheduleAuthorTextsWarmUp()
{
    // A small list reads the texts of its items when it needs them, quickly enough.
    if (Varnok.Active() && Varnok.RecordCount() > BrowseAuthorTexts.ReadAllBeyond() && !BrowseAuthorTexts.Complete())
        m_warmAuthorTexts.start();
}

void TArc::readCatalogueNames()
{
    m_tableNames.clear();
    m_sourcesOfViews.clear();
    fb::Transaction tr(UCFireBird, fb::Transaction::Access::ReadOnly);
    {
        fb::Statement st(tr, QStringLiteral("SELECT RDB$RELATION_ID, TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS"));
        st.open();
        while (st.fetch())
            m_tableNames.insert(st.value(0).toInt(), st.value(1).toString().toUpper());
    }
    {
        // Views (type 1) and procedures (type 5) on the tables, views and procedures they read.
        fb::Statement st(tr, QStringLiteral("SELECT TRIM(RDB$DEPENDENT_NAME), TRIM(RDB$DEPENDED_ON_NAME) "
                                            "FROM RDB$DEPENDENCIES "
                                            "WHERE RDB$DEPENDENT_TYPE IN (1, 5) AND RDB$DEPENDED_ON_TYPE IN (0, 5)"));
        st.open();
        while (st.fetch())
            m_sourcesOfViews[st.value(0).toString().toUpper()] << st.value(1).toString().toUpper();
    }
    tr.commit();
}

void TArc::announceCommit()
{
    if (!UCFireBird.isAttached())
        return;
    QSet<QString> changed;
    try {
        const std::map<int, qint64> now = fb::tableWriteCounts(UCFireBird);
        bool namesRead = false;
        for (const auto &[id, count] : now) {
            const auto before = m_writeCounts.find(id);
            if (before != m_writeCounts.end() && before->second == count)
                continue;
            if (!m_tableNames.contains(id) && !namesRead) {
                readCatalogueNames(); // a table made since they were read
                namesRead = true;
            }
            changed << m_tableNames.value(id);
        }
        m_writeCounts = now;
    } catch (const std::exception &e) {
        // The commit itself succeeded; the readers then show the rows they hold
        // until they are next opened, and the warning says why.
        qWarning().noquote() << "Tables changed by a commit not known:" << ErrorText(e);
        return;
    }
    changed.remove(QString());
    if (!changed.isEmpty())
        emit TablesChanged(changed);
}

QSet<QString> TArc::TablesReadBy(DataSet &ds)
{
    QSet<QString> named;
    if (auto *table = dynamic_cast<SqlTable *>(&ds))
        named << table->TableName().toUpper();
    else if (auto *query = dynamic_cast<SqlQuery *>(&ds))
        named = namedSources(query->SQL());
    if (m_tableNames.isEmpty() && UCFireBird.isAttached())
        readCatalogueNames();
    // Views and procedures stand for what they read, however deep.
    QSet<QString> tables;
    QStringList todo(named.cbegin(), named.cend());
    while (!todo.isEmpty()) {
        const QString name = todo.takeLast();
        if (tables.contains(name))
            continue;
        tables << name;
        for (const QString &inner : m_sourcesOfViews.value(name))
            todo << inner;
    }
    return tables;
}

void TArc::MarkTablesChanged(const QSet<QString> &tables)
{
    bool shown = false;
    for (DataSet *ds : AllDataSets()) {
        // The browse list and the item keep their own refresh order and
        // position (RelocateBrowseAfterSave); the statistics views count the
        // whole catalogue and are read again by the pages that show them;
        // UniQuery runs whatever statement it is given.
        if (ds == &Varnok || ds == &TLibri || ds == &TSconti || ds == &TStat || ds == &UniQuery)
            continue;
        if (!ds->Active() || !TablesReadBy(*ds).intersects(tables))
            continue;
        ds->MarkStale();
        shown = shown || m_shownSets.contains(ds);
    }
    if (shown)
        m_staleRefresh.start(0);
}

void TArc::refreshShownStaleSets()
{
    // While a long run holds the commits (import, merge), its own lookups refresh
    // on use; what the controls show waits until it is over.
    if (SuspendCommits || BulkUpdate) {
        m_staleRefresh.start(200);
        return;
    }
    for (DataSet *ds : m_shownSets) {
        if (!ds->Stale() || !ds->Active() || ds->State() != DataSetState::Browse || ds->ControlsDisabled())
            continue;
        try {
            ds->Refresh();
        } catch (const std::exception &e) {
            // It stays marked and tries again when next used; the warning says why.
            ds->MarkStale();
            qWarning().noquote() << ds->Name() << "not read again:" << ErrorText(e);
        }
    }
}
