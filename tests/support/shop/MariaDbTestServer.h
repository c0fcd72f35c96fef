#pragma once
// A throwaway MariaDB server on 127.0.0.1 with its own data folder.
#include "TestServerProcess.h"
#include "sync/remote/ShopConnectionSettings.h"

#include <QTemporaryDir>

#include <memory>

class MariaDbTestServer
{
public:
    ~MariaDbTestServer();

    bool start(QString *error);
    void stop();

    int port() const { return m_port; }
    // A fresh database with its own account (user@localhost with a password).
    ShopConnectionSettings createDatabase(const QString &name);
    // The server's administrator.
    ShopConnectionSettings rootSettings() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    TestServerProcess m_process;
    int m_port = 0;
};
