// The browse list and the item editor as a user meets them: the comment
// through moves, saves and the reopen after a backup, editing it with the
// caret where it was, title sorting, the row counter and an empty list.
#include "support/MainWindowFixture.h"

#include "app/PreferencesPage.h"
#include "browse/BrowsePage.h"
#include "browse/editor/CommentEditor.h"
#include "browse/editor/ItemEditor.h"
#include "widgets/DBEdit.h"
#include "widgets/DBGrid.h"
#include "widgets/DBRichEdit.h"
#include "widgets/VerticalNavigator.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

class BrowseEditingTest : public MainWindowTest
{
protected:
    // Items 1..3 titled "Gamma", "Alfa", "Beta"; 1 and 2 with a rich-text comment.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        startArc();
        onlyThreeTitledItems();
        for (int i = 1; i <= 2; ++i)
            exec(QStringLiteral("UPDATE LIBRI SET TESTO = '{\\rtf1\\ansi Commento %1}' WHERE ID = %1").arg(i));
        // The program starts on a catalogue that already holds them.
        arc.reset();
        startArc();
    }

    TFMain &showMain()
    {
        TFMain &w = startMain();
        w.resize(1200, 900);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }
    DBGrid *grid() { return main->Browse->GLibri; }
    DBRichEdit *comment() { return main->findChild<DBRichEdit *>(QStringLiteral("reCommento")); }
    // The comment's text, once it is also drawn on screen (a document filled
    // but never laid out holds its text and shows a blank box).
    QString shownComment()
    {
        const QString text = comment()->toPlainText().trimmed();
        if (text.isEmpty() || !comment()->isVisible())
            return text;
        const QImage shot = comment()->viewport()->grab().toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (qGray(shot.pixel(x, y)) < 100)
                    return text;
        return QStringLiteral("(not drawn) ") + text;
    }
    int currentId() { return arc->Varnok.FieldByName(QStringLiteral("ID")).AsInteger(); }
    void goTo(int id)
    {
        grid()->setFocus();
        QTest::keyClick(grid(), Qt::Key_Home, Qt::ControlModifier);
        for (int guard = 0; guard < 10 && currentId() != id; ++guard)
            QTest::keyClick(grid(), Qt::Key_Down);
        ASSERT_EQ(currentId(), id);
        // Timers that follow a move run as they would between the user's keys.
        QTest::qWait(250);
    }
    void post() { QTest::mouseClick(main->Browse->editor->EditNavigator()->button(NavButton::Post), Qt::LeftButton); }
    // Brings the tab pages holding W to the front.
    static void showPageOf(QWidget *w)
    {
        for (QWidget *page = w; page && page->parentWidget(); page = page->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget()))
                if (tabs->indexOf(page) >= 0)
                    tabs->setCurrentWidget(page);
    }
    QString counter() { return main->Browse->stNumero->text(); }
};

TEST_F(BrowseEditingTest, TheCommentStaysShownThroughMovesSavesAndTheReopenAfterABackup)
{
    showMain();
    showPageOf(&main->Browse->editor->Comment());
    goTo(1);
    EXPECT_EQ(shownComment(), QStringLiteral("Commento 1"));
    goTo(2);
    EXPECT_EQ(shownComment(), QStringLiteral("Commento 2"));
    goTo(3);
    EXPECT_EQ(shownComment(), QString());
    goTo(1);
    EXPECT_EQ(shownComment(), QStringLiteral("Commento 1"));

    // A confirmed change of another field.
    auto *title = main->findChild<DBEdit *>(QStringLiteral("eTitolo"));
    arc->TLibri.Edit();
    title->setFocus();
    QTest::keyClick(title, Qt::Key_End);
    QTest::keyClicks(title, QStringLiteral(" bis"));
    post();
    ASSERT_EQ(arc->TLibri.State(), DataSetState::Browse);
    EXPECT_EQ(scalar(QStringLiteral("SELECT TITOLO FROM LIBRI WHERE ID = 1")).toString(), QStringLiteral("Gamma bis"));
    EXPECT_EQ(shownComment(), QStringLiteral("Commento 1"));
    goTo(2);
    goTo(1);
    EXPECT_EQ(shownComment(), QStringLiteral("Commento 1"));

    // A comment typed and confirmed.
    goTo(3);
    arc->TLibri.Edit();
    comment()->setFocus();
    QTest::keyClicks(comment(), QStringLiteral("Nuovo"));
    post();
    EXPECT_EQ(shownComment(), QStringLiteral("Nuovo"));
    goTo(1);
    goTo(3);
    EXPECT_EQ(shownComment(), QStringLiteral("Nuovo"));

    // "Esegui backup" closes and opens the catalogue again.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("backup")));
    main->Preferenze->bBackup->click();
    goTo(1);
    EXPECT_EQ(shownComment(), QStringLiteral("Commento 1"));
    goTo(2);
    EXPECT_EQ(shownComment(), QStringLiteral("Commento 2"));
    goTo(3);
    EXPECT_EQ(shownComment(), QStringLiteral("Nuovo"));
}

