// Listing lines of the FTP servers found in the wild.
#include "sync/remote/FtpListingParser.h"

#include <gtest/gtest.h>

TEST(FtpListingParser, ReadsNameAndSizeOfEachStyle)
{
    // Each case is one listing line and the entry expected from it; a null name means parseLine
    // must return no entry, and size and dir are then ignored.
    const struct
    {
        const char *line;
        const char *name; // nullptr: the line is no entry
        qint64 size;
        bool dir;
    } cases[] = {
        {"-rw-r--r--    1 1001     1001         4096 Dec 13 09:10 a.jpg", "a.jpg", 4096, false},
        {"-rw-r--r--    1 ftp      ftp       1234567 Mar  2  2025 L00007.jpg", "L00007.jpg", 1234567, false},
        {"-rw-r--r--   1 owner  12 Jan 01 10:00 no group.jpg", "no group.jpg", 12, false},
        {"drwxr-xr-x    2 0        0            4096 Dec 13 09:10 libri", "libri", 4096, true},
        {"lrwxrwxrwx    1 0        0              11 Dec 13 09:10 link.jpg -> target.jpg", "link.jpg", 11, false},
        {"-rw-r--r--+ 1 user grp 99 2026-12-13 09:10 iso.jpg", "iso.jpg", 99, false},
        {"-rw-r--r--  1 utente gruppo  321 13 dic 09:10 it.jpg", "it.jpg", 321, false},
        {"- [RWCEAFMS] supervisor      2048 Dec 13 09:10 netware.jpg", "netware.jpg", 2048, false},
        {"12-13-26  09:10AM                 4096 a.jpg", "a.jpg", 4096, false},
        {"12-13-2026  21:10       <DIR>          libri", "libri", -1, true},
        {"01-02-26  11:05PM               123456 with space.jpg", "with space.jpg", 123456, false},
        {"+i8388621.48594,m825718503,r,s280,\tdjb.jpg", "djb.jpg", 280, false},
        {"type=file;size=4096;modify=20261213091000; mlsd.jpg", "mlsd.jpg", 4096, false},
        {"type=cdir;modify=20261213091000; .", nullptr, 0, false},
        {"total 12", nullptr, 0, false},
        {"", nullptr, 0, false},
        {"garbage line", nullptr, 0, false},
        {"drwxr-xr-x    2 0        0            4096 Dec 13 09:10 ..", nullptr, 0, false},
    };
    // Unix, DOS, NetWare, EPLF and MLSD styles are all fed through the same parseLine call.
    for (const auto &c : cases) {
        const auto e = FtpListingParser::parseLine(QString::fromUtf8(c.line));
        // The lines that give no entry are the total line, the empty line, garbage, and the . and
        // .. entries.
        if (!c.name) {
            EXPECT_FALSE(e.has_value()) << c.line;
            continue;
        }
        ASSERT_TRUE(e.has_value()) << c.line;
        EXPECT_EQ(e->name, QString::fromUtf8(c.name)) << c.line;
        // A DOS <DIR> line has no size and must give -1, while a Unix directory keeps its listed
        // size; a symlink keeps only the name before " -> ".
        EXPECT_EQ(e->size, c.size) << c.line;
        EXPECT_EQ(e->isDirectory, c.dir) << c.line;
    }
}

// The listing mixes CR LF and bare LF endings, and the byte E9 is not valid UTF-8, so the expected
// café shows that such a name is read as Latin-1. Skipping the total line leaves two entries.
TEST(FtpListingParser, AcceptsCrLfAndLatin1Names)
{
    QByteArray listing = "total 2\r\n-rw-r--r-- 1 a b 10 Dec 13 09:10 one.jpg\r\n"
                         "-rw-r--r-- 1 a b 20 Dec 13 09:10 caf\xe9.jpg\n";
    const QList<FtpEntry> entries = FtpListingParser::parse(listing);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].name, QStringLiteral("one.jpg"));
    EXPECT_EQ(entries[1].name, QStringLiteral("café.jpg"));
    EXPECT_EQ(entries[1].size, 20);
}
