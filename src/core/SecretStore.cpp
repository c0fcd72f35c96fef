#include "core/SecretStore.h"

#include "core/Config.h"
#include "core/IniFile.h"
#ifdef VARNOK_HAVE_KEYCHAIN
#include "core/KeychainSecretStore.h"
#endif

#include <QFile>

FileSecretStore::FileSecretStore(IniFile &ini, const QString &section) : m_ini(ini), m_section(section) {}

std::optional<QString> FileSecretStore::readSecret(const QString &name)
{
    if (!m_ini.hasKey(m_section, name))
        return std::nullopt;
    return m_ini.readString(m_section, name);
}

bool FileSecretStore::writeSecret(const QString &name, const QString &value)
{
    m_ini.setOwnerOnly(true);
    // A file written before it held secrets may still be readable by others.
    if (m_ini.fileExists())
        QFile::setPermissions(m_ini.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return m_ini.writeString(m_section, name, value);
}

bool InstallDesktopSecretStore()
{
#ifdef VARNOK_HAVE_KEYCHAIN
    // Without a session bus there is no keyring to ask (cron, a plain console).
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    auto store = std::make_unique<KeychainSecretStore>(settingsFile().path());
    if (!store->available())
        return false;
    SetSecretStore(std::move(store));
    return true;
#else
    return false;
#endif
}
