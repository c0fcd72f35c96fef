#pragma once
// The shop's test servers, started on first use and stopped when the test
// program ends. Each accessor returns nullptr when its server cannot run
// here, with the reason in skipReason(); tests then GTEST_SKIP with it.
#include "FtpTestServer.h"
#include "MariaDbTestServer.h"
#include "TunnelTestServer.h"

#include <QString>

namespace shoptest {

MariaDbTestServer *mariaDb();
// The database "shop" on that server, made once per test program.
const ShopConnectionSettings *shopDatabase();
// The tunnel reaches DATABASE; one tunnel server per test program, its
// configuration rewritten for the database asked for.
TunnelTestServer *tunnel(const ShopConnectionSettings &database);
FtpTestServer *ftp(FtpTestServer::Kind kind);
QString skipReason();
// Stops every server started so far (also done at the end of the program).
void stopAll();

// The size limit the test tunnel enforces (small, so tests can exceed it).
constexpr qint64 TunnelMaxRequest = 64 * 1024;

} // namespace shoptest
