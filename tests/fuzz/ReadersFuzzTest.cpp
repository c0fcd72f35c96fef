// Outside text that reaches the program's readers: update scripts, delimited
// text, RTF comments and FTP listings. Generated inputs whose meaning is
// known are read back to it; damaged ones are read without a crash or a
// hang and give only well-formed results.
#include "Mutator.h"
#include "catalogue/fb/FbScript.h"
#include "import/ImportText.h"
#include "sync/remote/FtpListingParser.h"
#include "widgets/rtf/RtfReader.h"
#include "widgets/rtf/RtfWriter.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Blanks and comments as hand-written scripts have them, sometimes thousands of lines.
QString commentBlock(Mutator &m)
{
    QString out;
    // Up to three pieces, where case 3 adds nothing; when the inner draw hits 0, one chance in
    // ten, a comment line may repeat up to 5000 times instead of 3.
    for (int n = m.number(0, 3); n > 0; --n) {
        switch (m.number(0, 3)) {
        case 0:
            out += QStringLiteral("-- nota; con 'apici' e /* finti */\n")
                       .repeated(m.number(1, m.number(0, 9) == 0 ? 5000 : 3));
            break;
        case 1:
            out += QStringLiteral("/* blocco ; -- ancora\n su due righe */\n");
            break;
        case 2:
            out += QStringLiteral("\r\n\t  \n");
            break;
        default:
            break;
        }
    }
    return out;
}

TEST(ReadersFuzz, UpdateScriptsSplitIntoTheirStatements)
{
    // Each test has its own salt, so its inputs differ from the other readers' under the same
    // seed.
    Mutator m(3);
    const QString quoted = QStringLiteral("abc;' -- /* */\"x");
    for (int i = 0; i < Mutator::iterations(); ++i) {
        SCOPED_TRACE(fuzzTrace(i).toStdString());
        QStringList statements;
        QString script = commentBlock(m);
        for (int n = m.number(0, 6); n > 0; --n) {
            // Quotes are doubled as SQL escapes, so semicolons and comment markers inside the
            // value stay part of the string.
            const QString value = m.text(quoted, m.number(0, 12)).replace(QLatin1Char('\''), QStringLiteral("''"));
            // About one statement in five is a bare COMMIT; IDs i*10+n stay distinct, e.g.
            // iteration 2 with n 3 gives 23.
            statements << (m.number(0, 4) == 0 ? QStringLiteral("COMMIT")
                                               : QStringLiteral("INSERT INTO PAROLE (ID, PAROLA) VALUES (%1, '%2')")
                                                     .arg(i * 10 + n)
                                                     .arg(value));
            script += statements.last() + QLatin1Char(';') + commentBlock(m);
        }
        const QStringList split = fb::Script::split(script);
        ASSERT_EQ(split.size(), statements.size()) << script.left(300).toStdString();
        for (qsizetype n = 0; n < split.size(); ++n)
            EXPECT_TRUE(split[n].endsWith(statements[n])) << split[n].right(200).toStdString();

        // Damaged scripts: every piece handed to the engine holds more than comments.
        for (const QString &s : fb::Script::split(QString::fromUtf8(m.damage(script.toUtf8())))) {
            // No piece may be blank, and each must split into something again once a ; is added.
            ASSERT_FALSE(s.trimmed().isEmpty());
            ASSERT_FALSE(fb::Script::split(s + QLatin1Char(';')).isEmpty()) << s.left(200).toStdString();
        }
        // Stops at the first failing input, whose number and seed the trace gives so it can be run
        // again.
        if (HasFailure())
            break;
    }
}

