// The image view's layout by zoom mode, wheel zoom, panning, double-click
// and its popup menu, through the real control.
#include "images/ImageView.h"
#include "images/ImageBigWindow.h"
#include "images/ZoomLayout.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

QImage picture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    return img;
}

// A view of 190 x 260 pixels without border, shown offscreen.
struct View
{
    // Size and mode are set before the picture, so the first layout of the picture already uses
    // them and each test can read the geometry straight after construction.
    explicit View(QSize picSize, EZoomMode mode = zmAuto, QSize size = {190, 260})
    {
        v.resize(size);
        v.show();
        v.SetZoomMode(mode);
        v.SetPicture(picture(picSize.width(), picSize.height()));
    }
    // Geometry of the image widget inside the viewport, so its top-left goes negative once the
    // view is scrolled or panned, as the panning test checks with (-40, -50).
    QRect shown() const { return v.LocalImage()->geometry(); }
    TXImage v;
};

// Sends one vertical wheel event at the widget's centre through sendEvent, so the zoom has
// happened when the call returns; a delta of 120 is one notch, so -240 is two notches down at
// once.
void wheel(QWidget *w, int delta)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
}

// Flattens a menu into its action texts, with "-" for each separator, so a whole menu can be
// compared in one EXPECT_EQ.
QStringList texts(const QMenu *menu)
{
    QStringList t;
    for (const QAction *a : menu->actions())
        t << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return t;
}

} // namespace

// Checks the layout without a widget, for a 190 x 260 area. For example, 760 x 520 in zmAuto
// scales by min(190/760, 260/520) = 0.25 to 190 x 130 and is centred at y = (260 - 130) / 2 = 65,
// giving 25 %. For zmVar at 50 %, 101 becomes 51 and the position (190 - 51) / 2 = 69.5 becomes
// 69.
TEST(ZoomLayout, ModesTable)
{
    // Passed as both scroll-bar extents. In zmWidth a tall picture loses bar + 1 = 17 pixels, so
    // 190 x 1000 becomes 173 wide and int(1000 / (190 / 173.0)) = 910 high, and is placed at x =
    // (190 - 173) / 2 = 8.
    const int bar = 16;
    const struct
    {
        QSize pic;
        EZoomMode mode;
        // The requested percent, read by the zmVar rows; the other modes choose their own zoom.
        double zoom;
        QSize shown;
        QPoint pos;
        // The percent the layout reports afterwards, for example 25 for 760 shown as 190.
        double zoomAfter;
    } cases[] = {
        {{760, 520}, zmAuto, 1, {190, 130}, {0, 65}, 25},
        {{760, 520}, zmStretch, 1, {190, 130}, {0, 65}, 25},
        {{95, 130}, zmAuto, 1, {190, 260}, {0, 0}, 200}, // a small picture is enlarged to fit
        {{100, 100}, zm100, 1, {100, 100}, {45, 80}, 100},
        {{100, 100}, zm200, 1, {200, 200}, {0, 30}, 200},
        {{100, 100}, zmVar, 50, {50, 50}, {70, 105}, 50},
        {{101, 101}, zmVar, 50, {51, 51}, {69, 104}, 50}, // rounded half up
        {{380, 260}, zmWidth, 1, {190, 130}, {0, 65}, 50},
        {{190, 1000}, zmWidth, 1, {190 - bar - 1, int(1000 / (190.0 / (190 - bar - 1)))}, {8, 0}, 91},
        {{1000, 260}, zmHeight, 1, {int(1000 / (260.0 / (260 - bar - 1))), 260 - bar - 1}, {0, 8}, 93},
    };
    for (const auto &c : cases) {
        const ZoomLayout l = ZoomLayout::compute(c.pic, {190, 260}, c.mode, c.zoom, bar, bar);
        EXPECT_EQ(l.size, c.shown) << "mode " << c.mode << " pic " << c.pic.width() << "x" << c.pic.height();
        EXPECT_EQ(l.pos, c.pos) << "mode " << c.mode;
        EXPECT_DOUBLE_EQ(l.zoom, c.zoomAfter) << "mode " << c.mode;
    }
    // A vertical bar is wanted only when the scaled height overflows the area: 910 > 260 here,
    // while 380 x 260 in width mode scales to 190 x 130 and fits.
    EXPECT_TRUE(ZoomLayout::compute({190, 1000}, {190, 260}, zmWidth, 1, bar, bar).vBar);
    EXPECT_FALSE(ZoomLayout::compute({380, 260}, {190, 260}, zmWidth, 1, bar, bar).vBar);
    // A picture that fits at 100 % is drawn unscaled in zmAuto, always scaled in zmStretch.
    EXPECT_FALSE(ZoomLayout::compute({190, 260}, {190, 260}, zmAuto, 1, bar, bar).scaled);
    EXPECT_TRUE(ZoomLayout::compute({190, 260}, {190, 260}, zmStretch, 1, bar, bar).scaled);
}

