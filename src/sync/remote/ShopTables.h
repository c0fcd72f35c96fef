#pragma once
// The shop's table names: the configured prefix followed by the base name.
#include <QString>
#include <QStringList>

class ShopTables
{
public:
    // Throws ShopError when the prefix holds characters a MySQL table name
    // cannot take unquoted (anything but letters, digits, '_' and '$').
    explicit ShopTables(const QString &prefix = QString());

    QString prefix() const { return m_prefix; }
    QString name(const QString &baseName) const { return m_prefix + baseName; }
    // The prefixed name in back-ticks, for statements.
    QString quoted(const QString &baseName) const;
    // "SHOW TABLE STATUS LIKE '<prefix>%'"
    QString statusQuery() const;

    static bool isValidPrefix(const QString &prefix);
    // Every table a session opens, in the order it opens them.
    static const QStringList &baseNames();
    // The field tables among them (field_data_*).
    static const QStringList &fieldBaseNames();
    // The revision table of a field table: field_revision_* for field_data_*.
    static QString revisionBase(const QString &fieldBase);
    // Tables the session writes without reading them: the field revision
    // tables and Drupal's field cache.
    static const QStringList &writtenOnlyBaseNames();
    // "DELETE FROM <cache_field> WHERE cid = 'field:node:NID'": the node's
    // cached field values, which the shop shows until they are dropped.
    QString fieldCacheDelete(qint64 nid) const;

private:
    QString m_prefix;
};
