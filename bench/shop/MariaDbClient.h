#pragma once
// The mariadb command-line client run against a benchmark's server, as the
// yardstick for the program's own connections. The login goes through an
// option file readable only by us, never on the command line.
#include "sync/remote/ShopConnectionSettings.h"

#include <QString>
#include <QTemporaryDir>

class MariaDbClient
{
public:
    explicit MariaDbClient(const ShopConnectionSettings &settings);

    bool isAvailable() const { return !m_program.isEmpty(); }
    // Runs SQL (several statements allowed) with --batch, output thrown away;
    // seconds from start to exit, or -1 with ERROR set on failure.
    double run(const QString &sql, QString *error) const;

private:
    QString m_program;
    QTemporaryDir m_dir;
    QString m_optionFile;
    QString m_database;
};
