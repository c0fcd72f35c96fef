/*
 * Decides where the program's files live and prepares the per-user data folder. layoutFor chooses
 * between a portable layout, with everything beside the executable, and an installed one built
 * from the XDG standard locations plus share/varnok; layout applies it to this process's
 * executable folder. In an installed copy, the first call of programFolder creates the data
 * folder, links the empty template into it and copies that template to a new catalogue unless the
 * settings name another one, and shows any failure through the user dialogs. The folder and name
 * given to setProgramFolder and setExecutableName take precedence over all of this.
 */
#include "core/AppPaths.h"

#include "core/IniFile.h"
#include "core/Seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <unistd.h>

namespace {
// When not empty, programFolder returns this folder and settingsFilePath puts the settings file in
// it, so the layout is never consulted.
QString g_folder;
QString g_name;

const QLatin1String kFolderName("varnok");
const QLatin1String kTemplateName("libriempty.fdb.private");
const QLatin1String kCatalogueName("libri.fdb");

QString exeFolder()
{
    // Without a QCoreApplication the application folder cannot be asked for, so the current folder
    // is used instead.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

// $XDG_RUNTIME_DIR; without it (cron, a bare login) the folder the session
// manager makes for the same user, so both find the same lock files.
QString runtimeFolder()
{
    const QString env = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!env.isEmpty() && QFileInfo(env).isDir())
        return env;
    const QFileInfo session(QStringLiteral("/run/user/%1").arg(getuid()));
    // /run/user/UID is used only when it exists, is owned by this user and is writable; otherwise
    // the result is empty and layoutFor keeps the lock files under the engine root.
    if (session.isDir() && session.ownerId() == getuid() && session.isWritable())
        return session.filePath();
    return {};
}

QString copyTemplate(const QString &templ, const QString &target)
{
    QFile source(templ);
    if (!source.open(QIODevice::ReadOnly))
        return QStringLiteral("Non riesco a leggere il database vuoto %1: %2").arg(templ, source.errorString());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a copy that
    // fails partway leaves nothing under the catalogue's name.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("Non riesco a creare il database %1: %2").arg(target, out.errorString());
    while (!source.atEnd()) {
        // The copy goes in 1 MiB chunks (1 << 20 bytes); an empty chunk counts as a failure only
        // when the file reports an error.
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            return QStringLiteral("Non riesco a leggere il database vuoto %1: %2").arg(templ, source.errorString());
        if (out.write(chunk) != chunk.size())
            return QStringLiteral("Non riesco a scrivere il database %1: %2").arg(target, out.errorString());
    }
    if (!out.commit())
        return QStringLiteral("Non riesco a scrivere il database %1: %2").arg(target, out.errorString());
    // Only its owner reads a catalogue, as the one made beside the program.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return {};
}
} // namespace

AppPaths::Layout AppPaths::layoutFor(const QString &exeDir)
{
    Layout l;
    const QString shared = QDir::cleanPath(exeDir + QStringLiteral("/../share/") + kFolderName);
    // For example, exeDir /opt/x/bin gives shared /opt/x/share/varnok; the copy counts as
    // installed when the template is found there, or when the executable's folder cannot be
    // written, even with no share folder.
    l.installed = QFileInfo::exists(shared + QLatin1Char('/') + kTemplateName) || !QFileInfo(exeDir).isWritable();
    if (!l.installed) {
        l.dataFolder = l.settingsFolder = l.sharedFolder = exeDir;
        l.engineRoot = exeDir + QStringLiteral("/firebird");
        l.engineLock = l.engineRoot + QStringLiteral("/lock");
        return l;
    }
    const auto location = [](QStandardPaths::StandardLocation kind) {
        return QStandardPaths::writableLocation(kind) + QLatin1Char('/') + kFolderName;
    };
    l.dataFolder = location(QStandardPaths::GenericDataLocation);
    l.settingsFolder = location(QStandardPaths::GenericConfigLocation);
    // Without share/varnok, the template and the engine configuration are looked for beside the
    // executable.
    l.sharedFolder = QFileInfo::exists(shared) ? shared : exeDir;
    const QString cache = location(QStandardPaths::GenericCacheLocation);
    l.engineRoot = cache + QStringLiteral("/firebird");
    const QString runtime = runtimeFolder();
    // With a runtime folder the lock goes there, where every process of the same user finds it;
    // without one it falls back to the lock folder under the engine root in the cache.
    l.engineLock = runtime.isEmpty() ? l.engineRoot + QStringLiteral("/lock")
                                     : runtime + QLatin1Char('/') + kFolderName + QStringLiteral("/firebird-lock");
    // Sorts of a large catalogue can outgrow a memory-backed runtime folder.
    l.engineTemp = l.engineRoot + QStringLiteral("/tmp");
    return l;
}

AppPaths::Layout AppPaths::layout() { return layoutFor(exeFolder()); }

QString AppPaths::prepareDataFolder(const Layout &layout, const QString &settings)
{
    const QDir data(layout.dataFolder);
    if (!data.mkpath(QStringLiteral(".")))
        return QStringLiteral("Non riesco a creare la cartella %1").arg(layout.dataFolder);
    const QString templ = QDir(layout.sharedFolder).filePath(kTemplateName);
    const QString link = data.filePath(kTemplateName);
    // The link is made only when neither a link (even a dangling one) nor a file already sits
    // there, so a template the user replaced is left alone.
    if (!QFileInfo(link).isSymLink() && !QFileInfo::exists(link))
        QFile::link(templ, link);
    // An existing catalogue is never overwritten, whatever the settings say.
    if (QFileInfo::exists(data.filePath(kCatalogueName)))
        return {};
    // Another catalogue chosen and remembered: nothing is created.
    if (!IniFile(settings).readString(QStringLiteral("Preferenze"), QStringLiteral("Firebird")).isEmpty())
        return {};
    return copyTemplate(templ, data.filePath(kCatalogueName));
}

QString AppPaths::programFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    const Layout l = layout();
    if (l.installed) {
        // The static flag limits preparation to one attempt per process, made on the first call
        // that has no program folder set, even if that attempt failed.
        static bool prepared = false;
        if (!prepared) {
            prepared = true;
            const QString failure = prepareDataFolder(l, settingsFilePath());
            if (!failure.isEmpty())
                userDialogs().message(QStringLiteral("Errore:"), failure, UserDialogs::Icon::Error);
        }
    }
    return l.dataFolder;
}

QString AppPaths::executableName()
{
    if (!g_name.isEmpty())
        return g_name;
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString AppPaths::settingsFilePath()
{
    QString folder = g_folder;
    if (folder.isEmpty()) {
        folder = layout().settingsFolder;
        QDir().mkpath(folder);
    }
    // For example, the executable "varnok" with the settings folder <config>/varnok gives
    // <config>/varnok/varnok.ini; the folder is created first unless a program folder was set.
    return folder + QLatin1Char('/') + executableName() + QStringLiteral(".ini");
}

void AppPaths::setProgramFolder(const QString &folder) { g_folder = folder; }
void AppPaths::setExecutableName(const QString &name) { g_name = name; }
