/*
 * The constructor makes an empty temporary file beside the target, a writer fills it by path, and
 * commit() syncs it to disk, gives it permissions and renames it over the target. The destructor
 * deletes the temporary unless commit() succeeded, so a failed or abandoned write leaves the
 * target as it was.
 */
#include "core/FileReplacement.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileReplacement::FileReplacement(const QString &target) : m_target(QFileInfo(target).absoluteFilePath())
{
    const QFileInfo info(m_target);
    // A temporary in the same folder, so the final rename never crosses file systems.
    QTemporaryFile probe(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    // The file must outlive probe, which is destroyed when the constructor returns; the destructor
    // removes it instead.
    probe.setAutoRemove(false);
    if (!probe.open()) {
        m_error = QStringLiteral("Impossibile scrivere nella cartella %1: %2")
                      .arg(QDir::toNativeSeparators(info.absolutePath()), probe.errorString());
        // m_temp stays empty, which commit() and the destructor both take as nothing to do.
        return;
    }
    m_temp = probe.fileName();
    probe.close();
}

FileReplacement::~FileReplacement()
{
    if (!m_done && !m_temp.isEmpty())
        QFile::remove(m_temp);
}

bool FileReplacement::commit()
{
    if (m_temp.isEmpty())
        return false;
    const QByteArray temp = QFile::encodeName(m_temp);
    // The writer has closed its own handle, so the file is reopened by path just to fsync it.
    const int fd = ::open(temp.constData(), O_RDONLY);
    // A file that never reached the disk must not replace one that did.
    if (fd < 0 || ::fsync(fd) != 0) {
        m_error = QStringLiteral("Impossibile scrivere il file %1: %2")
                      .arg(QDir::toNativeSeparators(m_target), QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    // QTemporaryFile creates 0600; the result gets the permissions a new file would.
    if (!QFileInfo::exists(m_target)) {
        // umask can only be read by setting it, so it is set to 0 and put back at once; a mask of
        // 022 gives 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(temp.constData(), 0666 & ~mask);
    } else {
        QFile::setPermissions(m_temp, QFile::permissions(m_target));
    }
    // On failure m_done stays false, so the destructor still removes the temporary.
    if (std::rename(temp.constData(), QFile::encodeName(m_target).constData()) != 0) {
        m_error = QStringLiteral("Impossibile sostituire il file %1: %2")
                      .arg(QDir::toNativeSeparators(m_target), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_done = true;
    return true;
}
