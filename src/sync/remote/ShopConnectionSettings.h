#pragma once
// Where and how to reach the shop's database; filled by the caller from the
// preferences (MySQLServer, MySQLPort, ... and the tunnel's MySQLHTTP* values).
#include <QString>

struct ShopConnectionSettings
{
    // Direct connection.
    QString server;
    int port = 3306;
    QString database;
    QString user;
    QString password;

    // HTTP tunnel: the script's URL and its own login. The database login
    // lives in the tunnel's configuration on the web host.
    bool useTunnel = false;
    QString tunnelUrl;
    QString tunnelUser;
    QString tunnelPassword;
    // Off only for test servers with a self-signed certificate.
    bool verifyTls = true;

    int connectTimeoutSec = 30;
    int commandTimeoutSec = 30;
};
