#include "catalogue/fb/FbEnvironment.h"

#include "catalogue/fb/FbError.h"
#include "core/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdlib>

namespace fb {

namespace {
QString g_root;

// The same file opened by two processes needs SuperClassic and a shared lock folder.
// Sorting the browse list's keys of a large catalogue needs more than the
// default 8 MB of sort memory; 64 MB sorts 100,000 of them as fast as 512 MB
// did and bounds what a sort can hold. A bigger page cache spares disk round trips.
const char kConf[] = "# Written by Varnok: lets the program and tools open one catalogue together.\n"
                     "ServerMode = SuperClassic\n"
                     "DefaultDbCachePages = 4096\n"
                     "TempCacheLimit = 64M\n";
} // namespace

QString Environment::systemEngineDir()
{
    for (const char *candidate : {VARNOK_FB_ENGINE_DIR, "/usr/lib/x86_64-linux-gnu/firebird/3.0",
                                  "/usr/lib/aarch64-linux-gnu/firebird/3.0", "/opt/firebird"}) {
        if (QFileInfo::exists(QString::fromUtf8(candidate) + QStringLiteral("/plugins")))
            return QString::fromUtf8(candidate);
    }
    return QString::fromUtf8(VARNOK_FB_ENGINE_DIR);
}

QString Environment::root() { return g_root; }

void Environment::prepareForProgram()
{
    const AppPaths::Layout l = AppPaths::layout();
    prepare(l.engineRoot, l.engineLock, l.engineTemp);
}

void Environment::prepare(const QString &root, const QString &lock, const QString &temp)
{
    if (!g_root.isEmpty())
        return;
    QDir dir(root);
    const QString lockDir = QDir(lock.isEmpty() ? dir.filePath(QStringLiteral("lock")) : lock).absolutePath();
    for (const QString &folder : {root, lockDir, temp}) {
        if (!folder.isEmpty() && !QDir().mkpath(folder))
            throw Error(QStringLiteral("Cannot create the Firebird folder %1").arg(folder));
    }
    // Lock files map the engine's shared memory: another user must not reach them.
    if (!lock.isEmpty())
        QFile::setPermissions(lockDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString conf = dir.filePath(QStringLiteral("firebird.conf"));
    QFile f(conf);
    if (!f.exists() || !f.open(QIODevice::ReadOnly) || f.readAll() != QByteArray(kConf)) {
        f.close();
        // Replaced in one step: another process starting its engine at the same
        // moment must never read a half-written file and run with the defaults.
        QSaveFile out(conf);
        if (!out.open(QIODevice::WriteOnly) || out.write(kConf) != qint64(sizeof kConf - 1) || !out.commit())
            throw Error(QStringLiteral("Cannot write %1").arg(conf));
    }
    // Everything else of the engine's folder is linked, so plugins and ICU collations load.
    const QDir sys(systemEngineDir());
    for (const QFileInfo &entry : sys.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        if (entry.fileName() == QLatin1String("firebird.conf") || entry.fileName() == QLatin1String("lock"))
            continue;
        const QString link = dir.filePath(entry.fileName());
        QFileInfo existing(link);
        if (existing.isSymLink() && existing.symLinkTarget() == entry.absoluteFilePath())
            continue;
        QFile::remove(link);
        QFile::link(entry.absoluteFilePath(), link);
    }
    const QByteArray abs = QDir(root).absolutePath().toLocal8Bit();
    setenv("FIREBIRD", abs.constData(), 1);
    setenv("FIREBIRD_LOCK", lockDir.toLocal8Bit().constData(), 1);
    if (!temp.isEmpty())
        setenv("FIREBIRD_TMP", QDir(temp).absolutePath().toLocal8Bit().constData(), 1);
    g_root = QDir(root).absolutePath();
}

} // namespace fb
