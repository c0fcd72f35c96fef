/*
 * Maintenance jobs on the shop's database and FTP server: testing both connections, deleting rows
 * whose node or file record is gone, purging every product, and counting products that have no
 * image row. The static builders only produce SQL text for a given table prefix, and the instance
 * methods run it through the SyncContext's session, reporting to its log and progress bars.
 * ConsistencyCheck runs ConnectionTest first and then re-initialises the session and reopens SQL
 * before its script. FullPurge purges only after InitConnections succeeds. Every instance method
 * except SearchMissingCovers catches exceptions and logs them.
 */
#include "sync/engine/ShopCleanup.h"

#include "catalogue/CoverPaths.h"
#include "catalogue/DataModule.h"
#include "core/Config.h"
#include "sync/engine/SyncContext.h"
#include "sync/remote/ShopError.h"
#include "sync/remote/ShopTables.h"


ShopCleanup::ShopCleanup(SyncContext &context) : m_ctx(context) {}

// The LEFT OUTER JOIN keeps every product, and IS NULL then keeps only those the image table has
// no row for. Each %1 gets the same prefix because arg fills every occurrence of the lowest
// marker. The lines are joined with CRLF.
QString ShopCleanup::MissingCoversQuery(const QString &p)
{
    return QStringList{
        QStringLiteral("SELECT %1node.nid,%1node.title,%1uc_products.model,%1field_data_uc_product_image.entity_id")
            .arg(p),
        QStringLiteral("FROM %1node INNER JOIN %1uc_products ON (%1node.nid = %1uc_products.nid)").arg(p),
        QStringLiteral("LEFT OUTER JOIN %1field_data_uc_product_image ON (%1uc_products.nid = "
                       "%1field_data_uc_product_image.entity_id)")
            .arg(p),
        QStringLiteral("WHERE %1field_data_uc_product_image.entity_id IS NULL").arg(p),
    }
        .join(QStringLiteral("\r\n"));
}

QString ShopCleanup::CheckScript(const QString &prefix)
{
    // Each pair is a table and the column holding its node id; the loop below turns each pair into
    // a delete of the rows whose node no longer exists.
    static const char *const tables[][2] = {
        {"node_comment_statistics", "nid"},
        {"node_revision", "nid"},
        {"uc_product_stock", "nid"},
        {"taxonomy_index", "nid"},
        {"field_data_field_libri_autore", "entity_id"},
        {"field_data_taxonomy_catalog", "entity_id"},
        {"field_data_field_libri_categoria", "entity_id"},
        {"field_data_field_libri_condizioni", "entity_id"},
        {"field_data_field_libri_data", "entity_id"},
        {"field_data_field_libri_editore", "entity_id"},
        {"field_data_field_libri_lem", "entity_id"},
        {"field_data_field_libri_novita", "entity_id"},
        {"field_data_field_libri_isbn", "entity_id"},
        {"field_data_field_libri_collana", "entity_id"},
        {"field_data_field_libri_numcoll", "entity_id"},
        {"field_data_field_sconto", "entity_id"},
        {"field_data_uc_product_image", "entity_id"},
        {"uc_products", "nid"},
    };
    QStringList statements;
    // %1 and %2 are taken by table and column, so the prefix goes in as @@@ and is replaced after
    // joining. For {"uc_products", "nid"} with prefix "d7_" this gives "DELETE d7_uc_products FROM
    // d7_uc_products LEFT OUTER JOIN d7_node ON (d7_uc_products.nid = d7_node.nid) WHERE
    // d7_node.nid IS NULL;".
    for (const auto &t : tables)
        statements.append(QStringLiteral("DELETE @@@%1\n"
                                         "FROM @@@%1\n"
                                         "  LEFT OUTER JOIN @@@node ON (@@@%1.%2 = @@@node.nid)\n"
                                         "WHERE @@@node.nid IS NULL;")
                              .arg(QLatin1String(t[0]), QLatin1String(t[1])));
    // File usage rows are matched by fid against the managed files, not against nodes.
    statements.append(QStringLiteral("DELETE @@@file_usage\n"
                                     "FROM @@@file_usage\n"
                                     "  LEFT OUTER JOIN @@@file_managed ON (@@@file_usage.fid = @@@file_managed.fid)\n"
                                     "WHERE @@@file_managed.fid IS NULL;"));
    // The statements are separated by blank lines and run as one script.
    QString script = statements.join(QStringLiteral("\n\n"));
    // The prefix is checked to be a plain name before it gets here.
    return script.replace(QStringLiteral("@@@"), prefix);
}