TEST_F(BrowseEditingTest, EditingTheCommentKeepsTheCaretAndTheSelection)
{
    prefs().AutoEdit = true;
    showMain();
    main->Preferenze->cbCFGAutoEdit->setChecked(true);
    main->Preferenze->bCFGConferma->click();
    showPageOf(&main->Browse->editor->Comment());
    goTo(1);
    DBRichEdit *re = comment();
    ASSERT_EQ(shownComment(), QStringLiteral("Commento 1"));

    // The first key typed lands where the caret is, with AutoEdit starting the edit.
    re->setFocus();
    ASSERT_TRUE(re->isVisible());
    QTextCursor at(re->document());
    at.setPosition(0);
    re->setTextCursor(at);
    QTest::keyClicks(re, QStringLiteral("Il "));
    EXPECT_EQ(arc->TLibri.State(), DataSetState::Edit);
    EXPECT_EQ(shownComment(), QStringLiteral("Il Commento 1"));
    EXPECT_EQ(re->textCursor().position(), 3);
    main->Browse->editor->EditNavigator()->button(NavButton::Cancel)->click();
    EXPECT_EQ(shownComment(), QStringLiteral("Commento 1"));

    // A selection made before editing gets bold from the first click.
    QTextCursor word(re->document());
    word.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    re->setTextCursor(word);
    QTest::mouseClick(main->Browse->editor->findChild<QToolButton *>(QStringLiteral("BoldButton")), Qt::LeftButton);
    EXPECT_EQ(arc->TLibri.State(), DataSetState::Edit);
    EXPECT_EQ(re->textCursor().selectedText(), QStringLiteral("Commento"));
    EXPECT_GE(re->textCursor().charFormat().fontWeight(), QFont::Bold);
    post();
    EXPECT_TRUE(scalar(QStringLiteral("SELECT TESTO FROM LIBRI WHERE ID = 1")).toByteArray().contains("\\b"));
}

TEST_F(BrowseEditingTest, ClickingATitleSortsTheList)
{
    showMain();
    clickBrowseTitle(QStringLiteral("TITOLO"));
    EXPECT_EQ(browseIds(), (QList<int>{2, 3, 1}));
    clickBrowseTitle(QStringLiteral("TITOLO"));
    EXPECT_EQ(browseIds(), (QList<int>{1, 3, 2}));
}

TEST_F(BrowseEditingTest, TheCounterFollowsTheRows)
{
    showMain();
    EXPECT_EQ(counter(), QStringLiteral("3"));

    // A new item, saved.
    main->Browse->editor->EditNavigator()->button(NavButton::Insert)->click();
    auto *title = main->findChild<DBEdit *>(QStringLiteral("eTitolo"));
    title->setFocus();
    QTest::keyClicks(title, QStringLiteral("Delta"));
    post();
    ASSERT_EQ(browseIds().size(), 4);
    EXPECT_EQ(counter(), QStringLiteral("4"));

    // A column filter, then none.
    main->Browse->SetColumnFilter(QStringLiteral("TITOLO"), QStringLiteral("Alfa"));
    EXPECT_EQ(counter(), QStringLiteral("1"));
    main->Browse->ClearColumnFilters();
    EXPECT_EQ(counter(), QStringLiteral("4"));

    // Rows added elsewhere show after a refresh.
    exec(QStringLiteral("INSERT INTO LIBRI (ID, TITOLO, TIPO, STATO, MODIFICATO) VALUES (50, 'Epsilon', 0, 0, 0)"));
    arc->Varnok.Refresh();
    EXPECT_EQ(counter(), QStringLiteral("5"));
}

TEST_F(BrowseEditingTest, AnEmptyListLeavesTheEditorEmptyAndDisabled)
{
    showMain();
    goTo(2);
    auto *title = main->findChild<DBEdit *>(QStringLiteral("eTitolo"));
    EXPECT_EQ(title->text(), QStringLiteral("Alfa"));

    main->Browse->SetColumnFilter(QStringLiteral("TITOLO"), QStringLiteral("Nessuno"));
    ASSERT_TRUE(browseIds().isEmpty());
    EXPECT_EQ(counter(), QStringLiteral("0"));
    EXPECT_EQ(title->text(), QString());
    EXPECT_EQ(shownComment(), QString());
    EXPECT_FALSE(title->isEnabled());
    EXPECT_FALSE(comment()->isEnabled());
    // A new item can still be started, and shows.
    QToolButton *insert = main->Browse->editor->EditNavigator()->button(NavButton::Insert);
    ASSERT_TRUE(insert->isEnabled());
    insert->click();
    EXPECT_TRUE(title->isEnabled());
    main->Browse->editor->EditNavigator()->button(NavButton::Cancel)->click();
    EXPECT_FALSE(title->isEnabled());

    main->Browse->ClearColumnFilters();
    EXPECT_TRUE(title->isEnabled());
    EXPECT_EQ(title->text(), arc->TLibri.FieldByName(QStringLiteral("TITOLO")).AsString());
    EXPECT_FALSE(title->text().isEmpty());
}

TEST_F(BrowseEditingTest, TabLeavesTheMemoBoxesInsteadOfTypingATab)
{
    showMain();
    goTo(1);
    arc->TLibri.Edit();
    for (const char *name : {"mTitOriginale", "mCondizioni"}) {
        auto *memo = main->findChild<QPlainTextEdit *>(QString::fromLatin1(name));
        ASSERT_NE(memo, nullptr) << name;
        showPageOf(memo);
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("x"));
        QTest::keyClick(memo, Qt::Key_Tab);
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("x")) << name;
        EXPECT_FALSE(memo->hasFocus()) << name;
    }
}
