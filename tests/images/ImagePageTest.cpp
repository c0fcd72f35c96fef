// The item's image page: thumbnails with kind captions, the cover view, the
// image menu and the add buttons, through the real controls.
#include "images/ImagePage.h"
#include "ImageFixture.h"
#include "images/ImageView.h"

#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

class ImagePageTest : public ImageFixture
{
protected:
    void SetUp() override
    {
        ImageFixture::SetUp();
        page = std::make_unique<ImagePage>(*arc);
        // The page is shown so that the children's geometry and visibility are real when the tests
        // read them.
        page->resize(600, 330);
        page->show();
    }
    void TearDown() override
    {
        // The page is destroyed before the fixture's own teardown runs.
        page.reset();
        ImageFixture::TearDown();
    }
    // The image menu as slot I's right click shows it, then entry TEXT.
    void menuOnSlot(int i, const QString &text)
    {
        // The right press on the slot's viewport brings up that slot's menu, which is then hidden
        // so that its action can be triggered directly without any clicks inside the menu.
        QTest::mousePress(page->SlotView(i)->viewport(), Qt::RightButton);
        QMenu *menu = page->SlotView(i)->Menu();
        menu->hide();
        for (QAction *a : menu->actions())
            if (a->text() == text) {
                a->trigger();
                return;
            }
        // When no entry matches, the failure is recorded and the test carries on.
        ADD_FAILURE() << "no entry " << qPrintable(text);
    }
    QStringList captions() const
    {
        QStringList c;
        for (int i = 0; i < page->SlotCount(); ++i)
            c << (page->SlotCaption(i)->isVisible() ? page->SlotCaption(i)->text() : QStringLiteral("(hidden)"));
        return c;
    }

    std::unique_ptr<ImagePage> page;
};

TEST_F(ImagePageTest, FiveImagesLayTheStripOut)
{
    CoverImages images(*arc);
    for (int i = 1; i <= 5; ++i)
        images.AddImage(picture(QStringLiteral("%1.jpg").arg(i), 60 * i, 80));
    page->Rebuild();
    page->WaitForPictures();
    ASSERT_EQ(page->SlotCount(), 5);
    // Each slot takes 194 pixels, a 190-wide view plus 4, with 4 more before the first and 24
    // after the last: 5*194+4+24 = 998.
    EXPECT_EQ(page->Strip()->width(), 5 * 194 + 4 + 24);
    // Slot 4 starts at 4*194+4 = 780, and its view sits at y 23, below an 18-high caption at y 0.
    EXPECT_EQ(page->SlotView(4)->geometry(), QRect(4 * 194 + 4, 23, 190, 260));
    EXPECT_EQ(page->SlotCaption(4)->geometry(), QRect(4 * 194 + 4, 0, 190, 18));
    EXPECT_EQ(captions(), (QStringList{"Prima di Copertina", "Altre copertine", "Altre copertine", "Altre copertine",
                                       "Altre copertine"}));
    // The third picture is 180 by 80, which already fits 190 by 260.
    EXPECT_EQ(page->SlotView(2)->PictureSize(), QSize(180, 80));
    EXPECT_EQ(page->SlotView(2)->toolTip(), QStringLiteral("3.jpg"));
    // A view's Tag holds the row id of its slot.
    EXPECT_EQ(page->SlotView(2)->Tag(), page->SlotId(2));

    // At the end of the scroll range the fifth thumbnail is fully in view.
    QScrollBar *bar = page->Scroller()->horizontalScrollBar();
    bar->setValue(bar->maximum());
    const QRect fifth = page->SlotView(4)->geometry().translated(-bar->value(), 0);
    EXPECT_TRUE(page->Scroller()->viewport()->rect().contains(fifth));

    // Fewer images: the extra slots go.
    arc->Varnok.Next();
    // The second item has just this one image, so Rebuild drops to one slot and the strip to
    // 194+4+24 = 222.
    images.AddImage(picture(QStringLiteral("x.jpg")));
    page->Rebuild();
    page->WaitForPictures();
    EXPECT_EQ(page->SlotCount(), 1);
    EXPECT_EQ(page->Strip()->width(), 194 + 4 + 24);
}

