/*
 * Builds the item's image page and keeps its thumbnail strip in step with the item's image rows.
 * Rebuild reads the rows through CoverImages, grows or shrinks the list of slots, and queues each
 * file that its view does not already show as it is on disk; the files are decoded on a worker
 * pool and showRead hands each picture to the views that wait for it, dropping the results of any
 * rebuild but the last. Acquire, AttachFile, DeleteImage and ChangeKind change the rows and then
 * rebuild. The acquisition and big windows are made on first use, parented to the top-level
 * window.
 */
#include "images/ImagePage.h"

#include "catalogue/CoverImages.h"
#include "catalogue/CoverPaths.h"
#include "catalogue/DataModule.h"
#include "core/Config.h"
#include "core/Seams.h"
#include "images/AcquireWindow.h"
#include "images/ImageBigWindow.h"
#include "images/ImageView.h"
#include "images/engine/ImageFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Large pictures are read only as large as these views show them.
const QSize kCoverDecode(400, 400);

} // namespace

ImagePage::ImagePage(TArc &arc, QWidget *parent)
    : QWidget(parent), m_arc(arc), m_cover(new TXImage(this)), m_scroller(new QScrollArea(this)), m_strip(new QWidget),
      m_scan(new QToolButton(this)), m_open(new QToolButton(this)), m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("ImagePage"));
    m_cover->setObjectName(QStringLiteral("ICopertina"));
    m_cover->SetDecodeLimit(kCoverDecode);
    m_cover->hide(); // shown where the item page places it
    connect(m_cover, &TXImage::doubleClicked, this, [this] { ShowBig(m_cover); });

    m_scroller->setObjectName(QStringLiteral("psImmagini"));
    m_scroller->setWidgetResizable(false);
    m_scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_strip->setObjectName(QStringLiteral("pImmagini"));
    // With no slots yet the strip is only as wide as the 4-pixel left margin plus the scroller
    // button.
    m_strip->resize(4 + ScrollerButton, ThumbTop + ThumbHeight);
    m_scroller->setWidget(m_strip);

    m_scan->setObjectName(QStringLiteral("sbScanner"));
    m_scan->setText(QStringLiteral("Acquisisci..."));
    m_scan->setToolTip(QStringLiteral("Acquisisci immagine"));
    m_open->setObjectName(QStringLiteral("sbApriImmagine"));
    m_open->setText(QStringLiteral("Apri..."));
    m_open->setToolTip(QStringLiteral("Aggiungi un'immagine esistente"));
    connect(m_scan, &QToolButton::clicked, this, &ImagePage::Acquire);
    connect(m_open, &QToolButton::clicked, this, &ImagePage::AttachFile);

    m_menu->setObjectName(QStringLiteral("pmImmagini"));
    QAction *del = m_menu->addAction(QStringLiteral("Cancella"));
    // The menu is shared by every slot: m_popupSlot is set from the right-clicked view's
    // popupRequested signal before the menu opens, so the command acts on that thumbnail.
    connect(del, &QAction::triggered, this, [this] { DeleteImage(m_popupSlot); });
    m_menu->addSeparator();
    const QStringList kinds = CoverImages::KindTexts();
    for (int k = 0; k < kinds.size(); ++k) {
        QAction *a = m_menu->addAction(kinds.at(k));
        // The entry's index k in KindTexts is the kind number given to ChangeKind.
        connect(a, &QAction::triggered, this, [this, k] { ChangeKind(m_popupSlot, k); });
    }

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(m_scan);
    buttons->addWidget(m_open);
    buttons->addStretch(1);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(buttons);
    v->addWidget(m_scroller, 1);

    // The refresh hook is taken only when no one else holds it; m_ownsHook records this so the
    // destructor clears only its own hook and DeleteImage knows whether the delete has already
    // rebuilt the strip.
    if (!m_arc.OnImagesRefresh) {
        m_arc.OnImagesRefresh = [this] { Rebuild(); };
        m_ownsHook = true;
    }
}

ImagePage::~ImagePage()
{
    if (m_ownsHook)
        m_arc.OnImagesRefresh = nullptr;
}