// The view is built through the real control. At 380 x 260 both ratios are 0.5, so the picture
// fills the view exactly at 50 %.
TEST(ImageView, AutoFitsAndCentresAWidePicture)
{
    View view({760, 520});
    EXPECT_EQ(view.shown(), QRect(0, 65, 190, 130));
    EXPECT_DOUBLE_EQ(view.v.ZoomValue(), 25);
    // The scaled picture fits, so no bar is shown.
    EXPECT_FALSE(view.v.verticalScrollBar()->isVisible());
    // A resize lays it out again.
    view.v.resize(380, 260);
    EXPECT_EQ(view.shown(), QRect(0, 0, 380, 260));
    EXPECT_DOUBLE_EQ(view.v.ZoomValue(), 50);
}

TEST(ImageView, WidthModeMakesRoomForTheVerticalBar)
{
    View view({190, 1000}, zmWidth);
    // The bar extent comes from the running style rather than a constant, so the width expectation
    // holds under any style.
    const int bar = view.v.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view.v);
    ASSERT_TRUE(view.v.verticalScrollBar()->isVisible());
    EXPECT_FALSE(view.v.horizontalScrollBar()->isVisible());
    EXPECT_EQ(view.shown().width(), 190 - bar - 1);
    EXPECT_LE(view.shown().right(), view.v.viewport()->width() - 1); // nothing hidden under the bar
    // The scroll range is exactly the part of the picture's height that overflows the viewport.
    EXPECT_EQ(view.v.verticalScrollBar()->maximum(), view.shown().height() - view.v.viewport()->height());
}

// Wheel notches leave the fixed mode for zmVar. Two notches up end near 200 but not exactly on it.
// The shown size still rounds to 200 x 200, and two notches down come back to 100 within 1e-9.
TEST(ImageView, WheelZoomStepsAndLimits)
{
    View view({100, 100}, zm100);
    view.v.SetZoomWheel(true);
    ASSERT_DOUBLE_EQ(view.v.ZoomValue(), 100);
    wheel(view.v.viewport(), 120);
    wheel(view.v.viewport(), 120);
    EXPECT_EQ(view.v.ZoomMode(), zmVar);
    EXPECT_NEAR(view.v.ZoomValue(), 199.996164, 1e-9);
    EXPECT_EQ(view.shown().size(), QSize(200, 200));
    wheel(view.v.viewport(), -240); // two notches at once
    EXPECT_NEAR(view.v.ZoomValue(), 100, 1e-9);

    // ZoomValue outside 1..1600 is refused; a step that would cross a limit does nothing.
    view.v.SetZoomValue(1600);
    // 1600 is accepted as the upper limit. A further step up is ignored, and 0.5 is below 1, so it
    // is refused and the value stays 1600.
    EXPECT_DOUBLE_EQ(view.v.ZoomValue(), 1600);
    view.v.ZoomStep(true);
    EXPECT_DOUBLE_EQ(view.v.ZoomValue(), 1600);
    view.v.SetZoomValue(0.5);
    EXPECT_DOUBLE_EQ(view.v.ZoomValue(), 1600);
}

// A 400-pixel picture at 100 % is wider than the 190-pixel view, so it scrolls. The wheel acts at
// the viewport centre, and the horizontal position as a fraction of the scroll range must stay
// within 1 % after zooming.
TEST(ImageView, WheelZoomKeepsThePartInView)
{
    View view({400, 400}, zm100);
    view.v.SetZoomWheel(true);
    QScrollBar *h = view.v.horizontalScrollBar();
    h->setValue(h->maximum() / 2);
    const double before = double(h->value()) / h->maximum();
    wheel(view.v.viewport(), 120);
    EXPECT_NEAR(double(h->value()) / h->maximum(), before, 0.01);
}

// The picture is 400 x 600 at 100 %, so it is larger than the view both ways. Dragging from (100,
// 100) to (60, 50) moves it by (-40, -50). Dragging far past either end clamps it so an edge of
// the picture meets the matching edge of the viewport.
TEST(ImageView, PanningStaysInsideThePicture)
{
    View view({400, 600}, zm100);
    view.v.SetMousePan(true);
    QWidget *vp = view.v.viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(vp, QPoint(60, 50));
    EXPECT_EQ(view.shown().topLeft(), QPoint(-40, -50));
    QTest::mouseMove(vp, QPoint(-900, -900)); // far past the end: the edges stop at the view's
    EXPECT_EQ(view.shown().right(), vp->width() - 1);
    EXPECT_EQ(view.shown().bottom(), vp->height() - 1);
    QTest::mouseMove(vp, QPoint(900, 900));
    EXPECT_EQ(view.shown().topLeft(), QPoint(0, 0));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(900, 900));
}

