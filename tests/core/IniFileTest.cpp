/*
 * Tests IniFile against real files in a temporary folder. They cover names matched without regard
 * to case, rewrites that drop the leading marker bytes and tidy spacing, decoding of both
 * single-byte code-page text and UTF-8, and reloading when another writer changes the file.
 * Further cases check that a failed write keeps values in memory and that a Batch postpones its
 * one write to its end. A damaged file must be copied to a .bak and reported once before its first
 * rewrite drops the unreadable lines. Each test builds its input with writeFile and checks the
 * exact bytes on disk with readFile.
 */
#include "core/IniFile.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>
#include <string_view>

using namespace std::string_view_literals;

namespace {
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Truncate makes each call replace the whole file, so writing over an existing path leaves
    // none of the old bytes behind.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing or unopenable file gives an empty array, which then fails the caller's comparison
    // instead of stopping here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(IniFile, WindowsSemantics)
{
    TempDir dir;
    const QString path = dir.file("a.ini");
    // Mixed-case names, spaces around the key and value of B, and marker bytes before the first
    // section; the rewrite must drop those bytes and store B as "B=due".
    writeFile(path, "\xEF\xBB\xBF[Sez]\nChiave=uno\nB = due \n[Altra]\nx=1\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readString("SEZ", "chiave"), QStringLiteral("uno")) << "names ignore case";
    EXPECT_EQ(ini.readString("Sez", "B"), QStringLiteral("due"));
    EXPECT_EQ(ini.readString("Sez", "manca", "def"), QStringLiteral("def"));
    // keys returns the spelling and order found in the file, whatever case the section is asked
    // in.
    EXPECT_EQ(ini.keys("sez"), QStringList({"Chiave", "B"}));

    // Differently cased names replace the existing Chiave rather than add a key, and a section
    // that did not exist is appended at the end of the file.
    ASSERT_TRUE(ini.writeString("sez", "CHIAVE", "tre"));
    ASSERT_TRUE(ini.writeInt("Nuova", "n", -5));
    const QByteArray text = readFile(path);
    EXPECT_TRUE(text.startsWith("[Sez]\nChiave=tre\nB=due\n")) << text.constData();
    EXPECT_FALSE(text.contains("\xEF\xBB\xBF"));
    EXPECT_TRUE(text.endsWith("[Nuova]\nn=-5\n")) << text.constData();

    ASSERT_TRUE(ini.eraseSection("ALTRA"));
    ASSERT_TRUE(ini.deleteKey("Sez", "b"));
    EXPECT_EQ(ini.sections(), QStringList({"Sez", "Nuova"}));
    EXPECT_FALSE(readFile(path).contains("x=1"));
}

TEST(IniFile, OldWindowsCodePageAndUtf8BothRead)
{
    TempDir dir;
    const QString path = dir.file("b.ini");
    // cp holds single-byte code-page text and utf the same word in UTF-8; both decode to the
    // expected strings, and a write stores the value as UTF-8.
    writeFile(path, "[S]\ncp=Citt\xE0 \x80 5\nutf=Citt\xC3\xA0\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readString("S", "cp"), QStringLiteral("Città € 5"));
    EXPECT_EQ(ini.readString("S", "utf"), QStringLiteral("Città"));
    ASSERT_TRUE(ini.writeString("S", "cp", QStringLiteral("Città € 5")));
    EXPECT_TRUE(readFile(path).contains("cp=Citt\xC3\xA0 \xE2\x82\xAC 5\n"));
}

TEST(IniFile, ALineBreakInAValueCannotAddAKey)
{
    TempDir dir;
    IniFile ini(dir.file("c.ini"));
    // On reload the line break must not start a second key: a fresh IniFile sees only nota.
    ASSERT_TRUE(ini.writeString("S", "nota", "prima\nDebug=1"));
    IniFile again(dir.file("c.ini"));
    EXPECT_EQ(again.keys("S"), QStringList({"nota"}));
    EXPECT_FALSE(again.hasKey("S", "Debug"));
}

TEST(IniFile, ChangesOnDiskAreSeenAndFailedWritesKeptInMemory)
{
    TempDir dir;
    const QString path = dir.file("d.ini");
    IniFile ini(path);
    EXPECT_FALSE(ini.fileExists());
    ASSERT_TRUE(ini.writeInt("S", "n", 1));
    // The pause keeps the object's own save apart from the outside write below, whose new value
    // and new key m the reads must then return.
    QThread::msleep(5);
    writeFile(path, "[S]\nn=2\nm=3\n");
    EXPECT_EQ(ini.readInt("S", "n", 0), 2);
    EXPECT_EQ(ini.readInt("S", "m", 0), 3);

    // The parent folders do not exist, so the write returns false, yet the value can still be read
    // from memory.
    IniFile lost(dir.file("nessuna/cartella/e.ini"));
    EXPECT_FALSE(lost.writeString("S", "k", "v"));
    EXPECT_EQ(lost.readString("S", "k"), QStringLiteral("v"));
}

TEST(IniFile, RewritingKeepsAnOwnerOnlyFileClosed)
{
    TempDir dir;
    const QString path = dir.file("g.ini");
    writeFile(path, "[Preferenze]\nFTPPassword=x\n");
    // An owner-only file must still be closed to group and others after IniFile rewrites it.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    IniFile ini(path);
    ASSERT_TRUE(ini.writeInt("Windows", "FSync_X", 5));
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST(IniFile, ABatchWritesOnceAtItsEnd)
{
    TempDir dir;
    const QString path = dir.file("f.ini");
    IniFile ini(path);
    {
        // While the Batch lives, writes change memory only: the file does not exist yet but reads
        // already see the values; the scope's end writes both keys together.
        IniFile::Batch batch(ini);
        ini.writeInt("S", "a", 1);
        ini.writeInt("S", "b", 2);
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(ini.readInt("S", "a", 0), 1);
    }
    EXPECT_EQ(readFile(path), QByteArray("[S]\na=1\nb=2\n"));
}

// The explicit size keeps the NUL inside the literal, which a plain char pointer would end at.
QByteArray withNul(std::string_view bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// Damaged files: what can be read is read, and a save that would drop the rest
// first keeps the file as it was and says where.
TEST(IniFile, UnreadableLinesAreKeptInACopyBeforeTheFirstSave)
{
    // Each case spoils only Preferenze, in a different way; Ripeti and Colonne stay well formed
    // and must still be read and survive the rewrite.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"NUL byte in a value", withNul("[Preferenze]\nNota=a\0b\n[Ripeti]\nEditore=5\n[Colonne]\nNome1=Base\n"sv)},
        {"line without =", "[Preferenze]\nNota=ab\nrumore\n[Ripeti]\nEditore=5\n[Colonne]\nNome1=Base\n"},
        {"key given twice", "[Preferenze]\nNota=ab\nnota=cd\n[Ripeti]\nEditore=5\n[Colonne]\nNome1=Base\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ScriptedDialogs dialogs;
        setUserDialogs(&dialogs);
        const QString path = dir.file("varnok.ini");
        writeFile(path, c.bytes);
        IniFile ini(path);
        EXPECT_EQ(ini.readInt("Ripeti", "Editore", 0), 5);
        EXPECT_EQ(ini.readString("Colonne", "Nome1"), QStringLiteral("Base"));
        // Two saves: only the first makes the copy and the message, so the .bak keeps the original
        // bytes and exactly one message is recorded.
        ASSERT_TRUE(ini.writeInt("Preferenze", "Debug", 1));
        ASSERT_TRUE(ini.writeInt("Preferenze", "Debug", 2));
        EXPECT_EQ(readFile(path + ".bak"), c.bytes);
        ASSERT_EQ(dialogs.messages().size(), 1) << "told once";
        EXPECT_TRUE(dialogs.messages()[0].contains(QStringLiteral("varnok.ini.bak")));
        const QByteArray now = readFile(path);
        EXPECT_TRUE(now.contains("[Ripeti]\nEditore=5\n")) << now.constData();
        EXPECT_TRUE(now.contains("[Colonne]\nNome1=Base\n")) << now.constData();
        setUserDialogs(nullptr);
    }
}

TEST(IniFile, AWellFormedFileIsRewrittenWithoutACopy)
{
    TempDir dir;
    ScriptedDialogs dialogs;
    setUserDialogs(&dialogs);
    const QString path = dir.file("varnok.ini");
    // A comment, an empty value, spaces around a key, a blank line and a value containing = all
    // count as readable, so no copy is made and nothing is shown.
    writeFile(path, "\xEF\xBB\xBF; commento\n[S]\nvuota=\n a = 1 \n\n[T]\nb=x=y\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.writeInt("S", "c", 2));
    EXPECT_FALSE(QFile::exists(path + ".bak"));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    setUserDialogs(nullptr);
}

} // namespace
