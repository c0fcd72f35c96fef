/*
 * Runs the "Inserisci immagine" dialog: it lists scanners and cameras, shows a live preview or a
 * scan, and passes rotate, import, save and insert to an ImageAcquisition that holds the picture
 * and the device state. Slow work runs off the GUI thread through three QFutureWatchers, for
 * device search, scanning and barcode reading, and each one reports to a finished slot on the GUI
 * thread. During a scan, the worker and a 100 ms timer share a cancel flag and a progress value,
 * and every widget in m_lockedWhileScanning stays disabled until scanDone. The destructor waits
 * for all three workers and then releases the acquisition before the devices it uses.
 */
#include "images/AcquireWindow.h"

#include "core/ScopedValue.h"
#include "core/Seams.h"
#include "images/ImageView.h"
#include "images/ScanOptionsPanel.h"
#include "images/engine/QtVideoSource.h"
#include "images/engine/SaneScanner.h"
#include "widgets/ToolButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

// This constructor delegates with null devices, so the other constructor skips build(). Here the
// window creates its own Qt video source and SANE scanner, then the acquisition that uses them,
// and only then builds the widgets.
TFImmagine::TFImmagine(TArc &arc, QWidget *parent) : TFImmagine(arc, nullptr, nullptr, parent)
{
    m_ownVideo = std::make_unique<QtVideoSource>();
    m_ownScanner = std::make_unique<SaneScanner>();
    m_acq = std::make_unique<ImageAcquisition>(arc, m_ownVideo.get(), m_ownScanner.get());
    build();
}

TFImmagine::TFImmagine(TArc &arc, VideoSource *video, ScannerSource *scanner, QWidget *parent)
    : PlacedDialog(parent), m_arc(arc)
{
    setObjectName(QStringLiteral("FImmagine"));
    setWindowTitle(QStringLiteral("Inserisci immagine"));
    // With both devices null, m_acq and the widgets are left for the delegating constructor to
    // create.
    if (video || scanner) {
        m_acq = std::make_unique<ImageAcquisition>(arc, video, scanner);
        build();
    }
}

TFImmagine::~TFImmagine()
{
    // The workers use the devices: let them end first.
    m_cancelScan = true;
    // The cancel flag is set before this wait, so a scan that checks it can return early instead
    // of running to its end.
    m_scan.waitForFinished();
    m_search.waitForFinished();
    m_codeRead.waitForFinished();
    m_acq.reset(); // before the devices it uses
}

QString TFImmagine::SearchingText()
{
    return QStringLiteral("Ricerca dispositivi...");
}

