#pragma once
// The writes a run sends to the shop, caught with the server's general log
// (kept in mysql.general_log while on), and a copy of the shop as it stood
// before the run, on which the mariadb client replays them.
#include "sync/remote/ShopConnectionSettings.h"

#include <QString>
#include <QStringList>

class StatementCapture
{
public:
    // ROOT: the server's administrator; SHOP: the shop's database and login.
    StatementCapture(const ShopConnectionSettings &root, const ShopConnectionSettings &shop, const QString &prefix);

    // Copies the shop's tables with their rows into the replay database and
    // starts logging.
    void start();
    // Stops logging and returns the shop account's writes (transactions
    // included, reads left out) as one script.
    QString stop();
    // Where the replay goes: the copy, reached as the administrator.
    ShopConnectionSettings replaySettings() const;

    static inline const QString ReplayDatabase = QStringLiteral("shop_replay");

private:
    ShopConnectionSettings m_root;
    ShopConnectionSettings m_shop;
    QString m_prefix;
};
