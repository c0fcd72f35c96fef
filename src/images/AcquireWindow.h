#pragma once
// TFImmagine ("Inserisci immagine"): takes a picture from a video input or a
// scanner, or loads one from a file, rotates it, saves it, and adds the saved
// file to the item being edited.
#include <QDialog>

#include <memory>

class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;
class ImageAcquisition;
class ScannerSource;
class TArc;
class TXImage;
class VideoSource;

class TFImmagine : public QDialog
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

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build();
    void fillDevices();
    void refreshState();
    void rebuildVideoMenu();
    void deviceClicked(int row);
    void deviceDoubleClicked();
    void acquireClicked();
    void closeClicked();

    TArc &m_arc;
    std::unique_ptr<VideoSource> m_ownVideo;
    std::unique_ptr<ScannerSource> m_ownScanner;
    std::unique_ptr<ImageAcquisition> m_acq;
    QListWidget *m_devices = nullptr;
    TXImage *m_view = nullptr;
    QPushButton *m_acquireButton = nullptr;
    QMenu *m_videoMenu = nullptr;
    bool m_scanning = false;
    bool m_cancelScan = false;
    bool m_filling = false;
};