TEST_F(ImagePageTest, CoverFollowsTheFrontCoverAndMissingFilesShowBordered)
{
    CoverImages images(*arc);
    const QString a = picture(QStringLiteral("a.jpg"), 40, 30);
    images.AddImage(a);
    // manca.jpg is never written, so that slot stays empty and gets a frame, while a slot with a
    // loaded picture has none.
    images.AddImage(covers + QStringLiteral("manca.jpg"));
    page->Rebuild();
    page->WaitForPictures();
    EXPECT_EQ(page->Cover()->FileName(), a);
    EXPECT_EQ(page->Cover()->toolTip(), QStringLiteral("a.jpg"));
    EXPECT_TRUE(page->SlotView(1)->IsEmpty());
    EXPECT_NE(page->SlotView(1)->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(page->SlotView(0)->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(captions().at(1), QStringLiteral("Altre copertine"));

    // Making the second one the front cover demotes the first; the cover view follows.
    const QString b = picture(QStringLiteral("b.png"), 50, 20);
    images.AddImage(b);
    page->Rebuild();
    page->WaitForPictures();
    // The menu entry with the front-cover caption makes slot 2's image the front cover.
    menuOnSlot(2, QStringLiteral("Prima di Copertina"));
    page->WaitForPictures();
    EXPECT_EQ(captions(), (QStringList{"Altre copertine", "Altre copertine", "Prima di Copertina"}));
    EXPECT_EQ(page->Cover()->FileName(), b);
    EXPECT_EQ(arc->TLibri.FieldByName(QStringLiteral("MODIFICATO")).AsInteger(), 1);
}

TEST_F(ImagePageTest, DeletingTheFrontCoverClearsTheCoverAndMarksTheItem)
{
    CoverImages images(*arc);
    images.AddImage(picture(QStringLiteral("a.jpg")));
    images.AddImage(picture(QStringLiteral("b.jpg")));
    page->Rebuild();
    page->WaitForPictures();
    ASSERT_FALSE(page->Cover()->IsEmpty());

    // With No queued as the answer to the question, nothing is deleted and both slots stay.
    dialogs.queueButton(UserDialogs::No);
    menuOnSlot(0, QStringLiteral("Cancella"));
    EXPECT_EQ(page->SlotCount(), 2);
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Attenzione:|Vuoi davvero cancellare l'immagine"));

    dialogs.queueButton(UserDialogs::Yes);
    menuOnSlot(0, QStringLiteral("Cancella"));
    // With Yes the front cover goes, the cover view empties and the image left keeps kind 1, since
    // nothing is promoted.
    EXPECT_EQ(page->SlotCount(), 1);
    EXPECT_TRUE(page->Cover()->IsEmpty());
    EXPECT_EQ(arc->TLibri.FieldByName(QStringLiteral("MODIFICATO")).AsInteger(), 1);
    EXPECT_EQ(captions(), QStringList{"Altre copertine"});
}

TEST_F(ImagePageTest, AttachingAFileStoresItsPathWithoutCopying)
{
    const QString inside = picture(QStringLiteral("dentro.jpg"));
    // queueFile answers the next open-file dialog with this path.
    dialogs.queueFile(inside);
    QTest::mouseClick(page->OpenButton(), Qt::LeftButton);
    page->WaitForPictures();
    ASSERT_EQ(page->SlotCount(), 1);
    // A file inside the covers folder is stored relative to it.
    EXPECT_EQ(CoverImages(*arc).Rows().at(0).path, QStringLiteral("dentro.jpg"));
    EXPECT_EQ(page->Cover()->FileName(), inside);

    const QString outside = dir.file(QStringLiteral("altrove.png"));
    QImage(10, 10, QImage::Format_RGB32).save(outside);
    dialogs.queueFile(outside);
    QTest::mouseClick(page->OpenButton(), Qt::LeftButton);
    EXPECT_EQ(CoverImages(*arc).Rows().at(1).path, outside);
    EXPECT_EQ(captions(), (QStringList{"Prima di Copertina", "Altre copertine"}));
    // The outside file is stored by its whole path, and the covers folder still holds only
    // dentro.jpg, so nothing was copied in.
    EXPECT_EQ(QDir(covers).entryList(QDir::Files), QStringList{"dentro.jpg"});

    // Cancelled: nothing added.
    QTest::mouseClick(page->OpenButton(), Qt::LeftButton);
    EXPECT_EQ(page->SlotCount(), 2);
}

TEST_F(ImagePageTest, TheDataModuleTimerRebuildsTheStripForTheNextItem)
{
    CoverImages(*arc).AddImage(picture(QStringLiteral("a.jpg")));
    page->Rebuild();
    page->WaitForPictures();
    ASSERT_EQ(page->SlotCount(), 1);
    arc->Varnok.Next(); // the data module's 100 ms timer then refreshes the page
    // qWaitFor keeps processing events for up to 2 seconds until the strip is empty.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->SlotCount() == 0; }, 2000));
    EXPECT_TRUE(page->Cover()->IsEmpty());
}

TEST_F(ImagePageTest, AFileReplacedOnDiskIsReadAgain)
{
    CoverImages(*arc).AddImage(picture(QStringLiteral("a.jpg"), 40, 30, Qt::red));
    page->Rebuild();
    page->WaitForPictures();
    ASSERT_EQ(page->SlotView(0)->PictureSize(), QSize(40, 30));
    // Another window writes the same name with another picture.
    const QString file = picture(QStringLiteral("a.jpg"), 60, 20, Qt::blue);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Moving the modification time 5 seconds ahead makes it differ from the time of the first
    // file, even where file times are coarse.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    f.close();
    page->Rebuild();
    page->WaitForPictures();
    EXPECT_EQ(page->SlotView(0)->PictureSize(), QSize(60, 20));
    EXPECT_EQ(page->Cover()->PictureSize(), QSize(60, 20));
}

TEST_F(ImagePageTest, AttachingRefusesUnreadableFilesAndAsksAboutOtherItemsFiles)
{
    // A text file named like a picture: said, and the dialog comes back.
    const QString text = covers + QStringLiteral("nota.jpg");
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("non è una foto\n");
    t.close();
    dialogs.queueFile(text);
    QTest::mouseClick(page->OpenButton(), Qt::LeftButton);
    // The unreadable file adds no slot and gives one error message that names it.
    EXPECT_EQ(page->SlotCount(), 0);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().first().startsWith(QStringLiteral("Errore:|Il file ")));
    EXPECT_TRUE(dialogs.messages().first().contains(QStringLiteral("nota.jpg")));
    EXPECT_EQ(dialogs.shown().last().kind, ScriptedDialogs::Kind::OpenFile);

    // Item 1's cover, attached to item 2: asked, refused by default.
    const QString a = picture(QStringLiteral("a.jpg"));
    CoverImages(*arc).AddImage(a);
    arc->Varnok.Next();
    // The current item becomes item 2, with its image rows refreshed.
    arc->TImmagini.Refresh();
    // The recorded dialogs are cleared, so index 0 is the open-file dialog and index 1 is the
    // question that follows it.
    dialogs.clear();
    dialogs.queueFile(a);
    QTest::mouseClick(page->OpenButton(), Qt::LeftButton);
    EXPECT_EQ(page->SlotCount(), 0);
    ASSERT_FALSE(dialogs.shown().isEmpty());
    EXPECT_EQ(dialogs.shown().at(1).defaultButton, UserDialogs::No);
    // The question names item 1 and its title, the item that already uses this file.
    EXPECT_TRUE(dialogs.shown().at(1).text.contains(QStringLiteral("libro 1 \"T1\"")));

    dialogs.queueFile(a);
    // Answering Yes attaches the file to item 2 anyway.
    dialogs.queueButton(UserDialogs::Yes);
    QTest::mouseClick(page->OpenButton(), Qt::LeftButton);
    EXPECT_EQ(page->SlotCount(), 1);
}

TEST_F(ImagePageTest, DeletingAsksWithNoAsTheDefault)
{
    CoverImages(*arc).AddImage(picture(QStringLiteral("a.jpg")));
    page->Rebuild();
    page->WaitForPictures();
    menuOnSlot(0, QStringLiteral("Cancella"));
    // The delete question defaults to No, and with no answer queued the image stays.
    EXPECT_EQ(dialogs.shown().last().defaultButton, UserDialogs::No);
    EXPECT_EQ(page->SlotCount(), 1);
}

TEST_F(ImagePageTest, PicturesAreReadOffTheWindowThreadAndOnlyTheLastItemsShown)
{
    CoverImages images(*arc);
    // The two items' pictures are large and differ in orientation, so the shown size tells which
    // item's picture arrived.
    images.AddImage(picture(QStringLiteral("uno.jpg"), 1600, 1200, Qt::red));
    arc->Varnok.Next();
    arc->TImmagini.Refresh();
    images.AddImage(picture(QStringLiteral("due.jpg"), 1200, 1600, Qt::blue));
    arc->Varnok.First();
    arc->TImmagini.Refresh();

    // Rebuild lays out the slots and captions at once, while the picture is still pending and its
    // view empty.
    page->Rebuild();
    // The strip is laid out at once; the picture follows.
    ASSERT_EQ(page->SlotCount(), 1);
    EXPECT_EQ(page->SlotCaption(0)->text(), QStringLiteral("Prima di Copertina"));
    EXPECT_TRUE(page->PicturesPending());
    EXPECT_TRUE(page->SlotView(0)->IsEmpty());

    // Stepping on before it is read: the first item's picture never shows.
    arc->Varnok.Next();
    arc->TImmagini.Refresh();
    // Rebuilding for item 2 before item 1's picture is read means that, once nothing is pending,
    // only item 2's 1200 by 1600 picture shows, both in the slot and in the cover view.
    page->Rebuild();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->PicturesPending(); }, 5000));
    EXPECT_EQ(page->SlotView(0)->PictureSize(), QSize(1200, 1600));
    EXPECT_EQ(page->Cover()->PictureSize(), QSize(1200, 1600));
    EXPECT_EQ(page->Cover()->FileName(), covers + QStringLiteral("due.jpg"));
}
