/*
 * Captures the shop account's writes with the server's general log, and keeps a copy of the shop
 * to replay them on. start copies every fixture table into ReplayDatabase, then clears and enables
 * the log. stop turns the log off, reads the shop user's queries in arrival order and keeps only
 * the writes, as one script.
 */
#include "StatementCapture.h"

#include "sync/remote/DirectShopConnection.h"
#include "sync/remote/ShopTables.h"
#include "sync/remote/SqlLiteral.h"

#include <QRegularExpression>

namespace {

// Every table the shop fixture makes.
QStringList allTables()
{
    QStringList tables = ShopTables::baseNames() + ShopTables::writtenOnlyBaseNames();
    tables.append(QStringLiteral("taxonomy_term_data"));
    return tables;
}

} // namespace

StatementCapture::StatementCapture(const ShopConnectionSettings &root, const ShopConnectionSettings &shop,
                                   const QString &prefix)
    : m_root(root), m_shop(shop), m_prefix(prefix)
{}

ShopConnectionSettings StatementCapture::replaySettings() const
{
    ShopConnectionSettings s = m_root;
    s.database = ReplayDatabase;
    return s;
}

void StatementCapture::start()
{
    DirectShopConnection root(m_root);
    root.open();
    const QString replay = SqlLiteral::identifier(ReplayDatabase);
    const QString shop = SqlLiteral::identifier(m_shop.database);
    // The copy is dropped first, so each start begins from the shop's current rows.
    QString script =
        QStringLiteral("DROP DATABASE IF EXISTS %1; CREATE DATABASE %1 CHARACTER SET utf8mb4;").arg(replay);
    const ShopTables tables(m_prefix);
    for (const QString &base : allTables()) {
        const QString t = tables.quoted(base);
        script += QStringLiteral("CREATE TABLE %1.%3 LIKE %2.%3; INSERT INTO %1.%3 SELECT * FROM %2.%3;")
                      .arg(replay, shop, t);
    }
    // The log is switched off before it is truncated and switched on again afterwards, so it holds
    // only statements sent after start.
    script += QStringLiteral("SET GLOBAL general_log = 0; SET GLOBAL log_output = 'TABLE';"
                             "TRUNCATE TABLE mysql.general_log; SET GLOBAL general_log = 1;");
    root.executeScript(script);
    root.close();
}

QString StatementCapture::stop()
{
    DirectShopConnection root(m_root);
    root.open();
    root.execute(QStringLiteral("SET GLOBAL general_log = 0"));
    // The CSV log table keeps the order the statements arrived in.
    const ShopResult log =
        root.query(QStringLiteral("SELECT argument FROM mysql.general_log WHERE command_type = 'Query' "
                                  "AND user_host LIKE %1")
                       .arg(SqlLiteral::text(m_shop.user + QStringLiteral("[%"))));
    root.execute(QStringLiteral("TRUNCATE TABLE mysql.general_log"));
    root.close();

    // Only transaction control and data writes are kept; SELECTs and other commands are dropped.
    static const QRegularExpression write(
        QStringLiteral("^\\s*(START|BEGIN|COMMIT|ROLLBACK|INSERT|UPDATE|DELETE|REPLACE)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tail(QStringLiteral("[\\s;]+$"));
    QString script;
    for (const QVariantList &row : log.rows) {
        QString sql = row.value(0).toString();
        if (!write.match(sql).hasMatch())
            continue;
        // Trailing blanks and semicolons are removed, so each kept statement ends with exactly one
        // ";\n", the separator replay() counts.
        sql.remove(tail);
        script += sql + QStringLiteral(";\n");
    }
    return script;
}
