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

TEST(CoverPaths, StoredPathIsRelativeOnlyForFilesInTheCoversFolderItself)
{
    TempDir dir;
    const QString covers = dir.path() + QStringLiteral("/Copertine/");
    // A sibling folder whose name differs only in case is another folder here.
    const QString other = dir.path() + QStringLiteral("/copertine/");
    touch(covers + QStringLiteral("0001.jpg"));
    touch(covers + QStringLiteral("a/b.png"));
    touch(other + QStringLiteral("0001.jpg"));
    touch(dir.file(QStringLiteral("Copertine2/a.jpg")));
    ASSERT_TRUE(QFile::link(covers, dir.file(QStringLiteral("link"))));

    const struct
    {
        QString file;
        QString folder;
        QString stored;
    } cases[] = {
        {covers + "0001.jpg", covers, "0001.jpg"},
        {covers + "a/b.png", covers, "a/b.png"},
        {covers + "a/b.png", covers.chopped(1), "a/b.png"}, // folder text without its separator
        {covers + "nuovo.jpg", covers, "nuovo.jpg"},        // a file about to be written
        {covers + "a/../0001.jpg", covers, "0001.jpg"},
        {dir.file("link/0001.jpg"), covers, "0001.jpg"}, // the same folder through a link
        {covers + "0001.jpg", dir.file("link"), "0001.jpg"},
        {other + "0001.jpg", covers, other + "0001.jpg"}, // case differs: not the covers folder
        {dir.file("Copertine2/a.jpg"), covers.chopped(1), dir.file("Copertine2/a.jpg")},
        {dir.file("x.jpg"), QString(), dir.file("x.jpg")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CoverRelativePath(c.file, c.folder), c.stored)
            << qPrintable(c.file) << " in " << qPrintable(c.folder);

    // What is stored resolves to the file that was chosen, not to its namesake.
    EXPECT_EQ(ResolveCoverPath(CoverRelativePath(other + "0001.jpg", covers), covers), other + "0001.jpg");
    EXPECT_TRUE(SameCoverFile(dir.file("link/0001.jpg"), covers + "0001.jpg"));
    EXPECT_FALSE(SameCoverFile(other + "0001.jpg", covers + "0001.jpg"));
}

TEST(CoverPaths, StoredPathUsesTheAbsoluteCoversFolderOfThePreferences)
{
    TempDir dir;
    ResetPreferences();
    prefs().CopertinePathAbs = dir.path() + QStringLiteral("/Covers/");
    touch(dir.file(QStringLiteral("Covers/a/b.jpg")));
    EXPECT_EQ(CoverRelativePath(dir.file(QStringLiteral("Covers/a/b.jpg"))), QStringLiteral("a/b.jpg"));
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
        {QStringLiteral("0001"), covers, covers + "0001.jpg"}, // no extension: .jpg
        {QStringLiteral("a/b.png"), covers, covers + "a/b.png"},
        {QStringLiteral("win\\c"), covers, covers + "win/c.jpg"}, // written on Windows
        {abs, covers, abs},                                       // absolute: as it is
        {QStringLiteral("missing.jpg"), covers, QString()},       // no file: none
        {QStringLiteral("a"), covers, QString()},                 // a folder is no picture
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
