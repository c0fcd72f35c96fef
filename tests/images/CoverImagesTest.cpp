// The image rows of the item being edited: kinds on adding, one front cover
// at most, deleting, and the item's change mark.
#include "ImageFixture.h"

using CoverImagesTest = ImageFixture;

TEST_F(CoverImagesTest, FirstImageIsTheFrontCoverLaterOnesOtherCovers)
{
    // Each added image gets a row id above 0, and the ids grow with every add; the kind depends
    // only on order, not on where the file lies.
    CoverImages images(*arc);
    const int first = images.AddImage(picture(QStringLiteral("0001.jpg")));
    const int second = images.AddImage(picture(QStringLiteral("sub/0002.png")));
    const int third = images.AddImage(dir.file(QStringLiteral("fuori.jpg"))); // outside the folder, need not exist
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);
    ASSERT_GT(third, second);
    // kinds() reads the rows through a new CoverImages, so this checks what was stored rather than
    // anything held by this object.
    EXPECT_EQ(kinds(), (QList<int>{0, 1, 1}));
    const QList<CoverImages::Row> rows = images.Rows();
    // A file under the covers folder is stored relative to it, while one outside it keeps its
    // whole path.
    EXPECT_EQ(rows.at(0).path, QStringLiteral("0001.jpg"));
    EXPECT_EQ(rows.at(1).path, QStringLiteral("sub/0002.png"));
    EXPECT_EQ(rows.at(2).path, dir.file(QStringLiteral("fuori.jpg")));
    // Every image row added for item 1 carries MODIFICATO = 1, so the count matches the three
    // adds.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IMMAGINI WHERE LIBRO = 1 AND MODIFICATO = 1")).toInt(), 3);

    // The other item starts again with a front cover.
    arc->Varnok.Next();
    EXPECT_EQ(images.AddImage(picture(QStringLiteral("0003.jpg"))) > 0, true);
    // Rows lists only the current item's images, so the single new row, of kind 0, is all that
    // shows.
    EXPECT_EQ(kinds(), (QList<int>{0}));
}

TEST_F(CoverImagesTest, NewFrontCoverDemotesTheFormerOneAndMarksTheItem)
{
    CoverImages images(*arc);
    images.AddImage(picture(QStringLiteral("a.jpg")));
    const int b = images.AddImage(picture(QStringLiteral("b.jpg")));
    images.AddImage(picture(QStringLiteral("c.jpg")));
    // Adding images marks the image rows but leaves the item's own MODIFICATO at 0.
    ASSERT_EQ(itemModified(1), 0);

    ASSERT_TRUE(images.SetKind(b, CoverImages::FrontCover));
    // b becomes kind 0 and the former front cover a drops to kind 1, so at most one front cover
    // remains; c keeps kind 1.
    EXPECT_EQ(kinds(), (QList<int>{1, 0, 1}));
    // The mark is set on the item record being edited and reaches the table only after Post.
    EXPECT_EQ(arc->TLibri.FieldByName(QStringLiteral("MODIFICATO")).AsInteger(), 1);
    arc->TLibri.Post();
    EXPECT_EQ(itemModified(1), 1);
    // The stored kinds, read in id order, are the same 1,0,1 that Rows reports.
    EXPECT_EQ(scalar(QStringLiteral("SELECT LIST(TIPO) FROM (SELECT TIPO FROM IMMAGINI ORDER BY ID)")).toString(),
              QStringLiteral("1,0,1"));

    ASSERT_TRUE(images.SetKind(b, CoverImages::Inside));
    EXPECT_EQ(kinds(), (QList<int>{1, 2, 1})); // no front cover left: nothing promoted
    // An id with no row makes SetKind return false.
    EXPECT_FALSE(images.SetKind(9999, CoverImages::FrontCover));
}

TEST_F(CoverImagesTest, DeletingTheFrontCoverMarksTheItemOthersDoNot)
{
    CoverImages images(*arc);
    const int a = images.AddImage(picture(QStringLiteral("a.jpg")));
    const int b = images.AddImage(picture(QStringLiteral("b.jpg")));
    // b is not the front cover, so deleting it leaves the item record out of edit state and its
    // stored mark at 0.
    ASSERT_TRUE(images.Delete(b));
    EXPECT_NE(arc->TLibri.State(), DataSetState::Edit);
    EXPECT_EQ(itemModified(1), 0);
    ASSERT_TRUE(images.Delete(a));
    // a was the front cover, so deleting it sets the mark on the item record.
    EXPECT_EQ(arc->TLibri.FieldByName(QStringLiteral("MODIFICATO")).AsInteger(), 1);
    EXPECT_TRUE(images.Rows().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(covers + QStringLiteral("a.jpg"))); // the file stays
    // The row is already gone, so a second delete of the same id returns false.
    EXPECT_FALSE(images.Delete(a));
}
