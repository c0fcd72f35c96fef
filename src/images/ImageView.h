#pragma once
// TXImage: a scrolling view of one picture laid out by a zoom mode, with
// wheel zoom, mouse panning, double-click zoom toggle and a built-in popup
// menu (size, file, clipboard, zoom) that the owner's menu can join.
#include "images/ZoomLayout.h"

#include <QAbstractScrollArea>
#include <QDateTime>
#include <QImage>
#include <QMenu>
#include <QPointer>

class QAction;
class QActionGroup;
class TXImage;

enum EPopupFlag { pfInfo = 0x1, pfFile = 0x2, pfClipboard = 0x4, pfZoom = 0x8, pfHint = 0x10 };
using TPopupFlag = int; // a set of EPopupFlag
constexpr TPopupFlag pfAll = pfInfo | pfFile | pfClipboard | pfZoom | pfHint;

// The inner picture control: draws the picture at its laid-out size and
// leaves the mouse (wheel included) to the view around it.
class TLocalImage : public QWidget
{
public:
    explicit TLocalImage(TXImage *owner);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TXImage *m_owner;
};

class TXImage : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr double ZoomStepFactor = 1.4142;
    static constexpr double MinZoom = 1;
    static constexpr double MaxZoom = 1600;

    explicit TXImage(QWidget *parent = nullptr);
    ~TXImage() override;

    bool UseZoom() const { return m_useZoom; }
    void SetUseZoom(bool on);
    EZoomMode ZoomMode() const { return m_mode; }
    void SetZoomMode(EZoomMode mode);
    double ZoomValue() const { return m_zoom; }
    // Accepted from 1 to 1600 when different from the current value.
    void SetZoomValue(double value);
    QString FileName() const { return m_fileName; }
    // A different non-empty name loads that file, and so does the same name
    // when the file changed on disk since it was read; an empty name clears
    // the picture.
    void SetFileName(const QString &fileName);
    // Whether the view shows FILENAME as it is on disk now.
    bool ShowsCurrent(const QString &fileName) const;
    // Shows FILENAME from a picture already read from it (FULLSIZE is its
    // stored size); as SetFileName otherwise.
    void SetDecoded(const QString &fileName, const QImage &image, const QSize &fullSize);
    // The size files are decoded within (invalid: full size).
    QSize DecodeLimit() const { return m_decodeLimit; }
    TPopupFlag PopupMenuFlags() const { return m_flags; }
    void SetPopupMenuFlags(TPopupFlag flags);
    bool MousePan() const { return m_mousePan; }
    void SetMousePan(bool on) { m_mousePan = on; }
    bool MouseZoom() const { return m_mouseZoom; }
    void SetMouseZoom(bool on) { m_mouseZoom = on; }
    bool ZoomWheel() const { return m_zoomWheel; }
    void SetZoomWheel(bool on) { m_zoomWheel = on; }
    // The owner's menu, joined to the built-in one.
    QMenu *PopupMenu() const { return m_ownerMenu; }
    void SetPopupMenu(QMenu *menu);
    // A single border or none.
    void SetBorder(bool single);
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    // Files are decoded to fit this size (thumbnails); invalid: full size.
    void SetDecodeLimit(const QSize &limit) { m_decodeLimit = limit; }

    // The picture's own size (also when it was decoded smaller).
    QSize PictureSize() const { return m_pictureSize; }
    bool IsEmpty() const { return m_picture.isNull(); }
    // The picture as decoded for showing.
    const QImage &Picture() const { return m_picture; }
    // The picture at its own size (read again from the file when it was
    // decoded smaller); null with ERROR set when that file cannot be read.
    QImage FullPicture(QString *error = nullptr) const;
    // Shows IMAGE (paste, a copy from another view, a frame); no file name.
    void SetPicture(const QImage &image);
    void Clear();

    // One zoom step in or out, keeping the same part of the picture in view.
    void ZoomStep(bool in);
    // The laid-out picture and its place.
    TLocalImage *LocalImage() const { return m_image; }
    const ZoomLayout &Layout() const { return m_layout; }
    // The menu a right-button press shows.
    QMenu *Menu() const { return m_menu; }
    // Lays the picture out again.
    void DoLayout();

signals:
    // The picture was loaded, pasted, cut or cleared.
    void changedImage();
    void doubleClicked();
    // A right-button press is about to show the menu.
    void popupRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    friend class TLocalImage;
    void buildMenu();
    void updateMenu();
    void placeImage();
    void noteFile();
    // Decodes the file again when the layout shows it larger than decoded.
    void decodeForLayout(const QSize &shown);
    void loadFromDialog();
    void saveToDialog();
    void cut();
    void copy();
    void paste();

    TLocalImage *m_image;
    QImage m_picture;
    QSize m_pictureSize;
    bool m_reduced = false; // decoded smaller than stored
    mutable QImage m_scaledCache;
    QString m_fileName;
    QDateTime m_fileTime; // the file as it was read: a change reads it again
    qint64 m_fileSize = -1;
    bool m_useZoom = true;
    EZoomMode m_mode = zmAuto;
    double m_zoom = 1.0;
    TPopupFlag m_flags = pfAll;
    bool m_mousePan = false;
    bool m_mouseZoom = false;
    bool m_zoomWheel = false;
    int m_tag = 0;
    QSize m_decodeLimit;
    ZoomLayout m_layout;
    bool m_inLayout = false;
    QPointer<QMenu> m_ownerMenu;
    QMenu *m_menu;
    QAction *m_info = nullptr;
    QMenu *m_zoomMenu = nullptr;
    QActionGroup *m_zoomGroup = nullptr;
    // Panning
    bool m_panning = false;
    bool m_skipMove = false;
    QPoint m_panStart;
    QPoint m_panScroll;
};
