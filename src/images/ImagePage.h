#pragma once
// The item's "Immagini" page: a strip of thumbnails, one per image row of the
// item being edited, each captioned with its kind and carrying the image menu
// (delete, change kind); the buttons that add images; and the front-cover
// view ICopertina that the item page shows.
#include "images/engine/ImageFiles.h"

#include <QFutureWatcher>
#include <QList>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;
class TArc;
class TXImage;
class TFImageBig;
class TFImmagine;

class ImagePage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SlotWidth = 194;
    static constexpr int ThumbWidth = 190;
    static constexpr int ThumbHeight = 260;
    static constexpr int ThumbTop = 23;
    static constexpr int CaptionHeight = 18;
    static constexpr int ScrollerButton = 24;

    explicit ImagePage(TArc &arc, QWidget *parent = nullptr);
    ~ImagePage() override;

    // The front-cover view; whoever lays out the item page places it.
    TXImage *Cover() const { return m_cover; }
    QScrollArea *Scroller() const { return m_scroller; }
    QWidget *Strip() const { return m_strip; }
    QMenu *ImageMenu() const { return m_menu; }
    QToolButton *ScannerButton() const { return m_scan; }
    QToolButton *OpenButton() const { return m_open; }
    int SlotCount() const { return int(m_slots.size()); }
    // Slot I (0-based): its view and caption.
    TXImage *SlotView(int i) const { return m_slots.at(i).view; }
    QLabel *SlotCaption(int i) const { return m_slots.at(i).caption; }
    int SlotId(int i) const { return m_slots.at(i).id; }

    // The windows it opens; created on first use when not given.
    void SetAcquireWindow(TFImmagine *window)
    {
        m_acquire = window;
        m_acquireReady = false;
    }
    void SetBigWindow(TFImageBig *window) { m_big = window; }
    TFImmagine *AcquireWindow();
    TFImageBig *BigWindow();
    // Called once for the acquisition window before its first use, given or
    // made: the main window gives it the barcode reader of the book lookup.
    std::function<void(TFImmagine &)> OnAcquireWindow;

    // Thumbnails and cover of the current item, from its image rows. The
    // files are read on worker threads: the pictures follow once read.
    void Rebuild();
    // Whether pictures of the last rebuild are still being read.
    bool PicturesPending() const { return !m_waiting.isEmpty(); }
    // Waits until they are read and shows them.
    void WaitForPictures();
    // The acquisition window, modally; the strip is rebuilt afterwards.
    void Acquire();
    // Attaches a file chosen by the user to the item (not copied).
    void AttachFile();
    // The image menu's commands on slot I (0-based).
    void DeleteImage(int slot);
    void ChangeKind(int slot, int kind);
    // Shows VIEW's picture in the big window, unless its tag is -1.
    void ShowBig(TXImage *view);

private:
    struct Slot
    {
        int id = -1;
        QLabel *caption = nullptr;
        TXImage *view = nullptr;
    };
    void addSlot(int j);
    void sizeStrip();
    void showRead(int rebuild, const QList<ImageFiles::FittingRead> &reads);

    // A view waiting for its file to be read.
    struct Waiting
    {
        QPointer<TXImage> view;
        QString file;
        QString hint; // the stored path, shown again once the picture is in
    };

    TArc &m_arc;
    TXImage *m_cover;
    QScrollArea *m_scroller;
    QWidget *m_strip;
    QToolButton *m_scan;
    QToolButton *m_open;
    QMenu *m_menu;
    QList<Slot> m_slots;
    QList<Waiting> m_waiting;
    QPointer<QFutureWatcher<QList<ImageFiles::FittingRead>>> m_reading; // the last rebuild's
    // Rebuilds wait here, not in the global pool: each one maps its pictures
    // over the global pool, and a rebuild holding a global thread while it
    // waits for its own pictures would leave none for them on a small machine.
    QThreadPool m_rebuildPool;
    int m_rebuilds = 0;
    int m_popupSlot = -1;
    bool m_attachUsed = false;
    QString m_lastFolder;
    bool m_ownsHook = false;
    TFImmagine *m_acquire = nullptr;
    bool m_acquireReady = false; // OnAcquireWindow has seen m_acquire
    TFImageBig *m_big = nullptr;
};
