/*
 * Keeps secrets as plain keys of one section of an INI file, using IniFile for every read and
 * write. Before each write the file is set to owner read and write.
 */
#include "core/SecretStore.h"

#include "core/IniFile.h"

#include <QFile>

FileSecretStore::FileSecretStore(IniFile &ini, const QString &section) : m_ini(ini), m_section(section) {}

std::optional<QString> FileSecretStore::readSecret(const QString &name)
{
    // Checking the key first tells an absent secret apart from one stored as empty text.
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
