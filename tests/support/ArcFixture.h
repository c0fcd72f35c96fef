#pragma once
// A data module on a fresh catalogue in a scratch program folder, with
// scripted dialogs and a clock fixed on 3 March 2031.
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "catalogue/DataModule.h"
#include "catalogue/fb/FbStatement.h"
#include "core/AppPaths.h"
#include "core/Config.h"
#include "core/Seams.h"

#include <gtest/gtest.h>
#include <memory>

class ArcFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppPaths::setProgramFolder(dir.path());
        SetSettingsPath(dir.file(QStringLiteral("varnok.ini")));
        ResetPreferences();
        setUserDialogs(&dialogs);
        setAppClock(&clock);
        dir.freshCatalogue(QStringLiteral("libri.fdb"));
    }
    void TearDown() override
    {
        arc.reset();
        setUserDialogs(nullptr);
        setAppClock(nullptr);
        AppPaths::setProgramFolder(QString());
    }
    // Creates the data module and opens the catalogue as the main window does.
    TArc &open(bool browse = true)
    {
        arc = std::make_unique<TArc>();
        arc->Create();
        arc->OpenCatalogue(false, false);
        arc->FillCodedLists(false);
        if (browse)
            arc->ReopenBrowse();
        return *arc;
    }
    void exec(const QString &sql)
    {
        fb::Statement(arc->TransFB, sql).execute();
        arc->TransFB.commitRetaining();
    }
    QVariant scalar(const QString &sql)
    {
        fb::Statement st(arc->TransFB, sql);
        st.open();
        return st.fetch() ? st.value(0) : QVariant();
    }
    // Items 1..N titled "T<n>" in publisher "P<n>" so the browse order is by number.
    void addItems(int n, int state = 0)
    {
        for (int i = 1; i <= n; ++i) {
            exec(QStringLiteral("INSERT INTO EDITORI (ID, NOME) VALUES (%1, 'P%2')").arg(i).arg(i, 3, 10, QLatin1Char('0')));
            exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, EDITORE, MODIFICATO) VALUES (%1, 'T%1', 0, %2, %1, 0)")
                     .arg(i)
                     .arg(state));
        }
    }

    TempDir dir;
    ScriptedDialogs dialogs;
    FixedClock clock{QDateTime(QDate(2031, 3, 3), QTime(10, 0))};
    std::unique_ptr<TArc> arc;
};