TFImmagine *ImagePage::AcquireWindow()
{
    // Made once and kept; it is parented to the top-level window, not to this page.
    if (!m_acquire)
        m_acquire = new TFImmagine(m_arc, window());
    // The hook runs once per window: SetAcquireWindow clears m_acquireReady, so a newly given
    // window is prepared too, and while OnAcquireWindow is unset the flag stays false, so a hook
    // set later still runs.
    if (!m_acquireReady && OnAcquireWindow) {
        OnAcquireWindow(*m_acquire);
        m_acquireReady = true;
    }
    return m_acquire;
}

TFImageBig *ImagePage::BigWindow()
{
    if (!m_big)
        m_big = new TFImageBig(window());
    return m_big;
}

void ImagePage::addSlot(int j)
{
    // J is 1-based: slot 1 starts at x = 4, slot 2 at 4 + 194 = 198, each 194 pixels apart for a
    // 190-pixel thumbnail.
    const int left = (j - 1) * SlotWidth + 4;
    Slot s;
    s.view = new TXImage(m_strip);
    s.view->setObjectName(QStringLiteral("XImage%1").arg(j));
    s.view->setGeometry(left, ThumbTop, ThumbWidth, ThumbHeight);
    s.view->SetDecodeLimit(QSize(ThumbWidth, ThumbHeight));
    s.view->SetPopupMenuFlags(pfInfo | pfClipboard);
    s.view->SetPopupMenu(m_menu);
    // Tag -1 until Rebuild gives the row's id; ShowBig ignores a view tagged -1.
    s.view->SetTag(-1);
    s.view->show();
    s.caption = new QLabel(m_strip);
    s.caption->setObjectName(QStringLiteral("lImmagine%1").arg(j));
    s.caption->setGeometry(left, 0, ThumbWidth, CaptionHeight);
    s.caption->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Hidden until Rebuild sets the kind's text.
    s.caption->hide();
    TXImage *view = s.view;
    connect(view, &TXImage::doubleClicked, this, [this, view] { ShowBig(view); });
    connect(view, &TXImage::popupRequested, this, [this, view] {
        // The slot index is looked up when the menu is asked for, since slots are removed and
        // added by rebuilds.
        for (int i = 0; i < m_slots.size(); ++i)
            if (m_slots.at(i).view == view)
                m_popupSlot = i;
    });
    m_slots.append(s);
}

void ImagePage::sizeStrip()
{
    // With three slots: 3 * 194 + 4 + 24 = 610 wide and 23 + 260 = 283 high.
    m_strip->resize(int(m_slots.size()) * SlotWidth + 4 + ScrollerButton, ThumbTop + ThumbHeight);
}

