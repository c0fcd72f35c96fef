// Stored cover paths and the files they resolve to, as the views and the shop
// publishing read them.
#include "catalogue/CoverPaths.h"
#include "core/Config.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

TEST(CoverPaths, StoredPathDropsTheCoversFolderWhateverItsCase)
{
    const struct
    {
        const char *file;
        const char *folder;
        const char *stored;
    } cases[] = {
        {"/data/Copertine/0001.jpg", "/data/Copertine/", "0001.jpg"},
        {"/media/Foto/x.jpg", "/data/Copertine/", "/media/Foto/x.jpg"},
        {"/data/copertine/a/b.png", "/data/Copertine/", "a/b.png"},
        {"/data/COPERTINE/a.jpg", "/data/Copertine", "/a.jpg"}, // folder kept without its separator
        {"/data/Copertine2/a.jpg", "/data/Copertine/", "/data/Copertine2/a.jpg"},
        {"/data/x.jpg", "", "/data/x.jpg"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CoverRelativePath(QString::fromUtf8(c.file), QString::fromUtf8(c.folder)), QString::fromUtf8(c.stored))
            << c.file << " in " << c.folder;
}

TEST(CoverPaths, StoredPathUsesTheAbsoluteCoversFolderOfThePreferences)
{
    ResetPreferences();
    prefs().CopertinePathAbs = QStringLiteral("/data/Covers/");
    EXPECT_EQ(CoverRelativePath(QStringLiteral("/data/covers/a/b.jpg")), QStringLiteral("a/b.jpg"));
    EXPECT_EQ(CoverRelativePath(QStringLiteral("/d/x.jpg")), QStringLiteral("/d/x.jpg"));
    ResetPreferences();
}

TEST(CoverPaths, ResolvingAStoredPath)
{
    TempDir dir;
    const QString covers = dir.path() + QStringLiteral("/Copertine/");
    touch(covers + QStringLiteral("0001.jpg"));
    touch(covers + QStringLiteral("a/b.png"));
    touch(dir.file(QStringLiteral("elsewhere/x.gif")));
    touch(covers + QStringLiteral("win/c.jpg"));
    const QString abs = dir.file(QStringLiteral("elsewhere/x.gif"));

    const struct
    {
        QString stored;
        QString folder;
        QString expected;
    } cases[] = {
        {QStringLiteral("0001.jpg"), covers, covers + "0001.jpg"},
        {QStringLiteral("0001"), covers, covers + "0001.jpg"},   // no extension: .jpg
        {QStringLiteral("a/b.png"), covers, covers + "a/b.png"},
        {QStringLiteral("win\\c"), covers, covers + "win/c.jpg"}, // written on Windows
        {abs, covers, abs},                                       // absolute: as it is
        {QStringLiteral("missing.jpg"), covers, QString()},      // no file: none
        {QStringLiteral("a"), covers, QString()},                // a folder is no picture
        {QString(), covers, QString()},
        // The folder without its separator resolves what was stored against it.
        {QStringLiteral("/0001.jpg"), covers.chopped(1), covers + "0001.jpg"},
        {QStringLiteral("/missing.jpg"), covers.chopped(1), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResolveCoverPath(c.stored, c.folder), c.expected) << qPrintable(c.stored);
    // What was stored against a folder text resolves against the same text.
    const QString bare = covers.chopped(1);
    EXPECT_EQ(ResolveCoverPath(CoverRelativePath(covers + "0001.jpg", bare), bare), covers + "0001.jpg");
    // The local path is built even when the file is missing (the shop publishing reports it).
    EXPECT_EQ(CoverLocalPath(QStringLiteral("z"), covers), covers + "z.jpg");
}
