#pragma once
// Opens a direct or a tunnel connection to a fresh database of the test
// MariaDB server; skips the test when a server cannot run here.
#include "ShopTestServers.h"
#include "sync/remote/ShopConnection.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <memory>

enum class Route { Direct, Tunnel };

inline void PrintTo(Route r, std::ostream *os)
{
    *os << (r == Route::Direct ? "Direct" : "Tunnel");
}

inline std::string routeName(const ::testing::TestParamInfo<Route> &info)
{
    return info.param == Route::Direct ? "Direct" : "Tunnel";
}

class ShopSqlTestBase : public ::testing::TestWithParam<Route>
{
protected:
    void SetUp() override
    {
        const ShopConnectionSettings *db = shoptest::shopDatabase();
        if (!db)
            GTEST_SKIP() << shoptest::skipReason().toStdString();
        const ShopConnectionSettings database = *db;
        m_database = database;
        ShopConnectionSettings settings = database;
        if (GetParam() == Route::Tunnel) {
            TunnelTestServer *tunnel = shoptest::tunnel(database);
            if (!tunnel)
                GTEST_SKIP() << shoptest::skipReason().toStdString();
            settings = tunnel->settings();
        }
        conn = ShopConnection::create(settings);
        conn->open();
    }

    // A table name of this test alone.
    static QString uniqueName(const char *stem)
    {
        return QStringLiteral("%1_%2").arg(QLatin1String(stem), QUuid::createUuid().toString(QUuid::Id128).left(12));
    }

    ShopConnectionSettings m_database;
    std::unique_ptr<ShopConnection> conn;
};
