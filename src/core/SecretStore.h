#pragma once
// Where passwords are kept. The desktop's secret store when the program has
// one; otherwise the settings file itself, made readable by its owner only.
#include <QString>

#include <optional>

class IniFile;

class SecretStore
{
public:
    virtual ~SecretStore() = default;
    // The secret stored under NAME; nothing when the store has none.
    virtual std::optional<QString> readSecret(const QString &name) = 0;
    // False when the store could not keep it.
    virtual bool writeSecret(const QString &name, const QString &value) = 0;
    // True when the secrets are the settings file's own keys.
    virtual bool keepsInSettingsFile() const { return false; }
};

// Secrets as keys of one section of an INI file, the file kept owner-only.
class FileSecretStore : public SecretStore
{
public:
    FileSecretStore(IniFile &ini, const QString &section);
    std::optional<QString> readSecret(const QString &name) override;
    bool writeSecret(const QString &name, const QString &value) override;
    bool keepsInSettingsFile() const override { return true; }

private:
    IniFile &m_ini;
    QString m_section;
};
