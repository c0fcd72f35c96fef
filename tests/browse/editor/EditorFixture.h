#pragma once
// An item editor over a fresh catalogue (ArcFixture) with a few authors,
// shown offscreen.
#include "browse/editor/AuthorEntry.h"
#include "browse/editor/ItemEditor.h"
#include "support/ArcFixture.h"
#include "widgets/VerticalNavigator.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <memory>

class EditorFixture : public ArcFixture
{
protected:
    void SetUp() override
    {
        ArcFixture::SetUp();
        prefs().AutoEdit = false;
        open();
    }
    void TearDown() override
    {
        editor.reset();
        ArcFixture::TearDown();
    }
    // Items and authors in the catalogue, then the editor on the browse list.
    ItemEditor &makeEditor()
    {
        arc->ReopenBrowse();
        arc->TAutori.Refresh();
        arc->TAutoriAux.Refresh();
        arc->TLibri.Refresh();
        // The main window's after-save routine.
        arc->OnItemPosted = [this](DataSet &) { arc->RelocateBrowseAfterSave(); };
        editor = std::make_unique<ItemEditor>(*arc);
        editor->resize(1000, 600);
        editor->show();
        return *editor;
    }
    void addAuthors(const QStringList &names)
    {
        int id = 100;
        for (const QString &n : names) {
            QString quoted = n;
            quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
            exec(
                QStringLiteral("INSERT INTO AUTORI (ID, NOME, MODIFICATO) VALUES (%1, '%2', 0)").arg(++id).arg(quoted));
        }
    }
    // Brings every tab page holding WIDGET to the front and gives the editor the keyboard.
    void showPageOf(QWidget *widget)
    {
        for (QWidget *page = widget; page && page->parentWidget(); page = page->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget()))
                tabs->setCurrentWidget(page);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    }
    void click(NavButton b) { editor->EditNavigator()->BtnClick(b); }
    int count(const QString &sql) { return scalar(sql).toInt(); }
    Field &item(const char *name) { return arc->TLibri.FieldByName(QString::fromLatin1(name)); }

    std::unique_ptr<ItemEditor> editor;
};
