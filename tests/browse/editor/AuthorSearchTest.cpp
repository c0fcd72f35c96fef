// Author entry: the delayed search, its filter text and "Seleziona".
#include "EditorFixture.h"

#include "browse/editor/AuthorSearch.h"
#include "browse/logic/ItemCommands.h"
#include "widgets/DBLookupListBox.h"

#include <QFocusEvent>
#include <QToolButton>

namespace {

// The item editor over one item and four authors, IDs 101 to 104 in the listed order, because
// addAuthors counts up from 100.
class AuthorSearchTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        addItems(1);
        addAuthors({QStringLiteral("Mario Rossi"), QStringLiteral("Rosa Bianchi"), QStringLiteral("Dell'Orto Ugo"),
                    QStringLiteral("Verdi")});
        makeEditor();
        // The new AfterOpen handler chains the earlier one so it still runs, and counts each
        // reopening of TAutoriAux as one search.
        const auto previous = arc->TAutoriAux.AfterOpen;
        arc->TAutoriAux.AfterOpen = [this, previous](DataSet &ds) {
            ++searches;
            if (previous)
                previous(ds);
        };
    }
    // Enters the search box, types TEXT and waits for the search.
    void search(AuthorEntry &entry, const QString &text)
    {
        // Focus-in is sent as an event so the search box starts its handling without the window
        // holding real focus.
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(entry.SearchBox(), &in);
        QTest::keyClicks(entry.SearchBox(), text);
        // Waits out the search delay plus a 150 ms margin, so the delayed search has run before
        // the caller checks.
        QTest::qWait(AuthorSearch::DelayMs + 150);
    }
    // Returns the match list's rows in display order.
    QStringList matches(AuthorEntry &entry)
    {
        QStringList out;
        for (int i = 0; i < entry.MatchList()->count(); ++i)
            out << entry.MatchList()->item(i)->text();
        return out;
    }
    // Counts author links of item 1, only those with role TIPO = role when role is 0 or more; the
    // default -1 counts every role.
    int links(int role = -1)
    {
        QString sql = QStringLiteral("SELECT COUNT(*) FROM AUTORILIBRI WHERE LIBRO = 1");
        if (role >= 0)
            sql += QStringLiteral(" AND TIPO = %1").arg(role);
        return count(sql);
    }
    int searches = 0;
};

// The expected filters upper-case the letters shown, "z" and the ASCII letters of "dell'o", and
// leave "è" and digits as typed; a quote becomes two quotes, and the text is wrapped in "%" on
// both sides.
TEST(AuthorFilter, UpperCasesLettersAndDoublesQuotes)
{
    EXPECT_EQ(ItemCommands::AuthorFilter(QStringLiteral("dell'o")), QStringLiteral("Upper(NOME) LIKE '%DELL''O%'"));
    EXPECT_EQ(ItemCommands::AuthorFilter(QStringLiteral("è1z")), QStringLiteral("Upper(NOME) LIKE '%è1Z%'"));
}

TEST_F(AuthorSearchTest, OneSearchAfterTypingFindsNamesInAnyCase)
{
    AuthorEntry &e = editor->NormaleAuthors();
    // "ros" matches "Mario Rossi" and "Rosa Bianchi" whatever their case, and neither of the other
    // two names.
    search(e, QStringLiteral("ros"));
    EXPECT_EQ(searches, 1) << "keystrokes within 350 ms run one search";
    EXPECT_FALSE(e.MatchList()->isHidden());
    EXPECT_EQ(matches(e), (QStringList{QStringLiteral("Mario Rossi"), QStringLiteral("Rosa Bianchi")}));
    // No search or other action is left pending once the results are shown.
    EXPECT_EQ(e.Search().PendingAction(), AuthorSearch::None);

    // Leaving both the box and the list ends the search.
    QFocusEvent out(QEvent::FocusOut);
    // A plain focus-out, with no focus reason, ends the search after the delay: the list hides,
    // the filter is cleared and all four authors are back.
    QApplication::sendEvent(e.SearchBox(), &out);
    QTest::qWait(AuthorSearch::DelayMs + 150);
    EXPECT_TRUE(e.MatchList()->isHidden());
    EXPECT_TRUE(arc->TAutoriAux.Filter().isEmpty());
    EXPECT_EQ(arc->TAutoriAux.RecordCount(), 4);
}

