#pragma once
// Passwords in the desktop's keyring (the Secret Service on the session bus).
#include "core/SecretStore.h"

class KeychainSecretStore : public SecretStore
{
public:
    // SCOPE tells apart the passwords of different settings files.
    explicit KeychainSecretStore(const QString &scope);
    // True when a keyring answers now.
    bool available();
    std::optional<QString> readSecret(const QString &name) override;
    bool writeSecret(const QString &name, const QString &value) override;

private:
    QString key(const QString &name) const;
    QString m_scope;
};