QStringList ShopCleanup::PurgeScripts(const QString &prefix)
{
    // Each element is run as its own script, and the field tables are grouped into one.
    // Statistics, revisions and taxonomy index rows are found by joining them with product nodes,
    // so they must be deleted before the nodes are. File usage rows go before the file_managed
    // rows of uid 3 for the same reason. The last script ends with COMMIT.
    QStringList scripts = {
        QStringLiteral(
            "DELETE {p}node_comment_statistics FROM {p}node_comment_statistics, {p}node WHERE {p}node.`type` = "
            "'product' AND {p}node_comment_statistics.`nid` = {p}node.`nid`;"),
        QStringLiteral("DELETE {p}node_revision FROM {p}node_revision, {p}node WHERE {p}node.`type` = 'product' AND "
                       "{p}node_revision.`nid` = {p}node.`nid`;"),
        QStringList{
            QStringLiteral("DELETE FROM `{p}field_data_field_libri_data`;"),
            QStringLiteral("DELETE FROM `{p}field_data_field_libri_categoria`;"),
            QStringLiteral("DELETE FROM `{p}field_data_field_libri_isbn`;"),
            QStringLiteral("DELETE FROM `{p}field_data_field_libri_lem`;"),
            QStringLiteral("DELETE FROM `{p}field_data_field_libri_novita`;"),
            QStringLiteral("DELETE FROM `{p}field_data_field_libri_condizioni`;"),
            QStringLiteral("DELETE FROM `{p}field_data_field_libri_autore`;"),
            QStringLiteral("DELETE FROM `{p}field_data_field_libri_editore`;"),
            QStringLiteral("DELETE FROM `{p}field_data_field_libri_collana`;"),
            QStringLiteral("DELETE FROM `{p}field_data_field_libri_numcoll`;"),
            QStringLiteral("DELETE FROM `{p}field_data_field_libri_flags`;"),
            QStringLiteral("DELETE FROM `{p}field_data_field_sconto`;"),
        }
            .join(QLatin1Char('\n')),
        QStringLiteral("DELETE FROM {p}field_data_taxonomy_catalog WHERE `bundle` = 'product';"),
        QStringLiteral("DELETE {p}taxonomy_index FROM {p}taxonomy_index, {p}node WHERE {p}node.`type` = 'product' AND "
                       "{p}taxonomy_index.`nid` = {p}node.`nid`;"),
        QStringLiteral("DELETE {p}file_usage FROM {p}file_usage, {p}file_managed WHERE {p}file_managed.`uid` = 3 AND "
                       "{p}file_usage.`fid` = {p}file_managed.`fid`;"),
        QStringLiteral("DELETE FROM {p}file_managed WHERE uid = 3;"),
        QStringLiteral("DELETE FROM `{p}node` WHERE type = 'product';"),
        QStringLiteral("DELETE FROM `{p}uc_products`;"),
        QStringLiteral("DELETE FROM `{p}uc_product_stock`;"),
        QStringLiteral("DELETE FROM `{p}field_data_uc_product_image`;\nCOMMIT;"),
    };
    // Every {p} in each script is replaced.
    for (QString &s : scripts)
        s.replace(QStringLiteral("{p}"), prefix);
    return scripts;
}

ShopCleanup::MissingCoverCounts ShopCleanup::SearchMissingCovers()
{
    MissingCoverCounts counts;
    m_ctx.Log(QStringLiteral("Ricerca libri senza immagini"));
    const ShopResult rows = m_ctx.Session.Sql().query(MissingCoversQuery(m_ctx.Session.Tables().prefix()));
    counts.total = int(rows.rows.size());
    m_ctx.ResetBar2(counts.total);
    // With the filter cleared, Locate searches all items and not just a filtered subset.
    SqlTable &items = m_ctx.Arc.TLibri;
    if (!items.Filter().isEmpty())
        items.SetFilter(QString());
    for (int r = 0; r < rows.rows.size(); ++r) {
        const QString model = rows.value(r, QStringLiteral("model")).toString();
        // A product that is in the query result but cannot be located in vtProduct is counted as
        // an orphan.
        if (m_ctx.vtProduct.Locate(model)) {
            const qint64 id = SyncContext::ItemIdOf(model);
            QString path;
            // The path stays empty when the item is missing, its STATO is not publishable, or
            // ResolveCoverPath returns empty. All three cases are counted as without cover.
            if (items.Locate(QStringLiteral("ID"), id) &&
                m_ctx.Publishable(items.FieldByName(QStringLiteral("STATO")).AsInteger()))
                path = ResolveCoverPath(items.FieldByName(QStringLiteral("COPERTINA")).AsString(),
                                        m_ctx.Prefs.CopertinePath);
            if (!path.isEmpty()) {
                // Marks the located vtProduct record with action 1.
                m_ctx.vtProduct.SetAction(1);
                ++counts.queued;
            } else {
                ++counts.withoutCover;
            }
        } else {
            m_ctx.Log(QStringLiteral("Orfano: ") + model);
            ++counts.orphans;
        }
        m_ctx.StepBar2();
        // Events are pumped once every 100 rows instead of after every row.
        if (m_ctx.Bar2Position() % 100 == 0)
            m_ctx.PumpEvents();
    }
    m_ctx.Log(QString::asprintf("Senza   : %d", counts.withoutCover));
    m_ctx.Log(QString::asprintf("IMG     : %d", counts.queued));
    m_ctx.Log(QString::asprintf("Orfani  : %d", counts.orphans));
    m_ctx.Log(QString::asprintf("Totale  : %d", counts.total));
    m_ctx.Log(QString());
    // The outer bar moves one step for the whole search.
    m_ctx.StepBar1();
    m_ctx.PumpEvents();
    return counts;
}

