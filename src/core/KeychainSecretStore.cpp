/*
 * Keeps passwords in the desktop keyring through QtKeychain jobs, and runJob runs each job to its
 * end before the method returns. All entries share one service name, and each key is the scope, a
 * slash and the name, so two scopes never share an entry.
 */
#include "core/KeychainSecretStore.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("varnok");

// The jobs report through the event loop: wait for the answer, never for ever.
void runJob(QKeychain::Job &job)
{
    // The job is a stack object that its caller reads after the loop, so it must not delete
    // itself; with the insecure fallback off, the keyring is the only place a secret can go.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    // After 15000 ms the loop quits even if no answer came.
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

} // namespace

KeychainSecretStore::KeychainSecretStore(const QString &scope) : m_scope(scope) {}

QString KeychainSecretStore::key(const QString &name) const { return m_scope + QLatin1Char('/') + name; }

bool KeychainSecretStore::available()
{
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(key(QStringLiteral("probe")));
    runJob(job);
    // A missing probe entry still shows that a keyring answered.
    return job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
}

std::optional<QString> KeychainSecretStore::readSecret(const QString &name)
{
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(key(name));
    runJob(job);
    if (job.error() != QKeychain::NoError)
        return std::nullopt;
    return job.textData();
}

bool KeychainSecretStore::writeSecret(const QString &name, const QString &value)
{
    QKeychain::WritePasswordJob job(kService);
    job.setKey(key(name));
    job.setTextData(value);
    runJob(job);
    return job.error() == QKeychain::NoError;
}
