#pragma once
// TFImmagine ("Inserisci immagine"): takes a picture from a video input or a
// scanner, or loads one from a file, rotates it, saves it, and adds the saved
// file to the item being edited. Scanners are listed and read on a worker
// thread, so the window never stops answering while a driver searches or scans.
// The camera view's frames are also read for a book's barcode, off the
// window's thread, when a code reader is given.
#include "images/engine/ImageAcquisition.h"
#include "widgets/PlacedDialog.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class ScanOptionsPanel;
class ScannerSource;
class TArc;
class TXImage;
class VideoSource;

class TFImmagine : public PlacedDialog
{
    Q_OBJECT
public:
    // The system's devices: Qt Multimedia video inputs and SANE scanners.
    explicit TFImmagine(TArc &arc, QWidget *parent = nullptr);
    // Given devices (either may be null); they must outlive the window.
    TFImmagine(TArc &arc, VideoSource *video, ScannerSource *scanner, QWidget *parent = nullptr);
    ~TFImmagine() override;

    ImageAcquisition &Acquisition() const { return *m_acq; }
    QListWidget *DeviceList() const { return m_devices; }
    TXImage *Picture() const { return m_view; }
    QPushButton *AcquireButton() const { return m_acquireButton; }
    QMenu *VideoMenu() const { return m_videoMenu; }
    ScanOptionsPanel *ScanOptions() const { return m_options; }
    QProgressBar *ScanProgress() const { return m_progressBar; }
    QLabel *DeviceNote() const { return m_note; }
    // What was read from the camera view's barcode, hidden until a code is read.
    QLabel *CodeNote() const { return m_codeNote; }
    // Whether a frame is being read for a barcode.
    bool ReadingCode() const { return m_codeRead.isRunning(); }
    // Whether the device list is being made, or a scanner is reading.
    bool Searching() const { return m_search.isRunning(); }
    bool Scanning() const { return m_scan.isRunning(); }

    // "Ricerca dispositivi...": the list's text while it is being made.
    static QString SearchingText();

    void done(int result) override;

    // Reads a book's code from a camera frame, empty when there is none; runs
    // on a worker thread. Unset: frames are only shown.
    std::function<QString(const QImage &)> ReadCode;
    // A code read from the camera view, on the window's thread; a code is told
    // once while it stays in view, and frames are not read while this runs.
    std::function<void(const QString &)> OnCodeRead;
    // At most one frame is read in this time, and never two at once: the
    // frames that come meanwhile are only shown.
    static constexpr int CodeReadIntervalMs = 300;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void startSearch();
    void searchDone();
    void fillDevices();
    void refreshState();
    void updateOptions();
    void rebuildVideoMenu();
    void deviceClicked(int row);
    void acquireClicked();
    void startScan();
    void scanDone();
    void showProgress();
    void optionChanged(const QString &name, const QVariant &value);
    void closeClicked();
    void readCode(const QImage &frame);
    void codeRead();

    TArc &m_arc;
    std::unique_ptr<VideoSource> m_ownVideo;
    std::unique_ptr<ScannerSource> m_ownScanner;
    std::unique_ptr<ImageAcquisition> m_acq;
    QListWidget *m_devices = nullptr;
    QLabel *m_note = nullptr;
    QPushButton *m_refreshButton = nullptr;
    TXImage *m_view = nullptr;
    QPushButton *m_acquireButton = nullptr;
    QList<QWidget *> m_lockedWhileScanning;
    QMenu *m_videoMenu = nullptr;
    ScanOptionsPanel *m_options = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QPushButton *m_stopButton = nullptr;
    QFutureWatcher<QStringList> m_search;
    QFutureWatcher<ImageAcquisition::ScanResult> m_scan;
    QString m_reselect; // the entry to choose again once the list is made anew
    std::atomic<bool> m_cancelScan{false};
    std::atomic<int> m_progress{0}; // per mille, -1 when the driver cannot tell
    QTimer m_progressTimer;
    bool m_filling = false;
    QLabel *m_codeNote = nullptr;
    QThreadPool m_codePool; // one reader, so frames never queue up on a busy machine
    QFutureWatcher<QString> m_codeRead;
    QElapsedTimer m_codeClock;
    QString m_lastCode;
    bool m_tellingCode = false;
};
