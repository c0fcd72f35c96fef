// Where the program keeps its files: beside a build, or in each user's XDG
// folders when installed; and the first start of an installed copy.
#include "core/AppPaths.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Sets an environment variable for one scope; an empty value unsets it.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QString &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A user's XDG folders under one scratch folder.
struct UserFolders
{
    explicit UserFolders(const QString &home)
        : data("XDG_DATA_HOME", home + "/data"), config("XDG_CONFIG_HOME", home + "/config"),
          cache("XDG_CACHE_HOME", home + "/cache"), runtime("XDG_RUNTIME_DIR", home + "/run")
    {
        QDir().mkpath(home + "/run");
    }
    ScopedEnv data, config, cache, runtime;
};

} // namespace

TEST(AppPathsLayout, BuildFolderKeepsEverythingBesideTheProgram)
{
    TempDir dir;
    UserFolders user(dir.file("home"));
    const QString bin = dir.file("build/bin");
    QDir().mkpath(bin);
    const AppPaths::Layout l = AppPaths::layoutFor(bin);
    EXPECT_FALSE(l.installed);
    EXPECT_EQ(l.dataFolder, bin);
    EXPECT_EQ(l.settingsFolder, bin);
    EXPECT_EQ(l.sharedFolder, bin);
    EXPECT_EQ(l.engineRoot, bin + "/firebird");
    EXPECT_EQ(l.engineLock, bin + "/firebird/lock");
    EXPECT_TRUE(l.engineTemp.isEmpty());
}

TEST(AppPathsLayout, InstalledCopyUsesEachUsersFolders)
{
    TempDir dir;
    const QString prefix = dir.file("usr");
    QDir().mkpath(prefix + "/bin");
    writeFile(prefix + "/share/varnok/libriempty.fdb.private", "template");

    for (const QString home : {dir.file("anna"), dir.file("bruno")}) {
        SCOPED_TRACE(home.toStdString());
        UserFolders user(home);
        // Writable by this test (and by root): the share/varnok beside bin/ tells an installed copy.
        const AppPaths::Layout l = AppPaths::layoutFor(prefix + "/bin");
        EXPECT_TRUE(l.installed);
        EXPECT_EQ(l.dataFolder, home + "/data/varnok");
        EXPECT_EQ(l.settingsFolder, home + "/config/varnok");
        EXPECT_EQ(l.sharedFolder, prefix + "/share/varnok");
        EXPECT_EQ(l.engineRoot, home + "/cache/varnok/firebird");
        EXPECT_EQ(l.engineLock, home + "/run/varnok/firebird-lock");
        EXPECT_EQ(l.engineTemp, home + "/cache/varnok/firebird/tmp");
        for (const QString &folder : {l.dataFolder, l.settingsFolder, l.engineRoot, l.engineLock})
            EXPECT_FALSE(folder.startsWith(prefix)) << folder.toStdString();
    }
}

TEST(AppPathsLayout, WithoutARuntimeFolderTheLockFilesFollowTheSessionOrTheCache)
{
    TempDir dir;
    const QString prefix = dir.file("usr");
    writeFile(prefix + "/share/varnok/libriempty.fdb.private", "template");
    QDir().mkpath(prefix + "/bin");
    UserFolders user(dir.file("home"));
    // cron and a bare login have no XDG_RUNTIME_DIR: the session's folder of the
    // same user when there is one, so the program and the command share the locks.
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", QString());
    const QString session = QStringLiteral("/run/user/%1").arg(getuid());
    const QString expected = QFileInfo(session).isDir() && QFileInfo(session).ownerId() == getuid()
                                 ? session + "/varnok/firebird-lock"
                                 : dir.file("home") + "/cache/varnok/firebird/lock";
    EXPECT_EQ(AppPaths::layoutFor(prefix + "/bin").engineLock, expected);
}

class AppPathsFirstStart : public ::testing::Test
{
protected:
    AppPaths::Layout layout() const
    {
        AppPaths::Layout l;
        l.installed = true;
        l.dataFolder = dir.file("data/varnok");
        l.settingsFolder = dir.file("config/varnok");
        l.sharedFolder = dir.file("share/varnok");
        return l;
    }
    QString settings() const { return dir.file("config/varnok/varnok.ini"); }
    QString catalogue() const { return dir.file("data/varnok/libri.fdb"); }
    void SetUp() override { writeFile(dir.file("share/varnok/libriempty.fdb.private"), QByteArray(300000, 'T')); }

    TempDir dir;
};

TEST_F(AppPathsFirstStart, MakesTheCatalogueFromTheTemplateForItsOwnerOnly)
{
    EXPECT_EQ(AppPaths::prepareDataFolder(layout(), settings()), QString());
    EXPECT_EQ(readFile(catalogue()), QByteArray(300000, 'T'));
    const QFileDevice::Permissions mode = QFile::permissions(catalogue());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_TRUE(mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(mode & others);
    // "Crea database vuoto" finds the template in the data folder.
    EXPECT_EQ(readFile(dir.file("data/varnok/libriempty.fdb.private")), QByteArray(300000, 'T'));
    EXPECT_EQ(QDir(dir.file("data/varnok")).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(AppPathsFirstStart, LeavesAnExistingOrAnotherChosenCatalogueAlone)
{
    // A second start, or after an upgrade of the program: the user's catalogue stays as it is.
    writeFile(catalogue(), "the user's items");
    EXPECT_EQ(AppPaths::prepareDataFolder(layout(), settings()), QString());
    EXPECT_EQ(readFile(catalogue()), QByteArray("the user's items"));

    // The user chose another catalogue and remembered it: none is made.
    QFile::remove(catalogue());
    writeFile(settings(), "[Preferenze]\nFirebird=:/srv/negozio/libri.fdb\n");
    EXPECT_EQ(AppPaths::prepareDataFolder(layout(), settings()), QString());
    EXPECT_FALSE(QFileInfo::exists(catalogue()));
}

TEST_F(AppPathsFirstStart, SaysWhatFailedAndLeavesNoHalfCatalogue)
{
    QFile::remove(dir.file("share/varnok/libriempty.fdb.private"));
    const QString missing = AppPaths::prepareDataFolder(layout(), settings());
    EXPECT_TRUE(missing.contains("libriempty.fdb.private")) << missing.toStdString();
    EXPECT_FALSE(QFileInfo::exists(catalogue()));

    // A file where the data folder should be.
    AppPaths::Layout blocked = layout();
    blocked.dataFolder = dir.file("share/varnok/blocked");
    writeFile(blocked.dataFolder, "x");
    const QString noFolder = AppPaths::prepareDataFolder(blocked, settings());
    EXPECT_TRUE(noFolder.contains(blocked.dataFolder)) << noFolder.toStdString();
}
