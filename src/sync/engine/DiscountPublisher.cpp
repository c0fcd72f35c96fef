/*
 * Builds and sends one SQL script that sets the shop's discount field for every row of the local
 * discount view whose product the shop already has. PublishDiscounts walks TSconti and finds each
 * ID's shop node through vtProduct. It collects (nid, discount) pairs and passes them to
 * Statement. Statement writes an upsert into the field data table, copies those rows to each
 * node's current revision, deletes the cached field entries and commits. FormatDiscount gives each
 * value its text. Progress goes to bar 2, a finished run steps bar 1, and exceptions derived from
 * std::exception end in a message box rather than leaving the method.
 */
#include "sync/engine/DiscountPublisher.h"

#include "catalogue/DataModule.h"
#include "core/Config.h"
#include "sync/engine/SyncContext.h"
#include "sync/remote/ShopContract.h"

#include <QDir>
#include <QFile>
#include <QLocale>

DiscountPublisher::DiscountPublisher(SyncContext &context) : m_ctx(context) {}

QString DiscountPublisher::FormatDiscount(double value)
{
    // Passing through 15 significant digits drops binary noise first: 0.1 + 0.2, held as
    // 0.30000000000000004, becomes 0.3 before the shortest form is taken.
    const double rounded = QString::number(value, 'g', 15).toDouble();
    // 'f' with FloatingPointShortest gives the fewest digits that read back as the same double, in
    // plain decimal with no exponent: 12.5 prints as 12.5 and 1e-5 as 0.00001.
    QString text = QString::number(rounded, 'f', QLocale::FloatingPointShortest);
    // A negative zero would print as "-0"; the statement gets a plain 0 instead.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString DiscountPublisher::Statement(const QString &prefix, const QList<std::pair<qint64, double>> &rows)
{
    QStringList lines;
    // The first statement is one multi-row INSERT into the field data table. The ON DUPLICATE KEY
    // clause added after the loop turns it into an overwrite for nodes that already have a
    // discount row.
    lines.append(QStringLiteral("INSERT INTO ") + prefix +
                 QStringLiteral("field_data_field_sconto (entity_type, bundle, deleted, entity_id, revision_id, "
                                "language, delta, field_sconto_value) VALUES"));
    // The separator is empty for the first tuple and a comma for each one after it, so the VALUES
    // list never starts with a comma.
    QString separator;
    for (const auto &[nid, discount] : rows) {
        // The nid fills both entity_id and revision_id; the revision copy below takes the real vid
        // from the node table. Example: nid 42 with discount 12.5 gives ('node', 'product', 0, 42,
        // 42, 'und', 0,12.5).
        lines.append(QStringLiteral("%1('node', 'product', 0, %2, %2, 'und', 0,%3)")
                         .arg(separator)
                         .arg(nid)
                         .arg(FormatDiscount(discount)));
        separator = QStringLiteral(", ");
    }
    lines.append(QStringLiteral("ON DUPLICATE KEY UPDATE field_sconto_value = VALUES(field_sconto_value);"));
    // The current revision's copy, and the shop's cached field values, which
    // it would show instead.
    QStringList nids, cids;
    // Both lists follow the rows' order. The cache ids are quoted strings of the form
    // 'field:node:<nid>', one for each node.
    for (const auto &row : rows) {
        nids.append(QString::number(row.first));
        cids.append(QStringLiteral("'field:node:%1'").arg(row.first));
    }
    lines.append(QStringLiteral("INSERT INTO ") + prefix +
                 QStringLiteral("field_revision_field_sconto (entity_type, bundle, deleted, entity_id, revision_id, "
                                "language, delta, field_sconto_value)"));
    // The rows just written to the data table are copied into the revision table under each node's
    // current vid from the node table. A node whose vid differs from its nid therefore still gets
    // its shown revision updated.
    lines.append(QStringLiteral("SELECT d.entity_type, d.bundle, d.deleted, d.entity_id, n.vid, d.language, d.delta, "
                                "d.field_sconto_value FROM ") +
                 prefix + QStringLiteral("field_data_field_sconto d JOIN ") + prefix +
                 QStringLiteral("node n ON n.nid = d.entity_id"));
    lines.append(QStringLiteral("WHERE d.entity_type = 'node' AND d.entity_id IN (") + nids.join(QStringLiteral(", ")) +
                 QLatin1Char(')'));
    lines.append(QStringLiteral("ON DUPLICATE KEY UPDATE field_sconto_value = VALUES(field_sconto_value);"));
    // Deleting these cache entries makes the shop read the new values instead of its cached ones.
    lines.append(QStringLiteral("DELETE FROM ") + prefix + QStringLiteral("cache_field WHERE cid IN (") +
                 cids.join(QStringLiteral(", ")) + QStringLiteral(");"));
    lines.append(QStringLiteral("COMMIT;"));
    return lines.join(QLatin1Char('\n'));
}

void DiscountPublisher::PublishDiscounts()
{
    try {
        // Cleared at the start, so an abort requested during an earlier run does not stop this one
        // at once.
        m_ctx.AbortRequested = false;
        SqlTable &view = m_ctx.Arc.TSconti;
        // Refresh re-reads a view that is already open, so discounts changed since it was opened
        // are seen.
        if (view.Active())
            view.Refresh();
        else
            view.Open();
        m_ctx.ResetBar2(view.RecordCount());
        QList<std::pair<qint64, double>> rows;
        for (view.First(); !view.Eof(); view.Next()) {
            const int id = view.FieldByName(QStringLiteral("ID")).AsInteger();
            // Only products the shop already has get a row. A missing product is logged only when
            // its STATO counts as publishable, so unpublished items pass silently.
            if (m_ctx.vtProduct.Locate(ShopContract::ProductModel(id))) {
                rows.append({m_ctx.vtProduct.Nid(), view.FieldByName(QStringLiteral("SCONTO")).AsFloat()});
            } else if (m_ctx.Publishable(view.FieldByName(QStringLiteral("STATO")).AsInteger())) {
                m_ctx.Log(QStringLiteral("%1 - Product not found.").arg(id));
            }
            m_ctx.StepBar2();
            // Events are pumped every 100 records, which keeps the window responsive and lets the
            // user's abort reach AbortRequested.
            if (m_ctx.Bar2Position() % 100 == 0)
                m_ctx.PumpEvents();
            // Throwing here leaves before the script is built or sent, so an aborted run writes no
            // discounts at all.
            if (m_ctx.AbortRequested)
                throw SyncAbort();
        }
        const QString statement = Statement(m_ctx.Session.Tables().prefix(), rows);
        // In debug mode the exact script is also saved as sconti.sql in the working folder. If
        // that file cannot be opened, it is skipped without a message.
        if (m_ctx.Debug) {
            QFile file(QDir::current().filePath(QStringLiteral("sconti.sql")));
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(statement.toUtf8());
        }
        // The whole script goes in one call. The progress step and the log line follow only when
        // that call returns.
        m_ctx.Session.Sql().executeScript(statement);
        m_ctx.StepBar1();
        m_ctx.Log(QStringLiteral("Sconti aggiornati"));
    } catch (const std::exception &e) {
        m_ctx.Message(QStringLiteral("AggiornaSconti"), SyncContext::ErrorText(e));
    }
}
