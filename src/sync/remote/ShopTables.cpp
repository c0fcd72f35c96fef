/*
 * Builds the prefixed table names and the few fixed statements the sync sends to the shop, and
 * holds the static lists of tables a session opens or only writes. The prefix is checked once in
 * the constructor, so every name built afterwards is that prefix joined to a base name from these
 * lists.
 */
#include "sync/remote/ShopTables.h"

#include "sync/remote/ShopError.h"
#include "sync/remote/SqlLiteral.h"

ShopTables::ShopTables(const QString &prefix)
    : m_prefix(prefix)
{
    // An empty prefix passes, since the check loop never runs.
    if (!isValidPrefix(prefix))
        throw ShopError(QStringLiteral("Prefisso delle tabelle non valido: \"%1\"").arg(prefix));
}

QString ShopTables::quoted(const QString &baseName) const
{
    // The prefix is applied before quoting, and SqlLiteral::identifier doubles any back-tick in
    // the result.
    return SqlLiteral::identifier(name(baseName));
}

QString ShopTables::statusQuery() const
{
    return QStringLiteral("SHOW TABLE STATUS LIKE '") + m_prefix + QStringLiteral("%'");
}

bool ShopTables::isValidPrefix(const QString &prefix)
{
    for (QChar c : prefix) {
        // ASCII ranges are tested one by one, so accented and other non-ASCII letters are rejected
        // too.
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('$');
        if (!ok)
            return false;
    }
    return true;
}

const QStringList &ShopTables::baseNames()
{
    // Built once on first call; every caller gets a reference to the same list.
    static const QStringList names = {
        QStringLiteral("node_revision"),
        QStringLiteral("node"),
        QStringLiteral("node_comment_statistics"),
        QStringLiteral("uc_products"),
        QStringLiteral("field_data_taxonomy_catalog"),
        QStringLiteral("taxonomy_index"),
        QStringLiteral("uc_product_stock"),
        QStringLiteral("field_data_field_libri_data"),
        QStringLiteral("field_data_field_libri_categoria"),
        QStringLiteral("field_data_field_libri_isbn"),
        QStringLiteral("field_data_field_libri_lem"),
        QStringLiteral("field_data_field_libri_novita"),
        QStringLiteral("field_data_field_libri_condizioni"),
        QStringLiteral("field_data_field_libri_autore"),
        QStringLiteral("field_data_field_libri_editore"),
        QStringLiteral("field_data_field_libri_collana"),
        QStringLiteral("field_data_field_libri_numcoll"),
        QStringLiteral("field_data_field_libri_flags"),
        QStringLiteral("field_data_field_sconto"),
        QStringLiteral("field_data_uc_product_image"),
        QStringLiteral("file_usage"),
        QStringLiteral("file_managed"),
    };
    return names;
}

const QStringList &ShopTables::fieldBaseNames()
{
    static const QStringList names = [] {
        QStringList out;
        // Keeps the order of baseNames(), so field tables come out in the order the session opens
        // them.
        for (const QString &base : baseNames())
            if (base.startsWith(QLatin1String("field_data_")))
                out.append(base);
        return out;
    }();
    return names;
}

QString ShopTables::revisionBase(const QString &fieldBase)
{
    // Drops the 11 characters of "field_data_": "field_data_field_sconto" becomes
    // "field_revision_field_sconto".
    return QStringLiteral("field_revision_") + fieldBase.mid(int(qstrlen("field_data_")));
}

const QStringList &ShopTables::writtenOnlyBaseNames()
{
    static const QStringList names = [] {
        QStringList out;
        for (const QString &base : fieldBaseNames())
            out.append(revisionBase(base));
        // Appended after all the revision tables, so it is always the last entry.
        out.append(QStringLiteral("cache_field"));
        return out;
    }();
    return names;
}

QString ShopTables::fieldCacheDelete(qint64 nid) const
{
    // The id is an integer, so it goes into the literal with no escaping; for nid 42 the cid is
    // 'field:node:42'.
    return QStringLiteral("DELETE FROM %1 WHERE cid = 'field:node:%2'").arg(quoted(QStringLiteral("cache_field"))).arg(nid);
}