// The SQL check and the FTP check have separate try blocks, so an SQL failure still lets the FTP
// check run.
void ShopCleanup::ConnectionTest()
{
    if (m_ctx.ClearLog)
        m_ctx.ClearLog();
    try {
        // This is a separate connection built from the preferences, not the session's connection,
        // and it is closed at once.
        std::unique_ptr<ShopConnection> sql = ShopConnection::create(SyncSession::MySqlSettings(m_ctx.Prefs, false));
        sql->setLog([this](const QString &line) { m_ctx.Log(line); });
        sql->open();
        m_ctx.Log(QStringLiteral("MySQL connesso."));
        sql->close();
    } catch (const std::exception &e) {
        m_ctx.Log(SyncContext::ErrorText(e));
    }
    try {
        FtpClient &ftp = m_ctx.Session.Ftp();
        ftp.setSettings(SyncSession::FtpSettingsFrom(m_ctx.Prefs));
        ftp.connectToHost();
        m_ctx.Log(QStringLiteral("FTP connesso."));
        ftp.disconnect();
    } catch (const std::exception &e) {
        m_ctx.Log(SyncContext::ErrorText(e));
    }
}

void ShopCleanup::ConsistencyCheck()
{
    // If the user declines, nothing is touched.
    if (!m_ctx.Ask(QStringLiteral("Attenzione:"), QStringLiteral("Vuoi fare la pulizia dell'archivio?")))
        return;
    try {
        ConnectionTest();
        m_ctx.Log(QStringLiteral("Pulizia record orfani: ") + SyncContext::TimeText());
        // The test only proves the server answers; the check needs a session connection.
        m_ctx.Session.Init(m_ctx.Prefs, true, QString());
        m_ctx.Session.ReopenSql();
        // The orphan deletes run on the session connection that was just reopened.
        m_ctx.Session.Sql().executeScript(CheckScript(m_ctx.Session.Tables().prefix()));
        m_ctx.Log(QStringLiteral("Pulizia terminata!"));
    } catch (const std::exception &e) {
        m_ctx.Log(SyncContext::ErrorText(e));
    }
}

// The scripts run in order. The first one that throws stops the rest, and the method returns false
// after logging the error.
bool ShopCleanup::PurgeRemoteProducts()
{
    try {
        m_ctx.Session.ReopenSql();
        for (const QString &script : PurgeScripts(m_ctx.Session.Tables().prefix()))
            m_ctx.Session.Sql().executeScript(script);
        return true;
    } catch (const std::exception &e) {
        m_ctx.Log(SyncContext::ErrorText(e));
        return false;
    }
}

void ShopCleanup::FullPurge()
{
    if (!m_ctx.Ask(QStringLiteral("Attenzione:"), QStringLiteral("Sei sicuro?")))
        return;
    // The flag is set before connecting and is not reset here.
    m_ctx.Flags.OnlyData = true;
    if (!m_ctx.InitConnections())
        return;
    // Its result is not checked. A failure is already logged inside it, and the closing steps
    // below run either way.
    PurgeRemoteProducts();
    if (m_ctx.Session.HasSql())
        m_ctx.Session.Sql().close();
    m_ctx.Log(QStringLiteral("Fine: ") + SyncContext::TimeText());
    m_ctx.Log(QStringLiteral("Pulizia terminata!"));
    // FTP is disconnected only if InitConnections left it connected.
    if (m_ctx.Session.Ftp().isConnected())
        m_ctx.Session.Ftp().disconnect();
}