// doubleClicked is emitted whether or not MouseZoom is set. The switch between zmAuto and zm100
// happens only with MouseZoom on, and at zm100 the picture is shown unscaled at 760 x 520.
TEST(ImageView, DoubleClickTogglesAutoAnd100)
{
    View view({760, 520});
    int clicks = 0;
    QObject::connect(&view.v, &TXImage::doubleClicked, [&] { ++clicks; });
    QTest::mouseDClick(view.v.viewport(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(view.v.ZoomMode(), zmAuto); // MouseZoom off
    view.v.SetMouseZoom(true);
    QTest::mouseDClick(view.v.viewport(), Qt::LeftButton);
    EXPECT_EQ(view.v.ZoomMode(), zm100);
    EXPECT_EQ(view.shown().size(), QSize(760, 520));
    QTest::mouseDClick(view.v.viewport(), Qt::LeftButton);
    EXPECT_EQ(view.v.ZoomMode(), zmAuto);
}

// A right press opens the popup, which is hidden before its actions are triggered. The first entry
// is the picture size and is also the tooltip. The zoom submenu is the last action; its entry 2,
// "&Auto", is checked because the mode is zmAuto, and triggering entry 1, "&200%", switches to
// zm200.
TEST(ImageView, PopupMenuAloneAndMergedWithTheOwnersMenu)
{
    View view({760, 520});
    int changed = 0;
    QObject::connect(&view.v, &TXImage::changedImage, [&] { ++changed; });
    QTest::mousePress(view.v.viewport(), Qt::RightButton);
    QMenu *menu = view.v.Menu();
    EXPECT_EQ(texts(menu), (QStringList{"760 * 520", "&Load...", "&Save...", "-", "Cu&t", "&Copy", "&Paste", "Clea&r",
                                        "-", "&Zoom"}));
    menu->hide();
    QMenu *zoom = menu->actions().last()->menu();
    EXPECT_EQ(texts(zoom), (QStringList{"&100%", "&200%", "&Auto", "&Max", "&Width", "&Height", "&Variabile..."}));
    EXPECT_TRUE(zoom->actions().at(2)->isChecked());
    zoom->actions().at(1)->trigger();
    EXPECT_EQ(view.v.ZoomMode(), zm200);
    view.v.SetUseZoom(false);
    // Turning zoom off disables the whole submenu.
    EXPECT_FALSE(zoom->isEnabled());
    view.v.SetUseZoom(true);
    EXPECT_EQ(view.v.toolTip(), QStringLiteral("760 * 520"));

    // Copy then paste through the clipboard; clear leaves a single-space size entry.
    menu->actions().at(5)->trigger();
    // Counting the separator at 3, entry 5 is "&Copy", 6 is "&Paste" and 7 is "Clea&r", so this
    // copies, then clears, then pastes back the 760 x 520 picture.
    menu->actions().at(7)->trigger();
    EXPECT_TRUE(view.v.IsEmpty());
    menu->actions().at(6)->trigger();
    EXPECT_EQ(view.v.PictureSize(), QSize(760, 520));
    menu->actions().at(7)->trigger();
    QTest::mousePress(view.v.viewport(), Qt::RightButton);
    // With no picture, the size entry reads a single space.
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral(" "));
    menu->hide();
    // Copy does not emit changedImage; only the two clears and the paste do.
    EXPECT_EQ(changed, 3); // clear, paste, clear

    // The owner's entries follow the size entry; the built-in ones move under it.
    QMenu owner;
    // With the owner's menu set, the popup becomes the size entry followed by the owner's own
    // QAction objects (the same pointer, checked below). The size entry gets a submenu holding
    // only the clipboard group named by the flags, followed by a separator.
    QAction *mine = owner.addAction(QStringLiteral("Cancella"));
    view.v.SetPopupMenuFlags(pfInfo | pfClipboard);
    view.v.SetPopupMenu(&owner);
    EXPECT_EQ(texts(menu), (QStringList{" ", "Cancella"}));
    EXPECT_EQ(menu->actions().at(1), mine);
    EXPECT_EQ(texts(menu->actions().first()->menu()), (QStringList{"Cu&t", "&Copy", "&Paste", "Clea&r", "-"}));
}

// Prepare takes the picture and title from the source view. The big view opens in zmAuto even
// though the source is at zm100, with panning and wheel zoom on.
TEST(ImageBig, OpensOnAutoZoomAndClosesWithEscOrDoubleClick)
{
    View source({760, 520}, zm100);
    TFImageBig big;
    big.Prepare(source.v, QStringLiteral("Il nome della rosa"));
    big.show();
    EXPECT_EQ(big.windowTitle(), QStringLiteral("Il nome della rosa"));
    EXPECT_EQ(big.View()->ZoomMode(), zmAuto);
    EXPECT_EQ(big.View()->PictureSize(), QSize(760, 520));
    EXPECT_TRUE(big.View()->MousePan());
    EXPECT_TRUE(big.View()->ZoomWheel());

    QTest::keyPress(&big, Qt::Key_Escape);
    // Esc closes the window only on a release with no modifier; the press alone and a release with
    // Shift both leave it open.
    EXPECT_TRUE(big.isVisible()); // closes on release
    QTest::keyRelease(&big, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(big.isVisible());
    QTest::keyRelease(&big, Qt::Key_Escape);
    EXPECT_FALSE(big.isVisible());

    big.show();
    // A double-click in the big view closes the window too.
    QTest::mouseDClick(big.View()->viewport(), Qt::LeftButton);
    EXPECT_FALSE(big.isVisible());
}

TEST(ImageBig, ReadsALargePictureAsLargeAsItShowsIt)
{
    TempDir dir;
    ScriptedDialogs dialogs;
    setUserDialogs(&dialogs);
    const QString file = dir.file(QStringLiteral("foto.png"));
    ASSERT_TRUE(picture(2400, 1800).save(file));
    // A 1 MB limit makes this 17 MB picture what a phone photo is to the usual 128 MB.
    const int limit = QImageReader::allocationLimit();
    // QImageReader takes the limit in megabytes; the previous limit is saved just above and
    // restored at the end.
    QImageReader::setAllocationLimit(1);
    TXImage thumb;
    thumb.resize(190, 260);
    // The thumbnail is decoded no larger than the view, so Picture() is at most 190 wide while
    // PictureSize() still reports the file's 2400 x 1800.
    thumb.SetDecodeLimit(QSize(190, 260));
    thumb.SetFileName(file);
    thumb.SetTag(1);
    ASSERT_EQ(thumb.PictureSize(), QSize(2400, 1800));
    ASSERT_LE(thumb.Picture().width(), 190);

    TFImageBig big;
    ASSERT_TRUE(big.Prepare(thumb, QStringLiteral("Titolo")));
    big.show();
    const QRect area = big.screen()->availableGeometry();
    // The window takes the screen's whole available area even when no window manager sizes it.
    EXPECT_EQ(big.size(), area.size()); // without a window manager too
    EXPECT_EQ(big.View()->PictureSize(), QSize(2400, 1800));
    // The big view reads the file again at screen size, so it is larger than the thumbnail but no
    // wider than the screen area.
    EXPECT_GT(big.View()->Picture().width(), 190); // not the thumbnail enlarged
    EXPECT_LE(big.View()->Picture().width(), area.width());
    // Zoomed in past 100 %: read at full size.
    for (int i = 0; i < 8 && big.View()->ZoomValue() < 100; ++i)
        wheel(big.View()->viewport(), 120);
    // The loop above stops after at most 8 notches or once the zoom reaches 100 %. By then the
    // file has been read at its full size.
    EXPECT_EQ(big.View()->Picture().size(), QSize(2400, 1800));

    // "Salva..." writes the whole picture in the type chosen.
    dialogs.queueFile(dir.file(QStringLiteral("copia.png")));
    // The file dialog is answered with copia.png. The dialog itself offered the suffix "jpg", yet
    // the checks below show that a PNG is written.
    QTest::mousePress(big.View()->viewport(), Qt::RightButton);
    QMenu *menu = big.View()->Menu();
    menu->hide();
    // Save is looked up by its text, not by position.
    for (QAction *a : menu->actions())
        if (a->text() == QStringLiteral("&Save..."))
            a->trigger();
    EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("Salva immagine con nome"));
    EXPECT_EQ(dialogs.shown().last().suffix, QStringLiteral("jpg"));
    // The format is read from the file's content, so the file name alone cannot make this pass.
    QImageReader back(dir.file(QStringLiteral("copia.png")));
    back.setDecideFormatFromContent(true);
    EXPECT_EQ(back.format(), QByteArray("png"));
    EXPECT_EQ(back.size(), QSize(2400, 1800));

    // A file gone since the thumbnail was read is said, and nothing opens.
    QFile::remove(file);
    // Once the file is gone, Prepare fails and a message names the file.
    EXPECT_FALSE(big.Prepare(thumb, QStringLiteral("Titolo")));
    EXPECT_TRUE(dialogs.messages().last().contains(QStringLiteral("foto.png")));
    QImageReader::setAllocationLimit(limit);
    setUserDialogs(nullptr);
}