void TFImmagine::build()
{
    // Every new picture is shown, but only live frames go on to the barcode reader, and readCode
    // throttles even those.
    m_acq->OnPicture = [this] {
        m_view->SetPicture(m_acq->Picture());
        if (m_acq->Live())
            readCode(m_acq->Picture());
    };
    m_acq->OnLiveStarted = [this] {
        m_view->SetZoomMode(zm100);
        // A new preview tells again a code it had told before.
        m_lastCode.clear();
    };
    // One thread for code reading, and readCode also skips frames while a read is running, so
    // decodes never run side by side.
    m_codePool.setMaxThreadCount(1);
    connect(&m_codeRead, &QFutureWatcher<QString>::finished, this, &TFImmagine::codeRead);

    m_devices = new QListWidget(this);
    m_devices->setObjectName(QStringLiteral("lbDevices"));
    // deviceClicked itself ignores clicks that come while the list is being refilled.
    connect(m_devices, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { deviceClicked(m_devices->row(item)); });
    // A double-click lists the devices again and chooses the same one.
    connect(m_devices, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        m_reselect = item->text();
        startSearch();
    });
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("lMotivo"));
    m_note->setWordWrap(true);
    m_note->setMaximumWidth(220);
    m_note->hide();
    m_refreshButton = new QPushButton(QStringLiteral("Cerca di nuovo"), this);
    m_refreshButton->setObjectName(QStringLiteral("bAggiorna"));
    m_refreshButton->setToolTip(QStringLiteral("Cerca di nuovo scanner e videocamere"));
    connect(m_refreshButton, &QPushButton::clicked, this, [this] {
        const int row = m_acq->SelectedIndex();
        // The selected device's text is kept so that searchDone can choose it again in the new
        // list; it is empty when nothing is selected.
        m_reselect = row >= 0 ? m_acq->Devices().at(row).text : QString();
        startSearch();
    });

    m_view = new TXImage(this);
    m_view->setObjectName(QStringLiteral("Image"));
    m_view->SetPopupMenuFlags(0);
    m_view->SetBorder(true);
    m_videoMenu = new QMenu(this);
    m_videoMenu->setObjectName(QStringLiteral("pmVideo"));

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("pbScansione"));
    // The range 0..1000 turns the scanner's fraction into tenths of a percent: 0.25 becomes 250.
    m_progressBar->setRange(0, 1000);
    m_progressBar->setTextVisible(false);
    m_stopButton = new QPushButton(QStringLiteral("Interrompi"), this);
    m_stopButton->setObjectName(QStringLiteral("bInterrompi"));
    m_stopButton->setAutoDefault(false);
    // Stop only sets the flag; the worker sees it, and scanDone unlocks the window.
    connect(m_stopButton, &QPushButton::clicked, this, [this] { m_cancelScan = true; });
    m_progressBar->hide();
    m_stopButton->hide();
    m_progressTimer.setInterval(100);
    connect(&m_progressTimer, &QTimer::timeout, this, &TFImmagine::showProgress);

    m_options = new ScanOptionsPanel(this);
    m_options->setMinimumWidth(260);
    m_options->hide();
    connect(m_options, &ScanOptionsPanel::optionChanged, this, &TFImmagine::optionChanged);

    m_acquireButton = new QPushButton(QStringLiteral("&Acquisisci"), this);
    m_acquireButton->setObjectName(QStringLiteral("bAcquisisci"));
    auto *importButton = new QPushButton(QStringLiteral("Importa"), this);
    importButton->setObjectName(QStringLiteral("bImporta"));
    auto *saveButton = new QPushButton(QStringLiteral("Salva"), this);
    saveButton->setObjectName(QStringLiteral("bSalva"));
    auto *insertButton = new QPushButton(QStringLiteral("Inserisci"), this);
    insertButton->setObjectName(QStringLiteral("bInserisci"));
    auto *closeButton = new QPushButton(QStringLiteral("&Chiudi"), this);
    closeButton->setObjectName(QStringLiteral("bChiudi"));
    // With autoDefault off, a button does not become the one Enter presses just because it has
    // focus.
    for (QPushButton *b : {m_acquireButton, importButton, saveButton, insertButton, closeButton, m_refreshButton})
        b->setAutoDefault(false);

    // One row per rotation button: object name, tooltip, label and the degrees passed to Rotate.
    const struct
    {
        const char *name;
        const char *hint;
        const char *text;
        int degrees;
    } rotations[] = {
        {"sbRuota90", "Ruota 90° in senso antiorario", "↺", 90},
        {"sbRuota180", "Ruota 180°", "180°", 180},
        {"sbRuota270", "Ruota 90° in senso orario", "↻", 270},
    };
    auto *rotationRow = new QHBoxLayout;
    for (const auto &r : rotations) {
        QToolButton *b =
            NamedToolButton(this, QString::fromLatin1(r.name), QString::fromUtf8(r.text), QString::fromUtf8(r.hint));
        // Copied so that the lambda captures a plain int and not a reference into the loop.
        const int degrees = r.degrees;
        connect(b, &QToolButton::clicked, this, [this, degrees] {
            m_acq->Rotate(degrees);
            refreshState();
        });
        rotationRow->addWidget(b);
        m_lockedWhileScanning << b;
    }
    rotationRow->addStretch(1);

    connect(m_acquireButton, &QPushButton::clicked, this, &TFImmagine::acquireClicked);
    connect(importButton, &QPushButton::clicked, this, [this] {
        m_acq->Import();
        refreshState();
    });
    connect(saveButton, &QPushButton::clicked, this, [this] {
        m_acq->Save();
        refreshState();
    });
    connect(insertButton, &QPushButton::clicked, this, [this] {
        m_acq->Insert();
        refreshState();
    });
    connect(closeButton, &QPushButton::clicked, this, &TFImmagine::closeClicked);
    // The device list, the refresh, acquire, import, save and insert buttons, the options panel
    // and the three rotation buttons are disabled during a scan; Close and Stop stay usable.
    m_lockedWhileScanning << m_devices << m_refreshButton << m_acquireButton << importButton << saveButton
                          << insertButton << m_options;

    auto *side = new QVBoxLayout;
    side->addWidget(m_devices, 1);
    side->addWidget(m_note);
    side->addWidget(m_refreshButton);
    for (QPushButton *b : {m_acquireButton, importButton, saveButton, insertButton})
        side->addWidget(b);
    side->addLayout(rotationRow);
    side->addWidget(closeButton);
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progressBar, 1);
    progressRow->addWidget(m_stopButton);
    m_codeNote = new QLabel(this);
    m_codeNote->setObjectName(QStringLiteral("lCodice"));
    m_codeNote->hide();
    auto *centre = new QVBoxLayout;
    centre->addWidget(m_view, 1);
    centre->addWidget(m_codeNote);
    centre->addLayout(progressRow);
    auto *h = new QHBoxLayout(this);
    h->addLayout(side);
    h->addLayout(centre, 1);
    h->addWidget(m_options);
    resize(900, 560);
}

