#pragma once
// A folder on a tmpfs of a few kilobytes, for writes that run out of room.
// Mounting needs root; where it cannot be mounted, available() is false and
// the test says so with GTEST_SKIP.
#include <QDir>
#include <QProcess>
#include <QString>

class SmallDisk
{
public:
    SmallDisk(const QString &folder, int kilobytes) : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_mounted =
            QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), folder}) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_folder});
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool available() const { return m_mounted; }
    QString file(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

private:
    QString m_folder;
    bool m_mounted = false;
};