TEST_F(AuthorSearchTest, ApostropheIsSearchedLiterally)
{
    AuthorEntry &e = editor->NormaleAuthors();
    search(e, QStringLiteral("dell'o"));
    EXPECT_EQ(matches(e), QStringList{QStringLiteral("Dell'Orto Ugo")});
    // The apostrophe raises no error dialog.
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(AuthorSearchTest, SelezionaTakesTheOnlyMatchOrTheSelectedOne)
{
    arc->TLibri.Edit();
    AuthorEntry &e = editor->NormaleAuthors();
    search(e, QStringLiteral("ros"));
    // With two matches and no row selected, Seleziona links nothing and leaves the typed text in
    // the box.
    e.SelectClick();
    EXPECT_EQ(links(), 0) << "two matches and none selected";
    EXPECT_EQ(e.SearchBox()->text(), QStringLiteral("ros"));

    // Row 1 is "Rosa Bianchi"; choosing it links her with role 0 and empties the box.
    e.MatchList()->setCurrentRow(1);
    e.SelectClick();
    EXPECT_EQ(links(0), 1);
    EXPECT_EQ(e.SearchBox()->text(), QString());

    search(e, QStringLiteral("verd"));
    // "verd" has the single match "Verdi" (ID 104), which the button takes without a row being
    // selected.
    QTest::mouseClick(e.SelectButton(), Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AUTORILIBRI WHERE LIBRO = 1 AND AUTORE = 104 AND TIPO = 0")),
              1);

    search(e, QStringLiteral("nessuno"));
    // With no match nothing is linked, so the two earlier links remain.
    e.SelectClick();
    EXPECT_EQ(links(), 2);
}

TEST_F(AuthorSearchTest, MusicTabAddsRoleSeven)
{
    arc->TLibri.Edit();
    AuthorEntry &e = editor->MusicaAuthors();
    search(e, QStringLiteral("verdi"));
    e.SelectClick();
    EXPECT_EQ(links(7), 1);
    // The music tab's search box is a separate widget, named "eMusicaAutori".
    EXPECT_EQ(e.SearchBox()->objectName(), QStringLiteral("eMusicaAutori"));
}

TEST_F(AuthorSearchTest, OutsideEditingSelezionaOnlyClearsTheBox)
{
    // AutoEdit is off and the item is not being edited, so Seleziona cannot link and only empties
    // the box.
    ASSERT_FALSE(prefs().AutoEdit);
    AuthorEntry &e = editor->NormaleAuthors();
    search(e, QStringLiteral("verdi"));
    e.SelectClick();
    EXPECT_EQ(links(), 0);
    EXPECT_EQ(e.SearchBox()->text(), QString());
    EXPECT_EQ(arc->TAutoriLibri.State(), DataSetState::Browse);
}

TEST_F(AuthorSearchTest, NewAuthorAfterYes)
{
    arc->TLibri.Edit();
    AuthorEntry &e = editor->NormaleAuthors();
    search(e, QStringLiteral("  Nuovo Nome "));
    // The Yes answer is queued before the click so the question is answered when it appears. The
    // name in the question and in AUTORI is trimmed.
    dialogs.queueButton(UserDialogs::Yes);
    e.NewAutoreClick();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Attenzione: "));
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Vuoi aggiungere all'archivio \"Nuovo Nome\"?"));
    const int id = scalar(QStringLiteral("SELECT ID FROM AUTORI WHERE NOME = 'Nuovo Nome'")).toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AUTORILIBRI WHERE LIBRO = 1 AND AUTORE = %1").arg(id)), 1);
}

} // namespace

TEST_F(AuthorSearchTest, AfterSelezionaTheListGoesAndAQuestionBoxKeepsWhatWasTyped)
{
    arc->TLibri.Edit();
    AuthorEntry &e = editor->NormaleAuthors();
    search(e, QStringLiteral("verd"));
    ASSERT_FALSE(e.MatchList()->isHidden());
    // After Seleziona the box is empty, and the match list is hidden once the delay has passed.
    QTest::mouseClick(e.SelectButton(), Qt::LeftButton);
    EXPECT_EQ(e.SearchBox()->text(), QString());
    QTest::qWait(AuthorSearch::DelayMs + 150);
    EXPECT_TRUE(e.MatchList()->isHidden()) << "the old matches cover the author grid";

    // Another window takes the focus and gives it back: the text stays.
    search(e, QStringLiteral("Nuovo Autore"));
    // A focus-out caused by another window taking activation keeps the typed text, and on focus-in
    // the list shows again, unlike the plain focus-out above.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(e.SearchBox(), &away);
    QTest::qWait(AuthorSearch::DelayMs + 150);
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(e.SearchBox(), &back);
    EXPECT_EQ(e.SearchBox()->text(), QStringLiteral("Nuovo Autore"));
    EXPECT_FALSE(e.MatchList()->isHidden());
}
