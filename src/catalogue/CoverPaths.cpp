#include "catalogue/CoverPaths.h"

#include "core/Config.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// PATH as the file system names it: links resolved, "." and ".." gone. Of a
// path that does not exist (yet) the part that does is resolved.
QString canonical(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString at = absolute;
    QString rest;
    for (;;) {
        const QString resolved = QFileInfo(at).canonicalFilePath();
        if (!resolved.isEmpty())
            return rest.isEmpty() ? resolved : QDir::cleanPath(resolved + QLatin1Char('/') + rest);
        const QString parent = QFileInfo(at).path();
        if (parent == at)
            return absolute;
        const QString name = QFileInfo(at).fileName();
        rest = rest.isEmpty() ? name : name + QLatin1Char('/') + rest;
        at = parent;
    }
}

// Whether two canonical paths are one file or folder. Letter case matters
// exactly where the file system says so: on a case-insensitive volume two
// spellings are the same folder, on a case-sensitive one they are not.
bool samePlace(const QString &a, const QString &b)
{
    if (a == b)
        return true;
#ifdef Q_OS_UNIX
    struct stat sa
    {
    }, sb{};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return false;
#else
    return a.compare(b, Qt::CaseInsensitive) == 0;
#endif
}

} // namespace

QString CoverRelativePath(const QString &path, const QString &coversFolder)
{
    if (coversFolder.isEmpty() || path.isEmpty())
        return path;
    const QString file = canonical(path);
    const QString root = canonical(coversFolder);
    for (QString dir = QFileInfo(file).path();;) {
        if (samePlace(dir, root))
            return file.mid(dir.endsWith(QLatin1Char('/')) ? dir.size() : dir.size() + 1);
        const QString parent = QFileInfo(dir).path();
        if (parent == dir)
            return path;
        dir = parent;
    }
}

QString CoverRelativePath(const QString &path)
{
    return CoverRelativePath(path, prefs().CopertinePathAbs);
}

QString CoverLocalPath(const QString &stored, const QString &coversFolder)
{
    if (stored.isEmpty())
        return {};
    QString local = stored;
    if (QDir::isRelativePath(stored)) {
        const bool separated = coversFolder.isEmpty() || coversFolder.endsWith(QLatin1Char('/')) ||
                               coversFolder.endsWith(QLatin1Char('\\'));
        local = separated ? coversFolder + stored : coversFolder + QLatin1Char('/') + stored;
    }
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
    // Older catalogues stored "/name" when the folder text had no final
    // separator, which reads as absolute here: put the folder back in front.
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

bool SameCoverFile(const QString &a, const QString &b)
{
    return !a.isEmpty() && !b.isEmpty() && samePlace(canonical(a), canonical(b));
}