void TFImmagine::startSearch()
{
    // Only one search at a time, and none during a scan, since both use the devices.
    if (m_search.isRunning() || m_scan.isRunning())
        return;
    // deviceClicked returns at once while m_filling is set.
    m_filling = true;
    m_devices->clear();
    auto *item = new QListWidgetItem(SearchingText(), m_devices);
    // The placeholder row can be neither selected nor clicked.
    item->setFlags(Qt::NoItemFlags);
    m_filling = false;
    m_note->hide();
    m_refreshButton->setEnabled(false);
    ImageAcquisition *acq = m_acq.get();
    // UniqueConnection stops repeated searches from connecting searchDone more than once, which
    // would otherwise run it once per connection.
    connect(&m_search, &QFutureWatcher<QStringList>::finished, this, &TFImmagine::searchDone, Qt::UniqueConnection);
    // The worker captures only the acquisition pointer; ListScanners runs on a pool thread, and
    // its list comes back through m_search.
    m_search.setFuture(QtConcurrent::run([acq] { return acq->ListScanners(); }));
}

void TFImmagine::searchDone()
{
    // Listed() is false only before the first list: that list picks the remembered device, and
    // later lists choose again by the text in m_reselect.
    const bool first = !m_acq->Listed();
    m_acq->DevicesListed(m_search.result());
    if (first) {
        m_acq->SelectRemembered();
    } else if (!m_reselect.isEmpty()) {
        // Chosen again, keeping the video format.
        for (int i = 0; i < m_acq->Devices().size(); ++i)
            if (m_acq->Devices().at(i).text == m_reselect)
                m_acq->SelectDevice(i, false);
    }
    // Cleared so that a later search chooses nothing again unless it is asked to.
    m_reselect.clear();
    m_refreshButton->setEnabled(true);
    fillDevices();
    rebuildVideoMenu();
    updateOptions();
    refreshState();
}

