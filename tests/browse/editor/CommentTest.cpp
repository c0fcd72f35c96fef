// The comment editor: formatting kept through save, reload and RTF.
#include "EditorFixture.h"

#include "browse/editor/CommentEditor.h"
#include "catalogue/fb/FbStatement.h"
#include "widgets/DBRichEdit.h"
#include "widgets/rtf/RtfReader.h"
#include "widgets/rtf/RtfWriter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

namespace {

class CommentTest : public EditorFixture
{
};

// Whether the document has a bold run "Titolo" in a centred paragraph.
bool boldCentredTitle(const QTextDocument &doc)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (!b.text().contains(QStringLiteral("Titolo")))
            continue;
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(QStringLiteral("Titolo")))
                return it.fragment().charFormat().fontWeight() >= QFont::Bold &&
                       (b.blockFormat().alignment() & Qt::AlignHCenter);
    }
    return false;
}

TEST_F(CommentTest, BoldCentredTextSurvivesSaveReloadAndRtf)
{
    addItems(2);
    makeEditor();
    CommentEditor &c = editor->Comment();
    DBRichEdit *re = c.Editor();

    // Not editable: formatting does nothing.
    c.BoldButtonClick();
    EXPECT_EQ(arc->TLibri.State(), DataSetState::Browse);

    arc->TLibri.Edit();
    re->setPlainText(QStringLiteral("Titolo\nresto"));
    QTextCursor cur(re->document());
    cur.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    re->setTextCursor(cur);
    c.BoldButtonClick();
    c.TextAlignClick(2);
    EXPECT_TRUE(boldCentredTitle(*re->document()));
    editor->EditNavigator()->BtnClick(NavButton::Post);

    const QByteArray blob = scalar(QStringLiteral("SELECT TESTO FROM LIBRI WHERE ID = 1")).toByteArray();
    ASSERT_TRUE(RtfReader::isRtf(blob));
    QTextDocument stored;
    RtfReader::read(blob, stored);
    EXPECT_TRUE(boldCentredTitle(stored));
    QTextDocument again;
    RtfReader::read(RtfWriter::toBlob(stored), again);
    EXPECT_TRUE(boldCentredTitle(again));

    // Away and back: the editor shows it from the catalogue.
    arc->Varnok.Locate(QStringLiteral("ID"), 2);
    arc->Varnok.Locate(QStringLiteral("ID"), 1);
    ASSERT_EQ(arc->TLibri.FieldByName(QStringLiteral("ID")).AsInteger(), 1);
    EXPECT_TRUE(boldCentredTitle(*re->document()));

    // The toolbar shows the selection's style.
    QTextCursor sel(re->document());
    sel.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    re->setTextCursor(sel);
    EXPECT_TRUE(editor->findChild<QToolButton *>(QStringLiteral("BoldButton"))->isChecked());
    EXPECT_TRUE(editor->findChild<QToolButton *>(QStringLiteral("CenterAlign"))->isChecked());
}

} // namespace

namespace {

// Older catalogues hold plain Windows-1252 text; a last accented letter is
// the byte a UTF-8 reader would wait on.
TEST_F(CommentTest, PlainTextEndingInAnAccentedLetterShowsAndSavesWhole)
{
    addItems(2);
    fb::Statement put(arc->TransFB, QStringLiteral("UPDATE LIBRI SET TESTO = ? WHERE ID = 1"));
    put.setParamAt(0, QByteArray("Bella citt\xe0"));
    put.execute();
    arc->TransFB.commitRetaining();
    makeEditor();
    arc->Varnok.Locate(QStringLiteral("ID"), 1);
    DBRichEdit *re = editor->Comment().Editor();
    EXPECT_EQ(re->toPlainText(), QString::fromUtf8("Bella città"));

    // Typing in front of it and saving keeps the last letter.
    arc->TLibri.Edit();
    re->setFocus();
    QTextCursor at(re->document());
    at.setPosition(0);
    re->setTextCursor(at);
    QTest::keyClicks(re, QStringLiteral("Una "));
    click(NavButton::Post);
    QTextDocument stored;
    RtfReader::read(scalar(QStringLiteral("SELECT TESTO FROM LIBRI WHERE ID = 1")).toByteArray(), stored);
    EXPECT_EQ(stored.toPlainText(), QString::fromUtf8("Una Bella città"));
}

} // namespace
