#pragma once
// The program as it starts: the data module on a fresh catalogue in a
// scratch program folder, then the main window, with scripted dialogs, a
// clock fixed on 3 March 2031 and a recording URL opener.
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "app/MainWindow.h"
#include "catalogue/DataModule.h"
#include "core/AppPaths.h"
#include "core/Config.h"
#include "core/Seams.h"
#include "core/UrlOpener.h"

#include <gtest/gtest.h>
#include <memory>

class RecordingUrlOpener : public UrlOpener
{
public:
    void open(const QString &address) override { opened << address; }
    QStringList opened;
};

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Settings file lines written before the program starts ("[Preferenze]" is added).
    void writePreferences(const QStringList &lines);
    // The data module on the catalogue; SQL can run before the window opens.
    TArc &startArc();
    // The main window (the data module first when not started yet).
    TFMain &startMain();
    void exec(const QString &sql);
    QVariant scalar(const QString &sql);
    // IDs of the browse list's rows, in order.
    QList<int> browseIds();
    // The catalogue holds only items 1..3, titled "Gamma", "Alfa", "Beta", state 0.
    void onlyThreeTitledItems();
    // A real click on the browse grid's title of FIELD.
    void clickBrowseTitle(const QString &field);

    TempDir dir;
    ScriptedDialogs dialogs;
    FixedClock clock{QDateTime(QDate(2031, 3, 3), QTime(10, 0))};
    RecordingUrlOpener urls;
    std::unique_ptr<TArc> arc;
    std::unique_ptr<TFMain> main;
};

// Readable QStrings in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
