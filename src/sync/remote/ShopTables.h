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

private:
    QString m_prefix;
};