TEST(ReadersFuzz, DelimitedTextGivesBackItsFields)
{
    Mutator m(4);
    const QString alphabet = QStringLiteral("ab Zà€;,\t\"'x");
    for (int i = 0; i < Mutator::iterations(); ++i) {
        SCOPED_TRACE(fuzzTrace(i).toStdString());
        // The separator is chosen per iteration from ;, comma and tab.
        const QChar sep = QStringLiteral(";,\t")[m.number(0, 2)];
        QStringList fields;
        QStringList written;
        for (int n = m.number(1, 8); n > 0; --n) {
            QString f = m.text(alphabet, m.number(0, 10)).remove(QLatin1Char('\r'));
            fields << f;
            // Quoting is needed for a field holding the separator or a quote, and for an empty
            // field when n is 1, the last one written; inner quotes are doubled.
            const bool quote = f.contains(sep) || f.contains(QLatin1Char('"')) || (n == 1 && f.isEmpty());
            written << (quote
                            ? QLatin1Char('"') + f.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"')
                            : f);
        }
        // Splitting the joined line must return exactly the generated fields.
        EXPECT_EQ(importtext::SplitLine(written.join(sep), sep), fields) << written.join(sep).toStdString();

        // Damaged files: every record is read and split, or the file is refused
        // naming the line where a quote is never closed.
        const QByteArray bytes = m.damage(written.join(sep).toUtf8() + "\r\n" + written.join(sep).toUtf8());
        try {
            const importtext::Text text = importtext::DecodeRecords(bytes, sep);
            ASSERT_EQ(text.records.size(), text.firstLines.size());
            for (const QString &record : text.records)
                importtext::SplitLine(importtext::TrimLine(record, sep), sep);
        } catch (const std::exception &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("riga"))) << e.what();
        }
        if (HasFailure())
            break;
    }
}

TEST(ReadersFuzz, RtfCommentsReadBackAndDamagedOnesStillOpen)
{
    Mutator m(5);
    const QString alphabet = QStringLiteral("ab \\{}àè€ßЖ中\t*;");
    for (int i = 0; i < Mutator::iterations(); ++i) {
        SCOPED_TRACE(fuzzTrace(i).toStdString());
        const QString plain = m.text(alphabet, m.number(0, 40)) + QLatin1Char('\n') + m.text(alphabet, m.number(1, 20));
        QTextDocument doc;
        doc.setPlainText(plain);
        // Plain text must survive RtfWriter then RtfReader unchanged, including the line break and
        // characters outside Latin-1.
        const QByteArray rtf = RtfWriter::toBlob(doc);
        QTextDocument back;
        RtfReader::read(rtf, back);
        EXPECT_EQ(back.toPlainText(), plain);

        const QByteArray damaged = m.damage(rtf);
        QTextDocument broken;
        RtfReader::read(damaged, broken);
        // A damaged blob need not read back, but the document may hold at most two more characters
        // than the bytes given.
        ASSERT_LE(broken.characterCount(), damaged.size() + 2);
        if (HasFailure())
            break;
    }
}

TEST(ReadersFuzz, FtpListingsGiveTheirNamesAndNoPathsOfTheirOwn)
{
    Mutator m(6);
    const QString alphabet = QStringLiteral("abcXYZ019 ._-àé");
    for (int i = 0; i < Mutator::iterations(); ++i) {
        SCOPED_TRACE(fuzzTrace(i).toStdString());
        QStringList names;
        QList<qint64> sizes;
        QByteArray listing = "total 8\r\n";
        for (int n = m.number(1, 6); n > 0; --n) {
            // Names are trimmed, and empty, . or .. names are replaced, since no parsed entry may
            // carry those (checked below); sizes reach 2^30.
            QString name = m.text(alphabet, m.number(1, 20)).trimmed();
            if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
                name = QStringLiteral("copertina%1.jpg").arg(n);
            names << name;
            sizes << m.number(0, 1 << 30);
            // Each line follows the ls -l layout with CRLF endings, after a total line that must
            // yield no entry.
            listing += QStringLiteral("-rw-r--r--    1 www      www      %1 Mar  3 10:00 %2\r\n")
                           .arg(sizes.last())
                           .arg(name)
                           .toUtf8();
        }
        const QList<FtpEntry> entries = FtpListingParser::parse(listing);
        ASSERT_EQ(entries.size(), names.size()) << listing.toStdString();
        for (qsizetype n = 0; n < entries.size(); ++n) {
            EXPECT_EQ(entries[n].name, names[n]);
            EXPECT_EQ(entries[n].size, sizes[n]);
        }

        // A damaged listing may yield any entries, but none may be empty, . or .., or hold a line
        // break.
        for (const FtpEntry &e : FtpListingParser::parse(m.damage(listing))) {
            ASSERT_FALSE(e.name.isEmpty());
            ASSERT_NE(e.name, QStringLiteral("."));
            ASSERT_NE(e.name, QStringLiteral(".."));
            ASSERT_FALSE(e.name.contains(QLatin1Char('\n')) || e.name.contains(QLatin1Char('\r')));
        }
        if (HasFailure())
            break;
    }
}

} // namespace