void ImagePage::Rebuild()
{
    m_scroller->horizontalScrollBar()->setValue(0);
    SqlTable &images = m_arc.TImmagini;
    ControlsDisabled off(images); // its views stay put while the strip reads the rows
    const QList<CoverImages::Row> rows = CoverImages(m_arc).Rows();
    const int n = int(rows.size());
    // Extra slots are deleted from the end; the others are reused, so views already showing their
    // file as on disk keep their picture.
    while (m_slots.size() > n) {
        const Slot s = m_slots.takeLast();
        delete s.view;
        delete s.caption;
    }
    for (int j = int(m_slots.size()) + 1; j <= n; ++j)
        addSlot(j);
    sizeStrip();

    // Every file read once, at the size its largest view needs, the reads
    // spread over the cores and off this thread; views already showing their
    // file as it is on disk keep it.
    ++m_rebuilds;
    // Views queued by an earlier rebuild are dropped; that rebuild's read, if still running, is
    // then ignored by showRead because m_rebuilds has moved on.
    m_waiting.clear();
    QList<QString> files(n);
    QHash<QString, QSize> boxes;
    // For each file, boxes keeps the largest decode limit of its views: a file shown as a 190 x
    // 260 thumbnail and as the 400 x 400 cover is read once, to fit 400 x 400.
    auto need = [&](TXImage *view, const QString &file) {
        if (file.isEmpty()) {
            view->SetFileName(QString());
        } else if (!view->ShowsCurrent(file) || view->IsEmpty()) {
            view->Clear(); // no other item's picture meanwhile
            boxes[file] = boxes.value(file).expandedTo(view->DecodeLimit());
            m_waiting.append({view, file, {}});
        }
    };
    int coverRow = -1;
    for (int k = 0; k < n; ++k) {
        files[k] = ResolveCoverPath(rows.at(k).path);
        if (rows.at(k).kind == CoverImages::FrontCover)
            coverRow = k;
    }
    for (int k = 0; k < n; ++k) {
        const CoverImages::Row &r = rows.at(k);
        Slot &s = m_slots[k];
        // Only a slot whose path resolves to empty gets a border, so it still shows where the
        // picture would be.
        s.view->SetBorder(files.at(k).isEmpty());
        need(s.view, files.at(k));
        s.view->setToolTip(r.path);
        // Only when need has just queued this view is the stored path kept, as the tooltip
        // showRead sets again.
        if (!m_waiting.isEmpty() && m_waiting.last().view == s.view)
            m_waiting.last().hint = r.path;
        // The tag feeds ShowBig and the id feeds the menu commands, both the row's id.
        s.view->SetTag(r.id);
        s.id = r.id;
        s.caption->setText(CoverImages::KindText(r.kind));
        s.caption->show();
    }
    // The last front cover in ID order is the one shown.
    if (coverRow >= 0) {
        need(m_cover, files.at(coverRow));
        m_cover->setToolTip(rows.at(coverRow).path);
        if (!m_waiting.isEmpty() && m_waiting.last().view == m_cover)
            m_waiting.last().hint = rows.at(coverRow).path;
    } else {
        // With no front cover the cover view is emptied but not hidden.
        m_cover->Clear();
        m_cover->setToolTip(QString());
    }
    // Every view is current or empty: no read is started and PicturesPending stays false.
    if (m_waiting.isEmpty())
        return;
    QList<ImageFiles::FittingRead> requests;
    // One request per distinct file, with the largest box any of its views needs.
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it)
        requests.append({it.key(), it.value(), {}, {}});
    // One watcher per rebuild: a later rebuild's pictures replace an earlier one's.
    const int rebuild = m_rebuilds;
    auto *watcher = new QFutureWatcher<QList<ImageFiles::FittingRead>>(this);
    // The rebuild's number is captured so showRead can tell a late result from the current one;
    // the watcher deletes itself in either case.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, rebuild] {
        showRead(rebuild, watcher->result());
        watcher->deleteLater();
    });
    // A QPointer: it turns null once the watcher is deleted, and WaitForPictures then does
    // nothing.
    m_reading = watcher;
    // The request list is captured by value, so the read does not depend on this call's locals.
    watcher->setFuture(QtConcurrent::run(&m_rebuildPool, [requests] { return ImageFiles::LoadFittingAll(requests); }));
}

void ImagePage::WaitForPictures()
{
    if (m_reading) {
        // Blocks the calling thread until the read ends; the finished signal that follows finds
        // m_waiting already emptied by showRead and does nothing.
        m_reading->waitForFinished();
        showRead(m_rebuilds, m_reading->result());
    }
}

void ImagePage::showRead(int rebuild, const QList<ImageFiles::FittingRead> &reads)
{
    if (rebuild != m_rebuilds || m_waiting.isEmpty())
        return; // an earlier item's pictures, or shown already
    // Keyed by file, so several views of one file take the same read.
    QHash<QString, ImageFiles::FittingRead> read;
    for (const ImageFiles::FittingRead &r : reads)
        read.insert(r.file, r);
    for (const Waiting &w : std::as_const(m_waiting))
        if (w.view) {
            // A file with no result gives an empty read, so SetDecoded keeps the name but shows no
            // picture.
            const ImageFiles::FittingRead r = read.value(w.file);
            w.view->SetDecoded(w.file, r.image, r.fullSize);
            w.view->setToolTip(w.hint);
        }
    m_waiting.clear();
}

