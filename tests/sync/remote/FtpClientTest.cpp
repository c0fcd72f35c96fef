// The FTP client against vsftpd and pyftpdlib, passive and active, and TLS.
#include "support/TempDir.h"
#include "support/shop/ShopTestServers.h"
#include "sync/remote/FtpClient.h"
#include "sync/remote/ShopError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// One parameter set for the client tests: which server to start, whether the data connection is
// passive or active, whether the session uses TLS, and the name that becomes both the test name
// and its printed form.
struct FtpCase
{
    FtpTestServer::Kind kind;
    bool passive;
    bool tls;
    const char *name;
};

// Lets gtest print a case by its name rather than as raw bytes in failure messages.
void PrintTo(const FtpCase &c, std::ostream *os)
{
    *os << c.name;
}

// Writes size bytes of fill, with a CR as the first byte and an LF as the last, so a transfer that
// rewrote line ends would change the stored size or content; size must be at least 1, since both
// ends are written.
void writeFile(const QString &path, qsizetype size, char fill)
{
    QFile f(path);
    // A failed ASSERT here returns only from writeFile, not from the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray data(size, fill);
    data[0] = '\r'; // binary transfers keep every byte
    data[size - 1] = '\n';
    f.write(data);
}

class FtpClientTest : public ::testing::TestWithParam<FtpCase>
{
protected:
    // Each case starts from an empty libri folder on the server. The server is skipped when
    // unavailable, and vsftpd gets ownership of the folder so it can write there. The server's own
    // settings then take this case's passive and TLS choices, with the client log written to the
    // temp folder that the test reads back as ftp.log.
    void SetUp() override
    {
        server = shoptest::ftp(GetParam().kind);
        if (!server)
            GTEST_SKIP() << shoptest::skipReason().toStdString();
        QDir(server->folder()).removeRecursively();
        QDir().mkpath(server->folder() + QStringLiteral("/libri"));
        if (GetParam().kind == FtpTestServer::Kind::Vsftpd)
            QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), FtpTestServer::VsftpdUser, server->folder()});
        FtpSettings s = server->settings();
        s.passive = GetParam().passive;
        s.useTls = GetParam().tls;
        s.logFolder = temp.path();
        client.setSettings(s);
    }

    FtpTestServer *server = nullptr;
    TempDir temp;
    FtpClient client;
};

} // namespace

TEST_P(FtpClientTest, StoresListsReplacesAndDeletes)
{
    QStringList statuses;
    QList<qint64> work;
    QList<bool> connection;
    // The callbacks record every status text, byte count and connection change for the checks at
    // the end.
    client.onStatus = [&](const QString &t) { statuses.append(t); };
    client.onWork = [&](qint64 b) { work.append(b); };
    client.onConnection = [&](bool c) { connection.append(c); };

    client.connectToHost();
    ASSERT_TRUE(client.isConnected());
    const QString big = temp.file(QStringLiteral("big.jpg"));
    const QString small = temp.file(QStringLiteral("small.jpg"));
    writeFile(big, 70000, 'b');
    writeFile(small, 1000, 's');

    client.put(big, QStringLiteral("libri/L00007.jpg"));
    client.put(small, QStringLiteral("libri/L00007-1.jpg"));
    // The third upload is not a .jpg, so the pattern list below must return only the two images.
    client.put(small, QStringLiteral("libri/note.txt"));
    QList<FtpEntry> entries = client.list(QStringLiteral("libri/*.jpg"));
    ASSERT_EQ(entries.size(), 2);
    // Sorted by name so the checks do not depend on the order the server lists files in.
    std::sort(entries.begin(), entries.end(), [](const FtpEntry &a, const FtpEntry &b) { return a.name < b.name; });
    EXPECT_EQ(entries[0].name, QStringLiteral("L00007-1.jpg"));
    EXPECT_EQ(entries[0].path, QStringLiteral("libri/L00007-1.jpg"));
    EXPECT_EQ(entries[0].size, 1000);
    EXPECT_EQ(entries[1].size, 70000);

    // Storing again replaces the file, never appends to it.
    client.put(small, QStringLiteral("libri/L00007.jpg"));
    QFile stored(server->folder() + QStringLiteral("/libri/L00007.jpg"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    QFile local(small);
    local.open(QIODevice::ReadOnly);
    EXPECT_EQ(stored.readAll(), local.readAll());

    client.remove(QStringLiteral("libri/L00007.jpg"));
    entries = client.list(QStringLiteral("libri/*.jpg"));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, QStringLiteral("L00007-1.jpg"));
    // Removing a file that is not there must surface as a ShopError rather than pass silently.
    EXPECT_THROW(client.remove(QStringLiteral("libri/missing.jpg")), ShopError);

    client.disconnect();
    EXPECT_FALSE(client.isConnected());
    // Exactly one report of true on connect and one of false on disconnect.
    EXPECT_EQ(connection, (QList<bool>{true, false}));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Connesso.")));
    ASSERT_FALSE(work.isEmpty());
    // Some progress report must reach the full 70000 bytes of the big upload.
    EXPECT_TRUE(work.contains(70000));

    QFile log(temp.file(QStringLiteral("ftp.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("USER " + server->settings().user.toUtf8()));
    // The log shows the user but masks the password, and the real password never appears anywhere
    // in it.
    EXPECT_TRUE(text.contains("PASS ***"));
    // Every operation went over the one login.
    EXPECT_EQ(text.count("USER "), 1);
    EXPECT_FALSE(text.contains(server->settings().password.toUtf8()));
    if (GetParam().tls) {
        EXPECT_TRUE(text.contains("AUTH TLS"));
    }
}

// Five cases: both servers in passive and active mode, and TLS only on vsftpd.
INSTANTIATE_TEST_SUITE_P(
    Servers, FtpClientTest,
    ::testing::Values(FtpCase{FtpTestServer::Kind::Vsftpd, true, false, "VsftpdPassive"},
                      FtpCase{FtpTestServer::Kind::Vsftpd, false, false, "VsftpdActive"},
                      FtpCase{FtpTestServer::Kind::Vsftpd, true, true, "VsftpdTlsPassive"},
                      FtpCase{FtpTestServer::Kind::Pyftpdlib, true, false, "PyftpdlibPassive"},
                      FtpCase{FtpTestServer::Kind::Pyftpdlib, false, false, "PyftpdlibActive"}),
    [](const ::testing::TestParamInfo<FtpCase> &info) { return std::string(info.param.name); });

// A rejected login must throw with the server's reply code 530 and leave the client disconnected.
TEST(FtpClientLogin, WrongPasswordFailsWithTheServerReply)
{
    FtpTestServer *server = shoptest::ftp(FtpTestServer::Kind::Vsftpd);
    if (!server)
        GTEST_SKIP() << shoptest::skipReason().toStdString();
    FtpSettings s = server->settings();
    s.password += QStringLiteral("x");
    FtpClient client;
    client.setSettings(s);
    try {
        client.connectToHost();
        FAIL() << "connected";
    } catch (const ShopError &e) {
        EXPECT_EQ(e.code(), 530) << e.what();
    }
    EXPECT_FALSE(client.isConnected());
}

TEST(FtpClientPaths, LineBreaksInAPathAreRefused)
{
    FtpClient client;
    // A CR LF inside a path would end the command line and start a second command, here a DELE, so
    // the client must throw instead.
    EXPECT_THROW(client.list(QStringLiteral("libri/x\r\nDELE a.jpg")), ShopError);
}
