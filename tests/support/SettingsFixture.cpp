/*
 * Points the program folder, executable name, settings path and clock at the fixture's temporary
 * folder and fixed clock before each test, with no secret store. TearDown undoes each of these so
 * no test leaks global state into the next.
 */
#include "SettingsFixture.h"

#include "core/AppPaths.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "core/SecretStore.h"

#include <QFile>

void SettingsFixture::SetUp()
{
    AppPaths::setProgramFolder(dir.path());
    AppPaths::setExecutableName(QStringLiteral("Varnok"));
    SetSecretStore(nullptr);
    SetSettingsPath(iniPath());
    ResetPreferences();
    setAppClock(&clock);
}

void SettingsFixture::TearDown()
{
    // The global clock is detached before the fixture's clock member is destroyed.
    setAppClock(nullptr);
    SetSecretStore(nullptr);
    SetSettingsPath(QString());
    AppPaths::setProgramFolder(QString());
    AppPaths::setExecutableName(QString());
    ResetPreferences();
}

void SettingsFixture::writeIni(const QByteArray &content)
{
    QFile f(iniPath());
    // On failure ASSERT_TRUE returns from writeIni, so the reload is skipped.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    settingsFile().reload();
}

QByteArray SettingsFixture::iniText() const
{
    QFile f(iniPath());
    // A missing or unreadable file gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
