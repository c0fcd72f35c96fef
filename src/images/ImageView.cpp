/*
 * Implements a picture view with zoom modes, scroll bars, mouse panning, wheel zoom and a popup
 * menu, plus the child widget that paints it. TXImage keeps the decoded picture, which may be
 * reduced to a decode limit, together with the file's full size, name, modification time and size.
 * DoLayout computes the shown size through ZoomLayout, sets the bars, and calls decodeForLayout
 * for a larger read when the shown size outgrows the decoded one. TLocalImage lives in the
 * viewport, is moved by placeImage from the scroll values, and paints from the owner's picture or
 * its scaled cache.
 */
#include "images/ImageView.h"

#include "core/Config.h"
#include "core/Seams.h"
#include "images/engine/ImageFiles.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

QString sizeText(QSize s)
{
    // For example "1200 * 1600", width first.
    return QStringLiteral("%1 * %2").arg(s.width()).arg(s.height());
}

// Runs a menu command; a failed load, save or paste leaves the picture as it was.
template <typename Fn> void swallow(Fn fn)
{
    // Any exception thrown by the command is dropped.
    try {
        fn();
    } catch (...) {
        // Menu commands report nothing.
    }
}

} // namespace

TLocalImage::TLocalImage(TXImage *owner) : QWidget(owner->viewport()), m_owner(owner)
{
    setObjectName(QStringLiteral("LocalImage"));
    // Mouse events pass through to the viewport below, so presses, drags and the wheel reach
    // TXImage's handlers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TLocalImage::paintEvent(QPaintEvent *event)
{
    const QImage &pic = m_owner->m_picture;
    if (pic.isNull())
        return;
    QPainter p(this);
    const QSize shown = size();
    // Same size: the exposed rectangle is copied as it is.
    if (shown == pic.size()) {
        p.drawImage(event->rect(), pic, event->rect());
        return;
    }
    if (shown.width() <= pic.width() && shown.height() <= pic.height()) {
        // Smaller than decoded: scale once, smoothly, and keep it for repaints.
        if (m_owner->m_scaledCache.size() != shown)
            m_owner->m_scaledCache = pic.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        p.drawImage(event->rect(), m_owner->m_scaledCache, event->rect());
        return;
    }
    // Enlarged: draw only the exposed part.
    const double sx = double(pic.width()) / shown.width();
    const double sy = double(pic.height()) / shown.height();
    const QRect r = event->rect();
    const QRectF source(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(r), pic, source);
}

TXImage::TXImage(QWidget *parent) : QAbstractScrollArea(parent), m_image(new TLocalImage(this)), m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("XImage"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hidden until DoLayout places and shows it.
    m_image->hide();
    buildMenu();
}

TXImage::~TXImage() = default;

void TXImage::SetUseZoom(bool on)
{
    m_useZoom = on;
    if (m_zoomMenu)
        m_zoomMenu->setEnabled(on);
    DoLayout();
}

void TXImage::SetZoomMode(EZoomMode mode)
{
    m_mode = mode;
    // Keeps the menu's check marks in step when the mode is set from code.
    if (m_zoomGroup)
        for (QAction *a : m_zoomGroup->actions())
            a->setChecked(a->data().toInt() == int(mode));
    DoLayout();
}

void TXImage::SetZoomValue(double value)
{
    // A value out of range or unchanged is ignored, with no new layout.
    if (value < MinZoom || value > MaxZoom || value == m_zoom)
        return;
    m_zoom = value;
    DoLayout();
}

void TXImage::SetFileName(const QString &fileName)
{
    if (fileName.isEmpty()) {
        Clear();
        return;
    }
    // Same name, modification time and size: the file is not read again.
    if (ShowsCurrent(fileName))
        return;
    QSize full;
    // With a decode limit the file is read to fit it and full gets the file's own size; without
    // one it is read whole and full stays invalid, so SetDecoded takes the image's size.
    const QImage image =
        m_decodeLimit.isValid() ? ImageFiles::LoadFitting(fileName, m_decodeLimit, &full) : ImageFiles::Load(fileName);
    SetDecoded(fileName, image, full);
}

bool TXImage::ShowsCurrent(const QString &fileName) const
{
    // An empty name is never current; a file whose time or size changed on disk is not current
    // either, so it gets read again.
    if (fileName.isEmpty() || fileName != m_fileName)
        return false;
    const QFileInfo now(fileName);
    return now.lastModified() == m_fileTime && now.size() == m_fileSize;
}

void TXImage::noteFile()
{
    const QFileInfo info(m_fileName);
    m_fileTime = m_fileName.isEmpty() ? QDateTime() : info.lastModified();
    m_fileSize = m_fileName.isEmpty() ? -1 : info.size();
}

void TXImage::SetDecoded(const QString &fileName, const QImage &image, const QSize &fullSize)
{
    if (fileName.isEmpty()) {
        Clear();
        return;
    }
    m_fileName = fileName;
    noteFile();
    m_picture = image;
    // Keep no more than this view shows.
    if (m_decodeLimit.isValid() && (image.width() > m_decodeLimit.width() || image.height() > m_decodeLimit.height()))
        m_picture = image.scaled(m_decodeLimit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Without a given full size the image's size before the reduction counts: a 4000 x 2000 image
    // with a 400 x 400 limit is kept as 400 x 200, while the picture size stays 4000 x 2000.
    m_pictureSize = m_picture.isNull() ? QSize() : (fullSize.isValid() ? fullSize : image.size());
    // Reduced means that a larger zoom, a copy or a save reads the file again.
    m_reduced = !m_picture.isNull() && m_pictureSize != m_picture.size();
    // The cache is dropped so the next paint scales from the new picture.
    m_scaledCache = QImage();
    if (m_picture.isNull())
        m_image->hide();
    // DoLayout returns at once for a null picture, so the child is hidden here.
    DoLayout();
    emit changedImage();
}

QImage TXImage::FullPicture(QString *error) const
{
    // A failed read returns a null image, with the reason in ERROR.
    if (m_reduced && !m_fileName.isEmpty())
        return ImageFiles::Load(m_fileName, error);
    return m_picture;
}

void TXImage::decodeForLayout(const QSize &shown)
{
    // Nothing is read when the picture is whole, has no file, or already covers the shown size
    // both ways.
    if (!m_reduced || m_fileName.isEmpty() ||
        (shown.width() <= m_picture.width() && shown.height() <= m_picture.height()))
        return;
    QSize full;
    const QImage larger = ImageFiles::LoadFitting(m_fileName, shown, &full);
    // The new read is kept only when it has more pixels than the current picture.
    if (larger.isNull() || qint64(larger.width()) * larger.height() <= qint64(m_picture.width()) * m_picture.height())
        return; // the file went away or changed: keep what is shown
    m_picture = larger;
    // It stays reduced while still smaller than the file's full size.
    m_reduced = m_picture.size() != m_pictureSize;
    m_scaledCache = QImage();
}

void TXImage::SetPicture(const QImage &image)
{
    // A given picture has no file: it is never read again and ShowsCurrent is false for it; this
    // method emits no changedImage.
    m_fileName.clear();
    noteFile();
    m_picture = image;
    m_pictureSize = image.size();
    m_reduced = false;
    m_scaledCache = QImage();
    if (image.isNull())
        m_image->hide();
    DoLayout();
}

void TXImage::Clear()
{
    m_fileName.clear();
    noteFile();
    m_picture = QImage();
    m_pictureSize = QSize();
    m_reduced = false;
    m_scaledCache = QImage();
    m_image->hide();
    // The layout is reset, so the next DoLayout sees a changed place and size and scrolls back to
    // the origin.
    m_layout = ZoomLayout();
    emit changedImage();
}

void TXImage::SetPopupMenuFlags(TPopupFlag flags)
{
    m_flags = flags;
    buildMenu();
}

void TXImage::SetPopupMenu(QMenu *menu)
{
    m_ownerMenu = menu;
    buildMenu();
}

void TXImage::SetBorder(bool single)
{
    setFrameShape(single ? QFrame::Box : QFrame::NoFrame);
    DoLayout();
}

void TXImage::DoLayout()
{
    // m_inLayout stops DoLayout from running again inside itself while it changes bars and sizes.
    if (m_inLayout || m_picture.isNull() || m_pictureSize.isEmpty())
        return;
    m_inLayout = true;
    const int frame = 2 * frameWidth();
    const QSize view(width() - frame, height() - frame);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    ZoomLayout l;
    if (!m_useZoom) {
        // Without zoom the picture is shown at its full size, both bars allowed, and the zoom
        // value kept.
        l.size = m_pictureSize;
        l.hBar = l.vBar = true;
        l.zoom = m_zoom;
    } else {
        l = ZoomLayout::compute(m_pictureSize, view, m_mode, m_zoom, bar, bar);
    }
    // Which allowed bars the picture needs; one bar narrows the other direction.
    bool needH = false, needV = false;
    // Two passes settle the bars: a picture 10 pixels wider than the view and exactly as high
    // needs the horizontal bar; that bar leaves less height, so the vertical one is needed too,
    // and the second pass checks the width again against the narrower space.
    for (int pass = 0; pass < 2; ++pass) {
        needH = l.hBar && l.size.width() > view.width() - (needV ? bar : 0);
        needV = l.vBar && l.size.height() > view.height() - (needH ? bar : 0);
    }
    const QSize visible(view.width() - (needV ? bar : 0), view.height() - (needH ? bar : 0));
    // Setting a policy lays the bars out at once (a range change would only queue it).
    setHorizontalScrollBarPolicy(needH ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(needV ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The range is how far the picture overflows what is visible, 0 when it fits.
    horizontalScrollBar()->setRange(0, std::max(0, l.size.width() - visible.width()));
    verticalScrollBar()->setRange(0, std::max(0, l.size.height() - visible.height()));
    horizontalScrollBar()->setPageStep(visible.width());
    verticalScrollBar()->setPageStep(visible.height());
    if (m_useZoom) {
        // Centred in what the bars leave visible.
        l.pos = QPoint(l.size.width() < visible.width() ? (visible.width() - l.size.width()) / 2 : 0,
                       l.size.height() < visible.height() ? (visible.height() - l.size.height()) / 2 : 0);
    }
    // Scrolling is reset only when place or size changed, so a layout that changes neither keeps
    // the user's scroll position.
    if (l.pos != m_layout.pos || l.size != m_layout.size) {
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
    }
    m_layout = l;
    m_zoom = l.zoom;
    // The shown size is fixed first; a larger read then only changes what the child paints from.
    decodeForLayout(l.size);
    if (m_flags & pfHint)
        setToolTip(sizeText(m_pictureSize));
    placeImage();
    m_image->resize(l.size);
    m_image->show();
    m_image->update();
    m_inLayout = false;
}

void TXImage::placeImage()
{
    // The child moves opposite to the scroll values; scrollContentsBy only calls this.
    m_image->move(m_layout.pos - QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
}

void TXImage::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    DoLayout();
}

void TXImage::scrollContentsBy(int, int)
{
    placeImage();
}

void TXImage::ZoomStep(bool in)
{
    // Each bar's place as a fraction from 0 to 1, kept across the zoom so the view stays near the
    // same part; a hidden or zero-range bar counts as 0.
    auto relative = [](QScrollBar *b) {
        return b->isVisible() && b->maximum() > 0 ? double(b->value()) / b->maximum() : 0.0;
    };
    const double rh = relative(horizontalScrollBar());
    const double rv = relative(verticalScrollBar());
    // Switching to the variable mode first keeps another mode from overriding the value.
    if (m_mode != zmVar)
        SetZoomMode(zmVar);
    SetZoomValue(in ? m_zoom * ZoomStepFactor : m_zoom / ZoomStepFactor);
    // A bar at 50 of 100 before a step that makes its maximum 300 goes to 150.
    horizontalScrollBar()->setValue(int(horizontalScrollBar()->maximum() * rh + 0.5));
    verticalScrollBar()->setValue(int(verticalScrollBar()->maximum() * rv + 0.5));
}

void TXImage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // Emitted before the menu is updated and shown, so a receiver can note which view was
        // clicked.
        emit popupRequested();
        updateMenu();
        if (!m_menu->isEmpty())
            m_menu->popup(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && m_mousePan) {
        const QSize visible = viewport()->size();
        // Panning is on only when the picture is larger than the viewport in some direction.
        m_panning = m_layout.size.width() > visible.width() || m_layout.size.height() > visible.height();
        m_panStart = event->position().toPoint();
        m_panScroll = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void TXImage::mouseMoveEvent(QMouseEvent *event)
{
    // After a double-click changed the zoom, the first move only resets the pan anchor, so the new
    // layout is not scrolled by the old offset.
    if (m_skipMove) {
        m_skipMove = false;
        m_panStart = event->position().toPoint();
        m_panScroll = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
        return;
    }
    if (m_panning && (event->buttons() & Qt::LeftButton)) {
        // The bars' ranges keep the picture's edges from leaving a gap.
        const QPoint d = event->position().toPoint() - m_panStart;
        // The bars' ranges clamp the values.
        horizontalScrollBar()->setValue(m_panScroll.x() - d.x());
        verticalScrollBar()->setValue(m_panScroll.y() - d.y());
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void TXImage::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_panning = false;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void TXImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A receiver of doubleClicked may destroy this view; the guard stops any use of it afterwards.
    QPointer<TXImage> self(this);
    emit doubleClicked();
    if (!self)
        return;
    if (m_mouseZoom && event->button() == Qt::LeftButton) {
        // Auto switches to 100%; any other mode switches to auto.
        SetZoomMode(m_mode == zmAuto ? zm100 : zmAuto);
        m_skipMove = true;
    }
    event->accept();
}

void TXImage::wheelEvent(QWheelEvent *event)
{
    if (!m_zoomWheel) {
        // With nothing to scroll the event is ignored, so it goes on to the parent widget.
        if (horizontalScrollBar()->maximum() == 0 && verticalScrollBar()->maximum() == 0) {
            event->ignore();
            return;
        }
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    const int delta = event->angleDelta().y();
    // 120 units make one notch: a delta of 240 gives two steps, and a small high-resolution delta
    // of 30 still gives one.
    const int notches = std::max(1, std::abs(delta) / 120);
    // A delta of 0, as from a horizontal wheel, gives no step.
    for (int i = 0; delta != 0 && i < notches; ++i)
        ZoomStep(delta > 0);
    event->accept();
}

void TXImage::buildMenu()
{
    m_menu->clear();
    // The old entries go with clear(); the pointers to them are reset, and the zoom group,
    // parented to the view, is deleted here.
    m_info = nullptr;
    m_zoomMenu = nullptr;
    delete m_zoomGroup;
    m_zoomGroup = nullptr;
    // With an owner menu the built-in commands move under the size entry.
    QMenu *builtIn = m_menu;
    if (m_flags & pfInfo) {
        if (m_ownerMenu) {
            // With an owner menu the size entry becomes a submenu that holds the built-in
            // commands.
            builtIn = m_menu->addMenu(QStringLiteral(" "));
            m_info = builtIn->menuAction();
        } else {
            m_info = m_menu->addAction(QStringLiteral(" "));
        }
        m_info->setObjectName(QStringLiteral("Info"));
    }
    if (m_flags & pfFile) {
        builtIn->addAction(QStringLiteral("&Load..."), this, [this] { swallow([this] { loadFromDialog(); }); });
        builtIn->addAction(QStringLiteral("&Save..."), this, [this] { swallow([this] { saveToDialog(); }); });
        builtIn->addSeparator();
    }
    if (m_flags & pfClipboard) {
        builtIn->addAction(QStringLiteral("Cu&t"), this, [this] { swallow([this] { cut(); }); });
        builtIn->addAction(QStringLiteral("&Copy"), this, [this] { swallow([this] { copy(); }); });
        builtIn->addAction(QStringLiteral("&Paste"), this, [this] { swallow([this] { paste(); }); });
        builtIn->addAction(QStringLiteral("Clea&r"), this, [this] { Clear(); });
        builtIn->addSeparator();
    }
    if (m_flags & pfZoom) {
        m_zoomMenu = builtIn->addMenu(QStringLiteral("&Zoom"));
        m_zoomGroup = new QActionGroup(this);
        const std::pair<const char *, EZoomMode> entries[] = {
            {"&100%", zm100},    {"&200%", zm200},      {"&Auto", zmAuto},        {"&Max", zmStretch},
            {"&Width", zmWidth}, {"&Height", zmHeight}, {"&Variabile...", zmVar},
        };
        for (const auto &[text, mode] : entries) {
            QAction *a = m_zoomMenu->addAction(QString::fromUtf8(text));
            a->setCheckable(true);
            a->setData(int(mode));
            a->setChecked(mode == m_mode);
            m_zoomGroup->addAction(a);
            connect(a, &QAction::triggered, this, [this, mode = mode] { SetZoomMode(mode); });
        }
        // Disabled while zoom is off; SetUseZoom keeps this in step.
        m_zoomMenu->setEnabled(m_useZoom);
    }
    if (m_ownerMenu)
        m_menu->addActions(m_ownerMenu->actions());
}

void TXImage::updateMenu()
{
    // Refreshed at each right-click; an empty view shows a blank entry.
    if (m_info)
        m_info->setText(m_picture.isNull() ? QStringLiteral(" ") : sizeText(m_pictureSize));
}

void TXImage::loadFromDialog()
{
    // The dialog starts in the current file's folder, or in the configured covers folder when
    // there is none.
    const QString folder = m_fileName.isEmpty() ? prefs().CopertinePathAbs : QFileInfo(m_fileName).absolutePath();
    const QString file = userDialogs().openFile(QStringLiteral("Scegli un'immagine"), folder, ImageFiles::OpenFilter());
    if (file.isEmpty())
        return;
    QString error;
    const QImage image = ImageFiles::Load(file, &error);
    if (image.isNull()) {
        userDialogs().message(QStringLiteral("Errore:"), error, UserDialogs::Icon::Error);
        return;
    }
    // SetPicture clears the file name and emits nothing, so the name and its time and size are set
    // back and the change is signalled here.
    SetPicture(image);
    m_fileName = file;
    noteFile();
    emit changedImage();
}

void TXImage::saveToDialog()
{
    if (m_picture.isNull())
        return;
    QString error;
    // The whole file is read again when the shown picture is reduced.
    const QImage full = FullPicture(&error);
    if (full.isNull()) {
        userDialogs().message(QStringLiteral("Errore:"), error, UserDialogs::Icon::Error);
        return;
    }
    const QString start = m_fileName.isEmpty() ? prefs().CopertinePathAbs : m_fileName;
    // The dialog gives a name typed without extension that of the chosen type.
    QString file = userDialogs().saveFile(QStringLiteral("Salva immagine con nome"), start, ImageFiles::SaveFilter(),
                                          ImageFiles::SaveExtensions().first());
    if (file.isEmpty())
        return;
    // Type 0 is the same one whose extension the dialog is given as default.
    file = ImageFiles::WithSaveExtension(file, 0);
    if (!ImageFiles::Save(full, file, &error))
        userDialogs().message(
            QStringLiteral("Errore:"),
            QStringLiteral("Impossibile salvare l'immagine %1: %2").arg(QDir::toNativeSeparators(file), error),
            UserDialogs::Icon::Error);
}

void TXImage::cut()
{
    // Copy reads the whole picture before Clear empties the view.
    copy();
    Clear();
}

void TXImage::copy()
{
    if (!m_picture.isNull())
        QApplication::clipboard()->setImage(FullPicture());
}

void TXImage::paste()
{
    const QImage image = QApplication::clipboard()->image();
    if (image.isNull())
        return;
    SetPicture(image);
    // SetPicture does not signal the change, so it is emitted here.
    emit changedImage();
}