void ImagePage::Acquire()
{
    // The strip is rebuilt whatever the window's result, since the window adds its saved files to
    // the item itself.
    AcquireWindow()->exec();
    Rebuild();
}

void ImagePage::AttachFile()
{
    CoverImages images(m_arc);
    QString file;
    // Until a file that can be attached is chosen, or the dialog is cancelled.
    for (;;) {
        // The first dialog starts in the configured covers folder, later ones in the folder of the
        // last chosen file, even when that file was refused.
        const QString start = m_attachUsed ? m_lastFolder : prefs().CopertinePathAbs;
        file = userDialogs().openFile(QStringLiteral("Scegli un'immagine"), start, ImageFiles::OpenFilter());
        // An empty name means the dialog was cancelled: nothing is added.
        if (file.isEmpty())
            return;
        m_attachUsed = true;
        m_lastFolder = QFileInfo(file).absolutePath();
        // A non-empty problem text means the file cannot be attached; the dialog opens again.
        const QString problem = ImageFiles::Problem(file);
        if (!problem.isEmpty()) {
            userDialogs().message(QStringLiteral("Errore:"), problem, UserDialogs::Icon::Error);
            continue;
        }
        // The path stored is the cover-relative one, so its length is what is checked against the
        // limit.
        if (CoverRelativePath(file).size() > CoverImages::MaxPathLength) {
            userDialogs().message(QStringLiteral("Errore:"), CoverImages::PathTooLongText(file),
                                  UserDialogs::Icon::Error);
            continue;
        }
        // A file already linked elsewhere needs a Yes; any other answer opens the dialog again
        // rather than leaving.
        const QList<CoverImages::Use> others = images.OtherUses(file);
        if (!others.isEmpty() && userDialogs().ask(QStringLiteral("Attenzione:"),
                                                   CoverImages::UsesText(file, others) +
                                                       QStringLiteral(" Vuoi collegarlo anche a questo libro?"),
                                                   UserDialogs::Icon::Warning, UserDialogs::Yes | UserDialogs::No,
                                                   UserDialogs::No) != UserDialogs::Yes)
            continue;
        break;
    }
    // A negative id means the row was not added; the strip is rebuilt either way.
    if (images.AddImage(file) < 0)
        userDialogs().message(
            QStringLiteral("Errore:"),
            QStringLiteral("L'immagine %1 non è stata aggiunta al libro.").arg(QDir::toNativeSeparators(file)),
            UserDialogs::Icon::Error);
    Rebuild();
}

void ImagePage::DeleteImage(int slot)
{
    // An out-of-range slot, including -1 before any right-click, is ignored.
    if (slot < 0 || slot >= m_slots.size())
        return;
    if (userDialogs().ask(QStringLiteral("Attenzione:"), QStringLiteral("Vuoi davvero cancellare l'immagine"),
                          UserDialogs::Icon::Warning, UserDialogs::Yes | UserDialogs::No,
                          UserDialogs::No) != UserDialogs::Yes)
        return;
    const bool deleted = CoverImages(m_arc).Delete(m_slots.at(slot).id);
    // The data module's after-delete hook rebuilds when it is ours.
    if (!deleted || !m_ownsHook)
        Rebuild();
}

void ImagePage::ChangeKind(int slot, int kind)
{
    if (slot < 0 || slot >= m_slots.size())
        return;
    // SetKind's result is not checked; the rebuild shows whatever the rows now hold.
    CoverImages(m_arc).SetKind(m_slots.at(slot).id, kind);
    Rebuild();
}

void ImagePage::ShowBig(TXImage *view)
{
    // Nothing opens for a view with no row yet (tag -1) or with no picture.
    if (!view || view->Tag() < 0 || view->IsEmpty())
        return;
    QString title;
    // The caption is the book's TITOLO only when the book table is open and has a row; otherwise
    // it is empty.
    if (m_arc.TLibri.Active() && !m_arc.TLibri.IsEmpty())
        title = m_arc.TLibri.FieldByName(QStringLiteral("TITOLO")).AsString();
    BigWindow()->ShowImage(*view, title);
}
