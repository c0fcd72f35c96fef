// Damaged settings files and column layouts: whatever could be read is still
// there after the program writes the file, or a copy of the file as it was
// is kept beside it; a damaged [Colonne] gives bounded, well-formed layouts.
#include "Mutator.h"
#include "browse/ColumnLayouts.h"
#include "core/IniFile.h"
#include "core/Seams.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

namespace {

const QByteArray kSettings = "[Preferenze]\nCommercio=1\nCopertinePath=cop\\\nLastBackup=03/03/2031\n"
                             "FTPPassword=@keyring\n[Ripeti]\nAutore1=7\nTipo1=0\nEditore=12\nPosizione=A3\n"
                             "[Colonne]\nCount=2\nNome1=Base\nTitolo1=ID|TITOLO|EDITORE\nWidth1=003000C8FFFF\n"
                             "Nome2=Vendite\nTitolo2=PREZZO|VENDIDATA\nWidth2=00500060\n"
                             "[Windows]\nFMain_X=10\nFMain_W=1200\n[Personal]\nVecchio=0\n";

// The ASSERT_TRUE here returns only from this helper, not from the test, so the round carries on
// and the loop's HasFatalFailure check is what stops it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so a missing backup never matches a
    // non-empty damaged input.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SettingsFuzz, WhatWasReadSurvivesTheNextSaveOrACopyIsKept)
{
    // Each test in this file builds its Mutator with its own argument, and every round draws one
    // damaged variant of kSettings from it.
    Mutator m(1);
    ScriptedDialogs dialogs;
    // Messages go to the scripted dialogs so they can be counted instead of shown; the same
    // pointer is set back to nullptr before the test ends.
    setUserDialogs(&dialogs);
    for (int i = 0; i < Mutator::iterations(); ++i) {
        SCOPED_TRACE(fuzzTrace(i).toStdString());
        // A new folder each round means a .bak left by an earlier round can never be taken for
        // this round's copy.
        TempDir dir;
        const QString path = dir.file(QStringLiteral("varnok.ini"));
        const QByteArray damaged = m.next({kSettings});
        writeFile(path, damaged);
        QMap<QString, QString> seen;
        {
            // The inner scope ends this IniFile before `again` opens the same path, so the second
            // reader sees only what reached the file.
            IniFile ini(path);
            for (const QString &section : ini.sections())
                for (const QString &key : ini.keys(section))
                    seen.insert(section + QLatin1Char('\n') + key, ini.readString(section, key));
            // The write makes the program save the damaged file, which is the step whose outcome
            // the rest of the round judges.
            ASSERT_TRUE(ini.writeInt(QStringLiteral("Fuzz"), QStringLiteral("Scritto"), i));
        }
        const IniFile again(path);
        // The default of -1 tells a missing value apart from round 0, whose written value is 0.
        EXPECT_EQ(again.readInt(QStringLiteral("Fuzz"), QStringLiteral("Scritto"), -1), i);
        // One of two outcomes must hold: either a backup exists that is byte for byte the damaged
        // input and a message was shown, or every value read before the save reads back the same.
        if (QFile::exists(path + QStringLiteral(".bak"))) {
            // Lines that could not be read: the file as it was is kept, and the user was told.
            EXPECT_EQ(readFile(path + QStringLiteral(".bak")), damaged);
            EXPECT_FALSE(dialogs.messages().isEmpty());
        } else {
            for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
                const QStringList name = it.key().split(QLatin1Char('\n'));
                // The Fuzz section is skipped, compared case-insensitively, because the damaged
                // input may already hold a Fuzz/Scritto that the save has just replaced.
                if (name[0].compare(QLatin1String("Fuzz"), Qt::CaseInsensitive) != 0)
                    EXPECT_EQ(again.readString(name[0], name[1]), it.value()) << qPrintable(it.key());
            }
        }
        // The recorded messages are cleared so the next round's check on messages starts from
        // none.
        dialogs.clear();
        // The loop stops at the first failing round so one defect does not repeat for every
        // remaining iteration.
        if (HasFatalFailure() || HasNonfatalFailure())
            break;
    }
    // The pointer is unset so nothing after this test reaches the ScriptedDialogs that is about to
    // go out of scope.
    setUserDialogs(nullptr);
}

TEST(SettingsFuzz, DamagedColumnLayoutsAreBoundedAndStoreAsTheyRead)
{
    Mutator m(2);
    ScriptedDialogs dialogs;
    setUserDialogs(&dialogs);
    // The layouts are loaded against these three known fields; titles in the damaged text that
    // match none of them still have to produce well-formed layouts.
    const AListaCampi tutti{{QStringLiteral("ID"), QStringLiteral("ID"), 40, true},
                            {QStringLiteral("TITOLO"), QStringLiteral("TITOLO"), 200, true},
                            {QStringLiteral("PREZZO"), QStringLiteral("PREZZO"), 60, true}};
    // Every loaded layout must have exactly this many column entries, however many titles the
    // damaged text lists.
    constexpr int kColumns = 43;
    for (int i = 0; i < Mutator::iterations(); ++i) {
        SCOPED_TRACE(fuzzTrace(i).toStdString());
        TempDir dir;
        const QString path = dir.file(QStringLiteral("varnok.ini"));
        writeFile(path, m.next({kSettings}));
        IniFile ini(path);
        const QList<TImposta> first = columnlayouts::Load(ini, tutti, kColumns);
        // This cap on the number of layouts holds even when the damaged Count asks for far more.
        ASSERT_LE(first.size(), 1000);
        for (const TImposta &l : first) {
            ASSERT_EQ(l.Colonne.size(), size_t(kColumns));
            for (const TListaCampi &e : l.Colonne)
                ASSERT_TRUE(e.Larghezza == -1 || (e.Larghezza >= 0 && e.Larghezza < 0xFFFF)) << e.Larghezza;
        }
        // Storing what was loaded and loading it again through a fresh IniFile on the path must
        // give the same layouts: same count, names, titles text and widths text.
        ASSERT_TRUE(columnlayouts::Store(ini, first));
        const QList<TImposta> second = columnlayouts::Load(IniFile(path), tutti, kColumns);
        ASSERT_EQ(second.size(), first.size());
        for (qsizetype n = 0; n < first.size(); ++n) {
            EXPECT_EQ(second[n].Nome, first[n].Nome);
            EXPECT_EQ(columnlayouts::TitlesText(second[n].Colonne), columnlayouts::TitlesText(first[n].Colonne));
            EXPECT_EQ(columnlayouts::WidthsText(second[n].Colonne), columnlayouts::WidthsText(first[n].Colonne));
        }
        if (HasFatalFailure() || HasNonfatalFailure())
            break;
    }
    setUserDialogs(nullptr);
}

} // namespace
