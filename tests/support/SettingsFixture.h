#pragma once
// A private program folder with its own settings file and a fixed clock
// (15 March 2031, 09:42), and the program-wide values back at their defaults.
#include "TempDir.h"
#include "core/Seams.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

class SettingsFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString iniPath() const { return dir.file(QStringLiteral("Varnok.ini")); }
    // Replaces the settings file's content and reads it again.
    void writeIni(const QByteArray &content);
    QByteArray iniText() const;

    TempDir dir;
    FixedClock clock{QDateTime(QDate(2031, 3, 15), QTime(9, 42, 17))};
};
