#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString g_folder;
QString g_name;
} // namespace

QString AppPaths::programFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (!exeDir.isEmpty() && QFileInfo(exeDir).isWritable())
        return exeDir;
    // An installed copy: its own folder is read-only.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/varnok");
    QDir().mkpath(data);
    return data;
}

QString AppPaths::executableName()
{
    if (!g_name.isEmpty())
        return g_name;
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString AppPaths::settingsFilePath() { return programFolder() + QLatin1Char('/') + executableName() + QStringLiteral(".ini"); }

void AppPaths::setProgramFolder(const QString &folder) { g_folder = folder; }
void AppPaths::setExecutableName(const QString &name) { g_name = name; }