void TFImmagine::fillDevices()
{
    m_filling = true;
    m_devices->clear();
    for (const DeviceEntry &e : m_acq->Devices())
        m_devices->addItem(e.text);
    // When no device is selected, the index passed is -1, which leaves no row current.
    m_devices->setCurrentRow(m_acq->SelectedIndex());
    m_filling = false;
    const QString reason = m_acq->NoDeviceReason();
    m_note->setText(reason);
    // The note appears only when the reason text is not empty.
    m_note->setVisible(!reason.isEmpty());
}

void TFImmagine::refreshState()
{
    m_acquireButton->setText(m_acq->ButtonCaption());
}

void TFImmagine::updateOptions()
{
    // The options panel holds scanner options only; for any other kind of device it is emptied and
    // hidden.
    const bool scanner = m_acq->Kind() == DeviceKind::Scanner;
    m_options->SetOptions(scanner ? m_acq->ScanOptions() : QList<ScanOption>());
    m_options->setVisible(scanner);
}

void TFImmagine::rebuildVideoMenu()
{
    m_videoMenu->clear();
    // Only video devices get the popup menu; for any other kind the view's menu is removed.
    if (m_acq->Kind() != DeviceKind::Video) {
        m_view->SetPopupMenu(nullptr);
        return;
    }
    if (VideoSource *video = m_acq->Video()) {
        const QStringList dialogs = video->PropertyDialogs();
        for (const QString &d : dialogs)
            m_videoMenu->addAction(d, this, [video, d] { video->ShowPropertyDialog(d); });
        if (!dialogs.isEmpty())
            m_videoMenu->addSeparator();
    }
    const QList<VideoFormat> formats = m_acq->Formats();
    for (int i = 0; i < formats.size(); ++i) {
        QAction *a = m_videoMenu->addAction(formats.at(i).caption());
        // The format's index is stored on the action and also captured by the lambda that chooses
        // it.
        a->setData(i);
        connect(a, &QAction::triggered, this, [this, i] {
            m_acq->ChooseFormat(i);
            refreshState();
        });
    }
    m_view->SetPopupMenu(m_videoMenu);
}

void TFImmagine::showEvent(QShowEvent *event)
{
    PlacedDialog::showEvent(event);
    // Spontaneous show events come from the window system; only a show made by the program
    // restores the state and lists the devices.
    if (event->spontaneous())
        return;
    m_acq->Restore();
    // The devices are listed once per window; "Cerca di nuovo" lists them again.
    if (!m_acq->Listed())
        startSearch();
    else if (!m_search.isRunning())
        fillDevices();
    rebuildVideoMenu();
    updateOptions();
    refreshState();
    // Focus on the list would highlight its first device as if it were chosen.
    m_acquireButton->setFocus();
}

void TFImmagine::deviceClicked(int row)
{
    // Clicks during a refill, during a search, or on the row already selected change nothing.
    if (m_filling || m_search.isRunning() || row == m_acq->SelectedIndex())
        return;
    // When the current picture cannot be left, the list's highlight goes back to the device still
    // selected.
    if (!m_acq->CanLeavePicture()) {
        m_devices->setCurrentRow(m_acq->SelectedIndex());
        return;
    }
    m_acq->SelectDevice(row, true);
    rebuildVideoMenu();
    updateOptions();
    refreshState();
}

void TFImmagine::optionChanged(const QString &name, const QVariant &value)
{
    QString error;
    // On failure, SetScanOption has filled ERROR with the text that is shown.
    if (!m_acq->SetScanOption(name, value, &error))
        userDialogs().message(QStringLiteral("Errore:"), error, UserDialogs::Icon::Error);
    // One setting can change others (a mode its resolutions): shown anew once
    // the editor that announced it has returned.
    QTimer::singleShot(0, this, &TFImmagine::updateOptions);
}

void TFImmagine::acquireClicked()
{
    // Only a scanner goes through the worker thread; any other device acquires at once on the GUI
    // thread.
    if (m_acq->Kind() == DeviceKind::Scanner)
        startScan();
    else
        m_acq->Acquire();
    refreshState();
}

