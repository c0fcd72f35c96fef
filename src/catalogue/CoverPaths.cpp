#include "catalogue/CoverPaths.h"

#include "core/Config.h"

#include <QDir>
#include <QFileInfo>

QString CoverRelativePath(const QString &path, const QString &coversFolder)
{
    if (!coversFolder.isEmpty() && path.startsWith(coversFolder, Qt::CaseInsensitive))
        return path.mid(coversFolder.size());
    return path;
}

QString CoverRelativePath(const QString &path)
{
    return CoverRelativePath(path, prefs().CopertinePathAbs);
}

QString CoverLocalPath(const QString &stored, const QString &coversFolder)
{
    if (stored.isEmpty())
        return {};
    // The folder text goes back exactly as it was removed, separator or not.
    QString local = QDir::isRelativePath(stored) ? coversFolder + stored : stored;
    // Catalogues and settings kept on Windows use backslashes.
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(local).suffix().isEmpty())
        local += QStringLiteral(".jpg");
    return local;
}

QString ResolveCoverPath(const QString &stored, const QString &coversFolder)
{
    const QString local = CoverLocalPath(stored, coversFolder);
    if (local.isEmpty())
        return {};
    if (QFileInfo(local).isFile())
        return local;
    // A folder text without its final separator leaves "/name" when removed,
    // which reads as absolute here: put the folder back in front of it.
    if (local.startsWith(QLatin1Char('/')) && !coversFolder.isEmpty() && !coversFolder.endsWith(QLatin1Char('/')) &&
        !coversFolder.endsWith(QLatin1Char('\\'))) {
        const QString inFolder = CoverLocalPath(coversFolder + stored, QString());
        if (QFileInfo(inFolder).isFile())
            return inFolder;
    }
    return {};
}

QString ResolveCoverPath(const QString &stored)
{
    return ResolveCoverPath(stored, prefs().CopertinePathAbs);
}
