#pragma once
// What the acquisition window does, without widgets: the device list and the
// chosen device, live video and its frozen frame, scanning, loading, rotating
// and saving the picture, and adding the saved file to the item being edited.
#include "images/engine/DeviceChoice.h"
#include "images/engine/ScannerSource.h"
#include "images/engine/VideoSource.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

class TArc;

class ImageAcquisition
{
public:
    // VIDEO and SCANNER may be null (no such devices on this system).
    ImageAcquisition(TArc &arc, VideoSource *video, ScannerSource *scanner);
    ~ImageAcquisition();
    ImageAcquisition(const ImageAcquisition &) = delete;
    ImageAcquisition &operator=(const ImageAcquisition &) = delete;

    // The device list. Listing scanners can take seconds (drivers probe the
    // network), so the window runs ListScanners() on a worker thread and
    // hands its result to DevicesListed(); RebuildDevices() does both here.
    QStringList ListScanners() const;
    // The video inputs and SCANNERS become the list; the entry selected
    // before is found again by its text. Returns the index to highlight (-1
    // when gone).
    int DevicesListed(const QStringList &scanners);
    int RebuildDevices();
    // Whether the list was made at least once.
    bool Listed() const { return m_listed; }
    const QList<DeviceEntry> &Devices() const { return m_devices; }
    // Why the list is empty, in Italian; empty when it is not.
    QString NoDeviceReason() const;
    // Opening the window: nothing selected, nothing unsaved; once the list
    // is made, the remembered device is selected again.
    void Restore();
    // Selects the remembered device when listed (a scanner only when its
    // source accepts the stored text).
    void SelectRemembered();

    // The selected scanner's options, and setting one; what the user sets is
    // remembered for that scanner in the settings file and set again when
    // the scanner is chosen. False with ERROR set when refused.
    QList<ScanOption> ScanOptions() const;
    bool SetScanOption(const QString &name, const QVariant &value, QString *error = nullptr);
    // The settings section holding a scanner's remembered options.
    static QString OptionsSection(const QString &scanner);

    // Scanning runs on a worker thread: Scan() there, ScanFinished() here.
    struct ScanResult
    {
        QImage image;
        QString error;
        bool cancelled = false;
    };
    ScanResult Scan(const std::function<bool()> &cancelled, const ScannerSource::Progress &progress = {}) const;
    // The scanned picture is shown and unsaved; a failure is reported.
    void ScanFinished(const ScanResult &result);
    // Choosing entry INDEX: FRESH (a click) resets the video format to 0.
    void SelectDevice(int index, bool fresh);
    // The video format of the popup menu, for the selected video input.
    void ChooseFormat(int index);
    QList<VideoFormat> Formats() const;

    int SelectedIndex() const { return m_selected; }
    DeviceKind Kind() const { return m_kind; }
    QString DeviceName() const { return m_name; }
    int FormatIndex() const { return m_format; }
    bool Live() const { return m_live; }
    bool Unsaved() const { return m_unsaved; }
    QString ButtonCaption() const { return m_caption; }
    const QImage &Picture() const { return m_picture; }
    VideoSource *Video() const { return m_video; }

    // "&Acquisisci" / "&Live": toggle live video, or scan here and now.
    // CANCELLED is polled while a scanner reads.
    void Acquire(const std::function<bool()> &cancelled = {});
    // Stops live video so that the last frame stays as a still picture.
    void Freeze();
    // Loads a picture file chosen by the user; false when cancelled or unreadable.
    bool Import();
    // Saves the picture to a file chosen by the user, in the covers folder
    // first; a file that other items' image rows name is replaced only when
    // the user says so, and those items are then marked changed. FORITEM
    // also refuses a path longer than an image row holds. The file, or
    // empty when cancelled or failed (the unsaved mark then stays as it was).
    QString Save(bool forItem = false);
    // Saves, then adds the file to the item being edited; false when nothing was added.
    bool Insert();
    // Turns the picture counter-clockwise by 90, 180 or 270 degrees.
    void Rotate(int degreesCounterClockwise);
    // Sets the picture (a loaded file, a scan, a frame).
    void SetPicture(const QImage &picture);
    // Closing: asks while the picture is unsaved; false keeps the window open.
    bool CanClose();
    // Choosing another device: asks while the picture is unsaved; false keeps it.
    bool CanLeavePicture();
    // The window closes: a running live preview stops.
    void Closed();

    // The picture changed (new frame, scan, load, rotation).
    std::function<void()> OnPicture;
    // The live preview started: the view shows it at 100 %.
    std::function<void()> OnLiveStarted;

private:
    void startLive();
    void stopLive();
    void remember(const QString &preference);
    void applyRememberedOptions();

    TArc &m_arc;
    VideoSource *m_video;
    ScannerSource *m_scanner;
    QList<DeviceEntry> m_devices;
    int m_selected = -1;
    DeviceKind m_kind = DeviceKind::None;
    int m_format = 0;
    QString m_name;
    QString m_caption = QStringLiteral("&Acquisisci");
    bool m_unsaved = false;
    bool m_live = false;
    bool m_listed = false;
    QImage m_picture;
};
