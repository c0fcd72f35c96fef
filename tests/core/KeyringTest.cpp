// Passwords in the desktop's keyring: a real Secret Service in a private
// D-Bus session, started for the test; the settings file keeps a marker only.
#include "core/Config.h"
#include "core/IniFile.h"
#include "core/SecretStore.h"
#include "support/SettingsFixture.h"

#ifdef VARNOK_HAVE_KEYCHAIN
#include "core/KeychainSecretStore.h"
#endif

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Clears the installed secret store before the settings fixture's own teardown, so a keyring store
// set by one test does not reach the next.
class KeyringTest : public SettingsFixture
{
protected:
    void TearDown() override
    {
        SetSecretStore(nullptr);
        SettingsFixture::TearDown();
    }
};

TEST_F(KeyringTest, WithoutAnAnsweringKeyringPasswordsStayInTheFile)
{
    // The loop changes the bus address for the whole process, so the original is saved here and
    // restored after it.
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // Two buses that cannot answer: no address at all, and an address naming a socket path that
    // does not exist.
    for (const char *bus : {"", "unix:path=/nonexistent/varnok-bus"}) {
        SCOPED_TRACE(bus);
        if (*bus)
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
        else
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        // Installing fails and the store in use keeps passwords in the settings file, so the FTP
        // password saved below appears there in clear.
        EXPECT_FALSE(InstallDesktopSecretStore());
        EXPECT_TRUE(secretStore().keepsInSettingsFile());
    }
    if (saved.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
    prefs().FTPPassword = QStringLiteral("ftppass");
    SavePreferences(true);
    EXPECT_TRUE(iniText().contains("FTPPassword=ftppass"));
}

TEST_F(KeyringTest, MarkerWithoutItsKeyringIsNoPassword)
{
    // A marker with no keyring behind it gives no stored password: FTPPassword becomes empty and
    // FirebirdPassword takes the value the test expects.
    writeIni("[Preferenze]\nFTPPassword=@keyring\nFirebirdPassword=@keyring\n");
    LoadPreferences();
    EXPECT_EQ(prefs().FTPPassword, QString());
    EXPECT_EQ(prefs().FirebirdPassword, QStringLiteral("masterkey"));
}

// Run only inside the private session that PasswordsLiveInTheDesktopKeyring starts.
TEST_F(KeyringTest, DISABLED_InsideAPrivateSession)
{
#ifdef VARNOK_HAVE_KEYCHAIN
    // Run by PasswordsLiveInTheDesktopKeyring through a test filter; printing NO-KEYRING tells
    // that parent to skip rather than fail.
    writeIni("[Preferenze]\nFTPPassword=chiaro-vecchio\nFTPUsername=ftpuser\n");
    if (!InstallDesktopSecretStore()) {
        std::puts("NO-KEYRING");
        GTEST_SKIP() << "the keyring daemon did not answer";
    }
    // Loading moves the plain FTP password into the keyring: memory keeps the value, while the
    // file gets the marker and loses the clear text.
    LoadPreferences();
    EXPECT_EQ(prefs().FTPPassword, QStringLiteral("chiaro-vecchio"));
    EXPECT_TRUE(iniText().contains("FTPPassword=@keyring")) << iniText().toStdString();
    EXPECT_FALSE(iniText().contains("chiaro-vecchio"));

    // The MySQL password contains =, ; and #, which have meaning in INI text; none of the four
    // passwords may appear in the saved file.
    prefs().MySQLPassword = QStringLiteral("s3gr=eto;#x");
    prefs().MySQLHTTPPass = QStringLiteral("tpass");
    prefs().FTPPassword = QStringLiteral("ftppass");
    prefs().FirebirdPassword = QStringLiteral("fbpass");
    SavePreferences(true);
    const QByteArray text = iniText();
    for (const char *secret : {"s3gr=eto;#x", "tpass", "ftppass", "fbpass"})
        EXPECT_FALSE(text.contains(secret)) << secret;
    for (const char *marker : {"MySQLPassword=@keyring", "MySQLHTTPPass=@keyring", "FirebirdPassword=@keyring"})
        EXPECT_TRUE(text.contains(marker)) << marker;

    // A new run of the program reads them back from the keyring.
    ResetPreferences();
    // ResetPreferences followed by a fresh KeychainSecretStore on the same settings path acts as a
    // new run, and all four passwords must come back from the keyring.
    SetSecretStore(std::make_unique<KeychainSecretStore>(settingsFile().path()));
    LoadPreferences();
    EXPECT_EQ(prefs().MySQLPassword, QStringLiteral("s3gr=eto;#x"));
    EXPECT_EQ(prefs().MySQLHTTPPass, QStringLiteral("tpass"));
    EXPECT_EQ(prefs().FTPPassword, QStringLiteral("ftppass"));
    EXPECT_EQ(prefs().FirebirdPassword, QStringLiteral("fbpass"));
#endif
}

TEST_F(KeyringTest, PasswordsLiveInTheDesktopKeyring)
{
#ifndef VARNOK_HAVE_KEYCHAIN
    GTEST_SKIP() << "built without QtKeychain (qtkeychain-qt6-dev): passwords stay in the owner-only settings file";
#else
    // Both tools are looked up on PATH; if either is absent the test is skipped instead of failed.
    const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (session.isEmpty() || daemon.isEmpty())
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed: the keyring path cannot run here";

    // A private home and runtime folder, so the test's keyring is its own.
    const QString home = dir.file(QStringLiteral("home"));
    const QString runtime = dir.file(QStringLiteral("run"));
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    // The runtime folder is owner-only, and HOME and the XDG folders point into the test folder so
    // the daemon keeps its files there; the bus address is removed so the child uses the new
    // session's.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // In the new session sh unlocks the daemon ($1) with a fixed password, exiting with 3 on
    // failure, then replaces itself with this test binary ($2) running only the disabled test.
    const QString script = QStringLiteral(
        "printf test-password | \"$1\" --unlock --components=secrets >/dev/null || exit 3; "
        "exec \"$2\" --gtest_also_run_disabled_tests --gtest_filter=KeyringTest.DISABLED_InsideAPrivateSession");
    child.start(session, {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                          QStringLiteral("sh"), daemon, QCoreApplication::applicationFilePath()});
    // The child may take up to two minutes; its merged output is searched and printed below.
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    // Exit code 3 or the NO-KEYRING line means no keyring could run here, so the test is skipped;
    // otherwise the child's single test must pass.
    if (child.exitCode() == 3 || out.contains(QStringLiteral("NO-KEYRING")))
        GTEST_SKIP() << "no keyring daemon could run in a private session here:\n" << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
#endif
}

} // namespace