void TFImmagine::startScan()
{
    if (m_scan.isRunning())
        return;
    // Reset before the worker starts, so a Stop or progress from an earlier scan does not carry
    // over.
    m_cancelScan = false;
    m_progress = 0;
    for (QWidget *w : m_lockedWhileScanning)
        w->setEnabled(false);
    m_progressBar->setValue(0);
    m_progressBar->show();
    m_stopButton->show();
    m_progressTimer.start();
    connect(&m_scan, &QFutureWatcher<ImageAcquisition::ScanResult>::finished, this, &TFImmagine::scanDone,
            Qt::UniqueConnection);
    const ImageAcquisition *acq = m_acq.get();
    // The worker uses this only through the two callbacks: one reads m_cancelScan, the other
    // stores the fraction times 1000, or -1 when it is negative, so 0.42 becomes 420. The
    // destructor waits on m_scan, so the window outlives the worker.
    m_scan.setFuture(QtConcurrent::run([this, acq] {
        return acq->Scan([this] { return m_cancelScan.load(); },
                         [this](double f) { m_progress = f < 0 ? -1 : int(f * 1000); });
    }));
}

void TFImmagine::showProgress()
{
    // Read once, so the range and the value come from the same reading of a value the worker keeps
    // changing.
    const int p = m_progress;
    if (p < 0) {
        m_progressBar->setRange(0, 0); // the driver does not know how long
    } else {
        // The range is set on every tick, so a bar that went busy returns to a measured bar once
        // the driver reports a fraction again.
        m_progressBar->setRange(0, 1000);
        m_progressBar->setValue(p);
    }
}

void TFImmagine::scanDone()
{
    m_progressTimer.stop();
    m_progressBar->hide();
    m_stopButton->hide();
    for (QWidget *w : m_lockedWhileScanning)
        w->setEnabled(true);
    // The result is read on the GUI thread after the worker has finished and is handed to the
    // acquisition.
    m_acq->ScanFinished(m_scan.result());
    refreshState();
}

void TFImmagine::readCode(const QImage &frame)
{
    // No read without a reader, while OnCodeRead is running, or while a read is already in
    // progress.
    if (!ReadCode || m_tellingCode || m_codeRead.isRunning())
        return;
    // At most one frame per CodeReadIntervalMs; the timer is invalid before the first read, so the
    // first frame always passes.
    if (m_codeClock.isValid() && m_codeClock.elapsed() < CodeReadIntervalMs)
        return;
    m_codeClock.start();
    // The lambda copies ReadCode and the frame, so the worker touches no member of the window.
    m_codeRead.setFuture(QtConcurrent::run(&m_codePool, [read = ReadCode, frame] { return read(frame); }));
}

void TFImmagine::codeRead()
{
    const QString code = m_codeRead.result();
    // A frame read while the window was being closed no longer speaks for the user.
    if (code.isEmpty() || code == m_lastCode || !isVisible())
        return;
    // Remembered so that the same code in the next frames is told only once; OnLiveStarted clears
    // it.
    m_lastCode = code;
    m_codeNote->setText(QStringLiteral("Codice a barre letto: ISBN %1").arg(code));
    m_codeNote->show();
    if (OnCodeRead) {
        // While OnCodeRead runs, readCode starts no new read; ScopedMark clears the mark again on
        // every way out.
        ScopedMark telling(m_tellingCode, true);
        OnCodeRead(code);
    }
}

void TFImmagine::closeClicked()
{
    // reject() goes through done(), so the Close button meets the same scan and CanClose checks as
    // any other way of closing.
    reject();
}

void TFImmagine::done(int result)
{
    // While a scanner reads, closing stops the scan instead.
    if (m_scan.isRunning()) {
        m_cancelScan = true;
        return;
    }
    // When the acquisition refuses, the window stays open.
    if (!m_acq->CanClose())
        return;
    // The acquisition is told it was closed before the dialog actually closes.
    m_acq->Closed();
    PlacedDialog::done(result);
}
