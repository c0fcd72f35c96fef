#include "images/engine/ImageAcquisition.h"

#include "catalogue/CoverImages.h"
#include "core/Config.h"
#include "core/Seams.h"
#include "images/engine/ImageFiles.h"
#include "images/engine/ScannerSource.h"

#include <QTransform>

namespace {
const QString kAcquire = QStringLiteral("&Acquisisci");
const QString kLive = QStringLiteral("&Live");
} // namespace

ImageAcquisition::ImageAcquisition(TArc &arc, VideoSource *video, ScannerSource *scanner)
    : m_arc(arc), m_video(video), m_scanner(scanner)
{
    if (m_video)
        m_video->OnFrame = [this](const QImage &frame) {
            if (!m_live)
                return;
            m_picture = frame;
            if (OnPicture)
                OnPicture();
        };
}

ImageAcquisition::~ImageAcquisition()
{
    stopLive();
    if (m_video)
        m_video->OnFrame = nullptr;
}

int ImageAcquisition::RebuildDevices()
{
    const QString previous = m_selected >= 0 && m_selected < m_devices.size() ? m_devices.at(m_selected).text : QString();
    m_devices = DeviceChoice::List(m_video, m_scanner);
    m_selected = -1;
    for (int i = 0; i < m_devices.size(); ++i)
        if (!previous.isEmpty() && m_devices.at(i).text == previous)
            m_selected = i;
    return m_selected;
}

void ImageAcquisition::Restore()
{
    stopLive();
    m_selected = -1;
    m_kind = DeviceKind::None;
    m_name.clear();
    RebuildDevices();
    const RememberedDevice r = DeviceChoice::Parse(prefs().Scanner);
    const QString prefix = r.kind == DeviceKind::Video ? QStringLiteral("W ") : QStringLiteral("S ");
    for (int i = 0; r.kind != DeviceKind::None && i < m_devices.size(); ++i) {
        if (m_devices.at(i).text != prefix + r.name)
            continue;
        if (r.kind == DeviceKind::Video) {
            m_format = r.formatIndex;
            SelectDevice(i, false);
        } else if (m_scanner && m_scanner->Select(r.name)) {
            SelectDevice(i, false);
        }
        break;
    }
    m_caption = kAcquire;
    m_unsaved = false;
}

void ImageAcquisition::SelectDevice(int index, bool fresh)
{
    if (index < 0 || index >= m_devices.size())
        return;
    stopLive();
    const DeviceEntry &e = m_devices.at(index);
    m_selected = index;
    m_kind = e.kind;
    m_name = e.name();
    if (m_kind == DeviceKind::Video) {
        if (fresh)
            m_format = 0;
        startLive();
        remember(DeviceChoice::VideoPreference(m_format, m_name));
    } else {
        m_picture = QImage();
        if (OnPicture)
            OnPicture();
        if (m_scanner)
            m_scanner->Select(m_name);
        remember(DeviceChoice::ScannerPreference(m_name));
    }
    m_caption = kAcquire;
    m_unsaved = false;
}

QList<VideoFormat> ImageAcquisition::Formats() const
{
    return m_video && m_kind == DeviceKind::Video ? m_video->Formats(m_name) : QList<VideoFormat>();
}

void ImageAcquisition::ChooseFormat(int index)
{
    if (m_kind != DeviceKind::Video)
        return;
    m_format = index;
    startLive();
    remember(DeviceChoice::VideoPreference(m_format, m_name));
}

void ImageAcquisition::remember(const QString &preference)
{
    prefs().Scanner = preference;
    SavePreferences(false);
}

void ImageAcquisition::startLive()
{
    stopLive();
    if (!m_video || m_kind != DeviceKind::Video)
        return;
    // Live before starting: a device may hand over its first frame at once.
    m_live = true;
    try {
        m_live = m_video->Start(m_name, m_format);
    } catch (...) {
        // A device that refuses to start leaves the picture as it was.
        m_live = false;
    }
    if (m_live && OnLiveStarted)
        OnLiveStarted();
}

void ImageAcquisition::stopLive()
{
    if (m_live && m_video)
        m_video->Stop();
    m_live = false;
}

void ImageAcquisition::Acquire(const std::function<bool()> &cancelled)
{
    if (m_kind == DeviceKind::Video) {
        if (m_live) {
            stopLive();
            m_caption = kLive;
            m_unsaved = true;
        } else {
            startLive();
            m_caption = kAcquire;
            m_unsaved = false;
        }
    } else if (m_kind == DeviceKind::Scanner && m_scanner) {
        const QImage scanned = m_scanner->Acquire(cancelled);
        if (!scanned.isNull())
            SetPicture(scanned);
        m_unsaved = !scanned.isNull();
    }
}

void ImageAcquisition::Freeze()
{
    if (m_live) {
        stopLive();
        m_caption = kLive;
    }
}

void ImageAcquisition::SetPicture(const QImage &picture)
{
    m_picture = picture;
    if (OnPicture)
        OnPicture();
}

bool ImageAcquisition::Import()
{
    Freeze();
    const QString file =
        userDialogs().openFile(QStringLiteral("Scegli un'immagine"), prefs().CopertinePathAbs, ImageFiles::OpenFilter());
    if (file.isEmpty())
        return false;
    const QImage image = ImageFiles::Load(file);
    if (image.isNull())
        return false;
    SetPicture(image);
    m_unsaved = true;
    return true;
}

QString ImageAcquisition::Save()
{
    Freeze();
    const QString start = m_saveUsed ? QString() : prefs().CopertinePathAbs;
    m_saveUsed = true;
    QString file = userDialogs().saveFile(QStringLiteral("Salva immagine connome"), start, ImageFiles::SaveFilter(),
                                          ImageFiles::SaveExtensions().first());
    if (file.isEmpty())
        return {};
    file = ImageFiles::WithSaveExtension(file, 0);
    if (!ImageFiles::Save(m_picture, file))
        return {};
    m_unsaved = false;
    return file;
}

bool ImageAcquisition::Insert()
{
    const QString file = Save();
    if (file.isEmpty())
        return false;
    return CoverImages(m_arc).AddImage(file) >= 0;
}

void ImageAcquisition::Rotate(int degreesCounterClockwise)
{
    Freeze();
    if (m_picture.isNull())
        return;
    // QTransform turns clockwise for positive angles on screen coordinates.
    SetPicture(m_picture.transformed(QTransform().rotate(-degreesCounterClockwise), Qt::FastTransformation));
}

bool ImageAcquisition::CanClose()
{
    if (!m_unsaved)
        return true;
    return userDialogs().message(QStringLiteral("Attenzione:"),
                                 QStringLiteral("L'immagine non è stata salvata, vuoi uscire comunque?"),
                                 UserDialogs::Icon::Warning, UserDialogs::Yes | UserDialogs::No) == UserDialogs::Yes;
}

void ImageAcquisition::Closed()
{
    if (m_kind == DeviceKind::Video)
        stopLive();
}
