/*
 * Drives the acquisition window's device list and picture. DevicesListed turns video inputs and
 * scanner sources into prefixed entries, SelectDevice or SelectRemembered picks one, and the
 * chosen kind decides whether Acquire toggles a live video feed or runs a scan. Frames, scans,
 * imports and rotations all land in m_picture and are announced through OnPicture, while m_caption
 * and m_unsaved track the acquire button's text and whether leaving must ask first. Selections and
 * accepted scanner options are written to the preferences and the settings file so later sessions
 * restore them.
 */
#include "images/engine/ImageAcquisition.h"

#include "catalogue/CoverImages.h"
#include "catalogue/CoverPaths.h"
#include "catalogue/data/DataError.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "core/Seams.h"
#include "images/engine/ImageFiles.h"
#include "images/engine/ScannerSource.h"

#include <QDir>
#include <QFileInfo>
#include <QTransform>

namespace {
const QString kAcquire = QStringLiteral("&Acquisisci");
const QString kLive = QStringLiteral("&Live");
const QString kWarning = QStringLiteral("Attenzione:");
const QString kError = QStringLiteral("Errore:");
} // namespace

ImageAcquisition::ImageAcquisition(TArc &arc, VideoSource *video, ScannerSource *scanner)
    : m_arc(arc), m_video(video), m_scanner(scanner)
{
    // Installed only when there is a video source; the m_live check drops frames that arrive after
    // stopLive.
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
    // Stops the feed before unhooking the callback, so a late frame cannot reach an object being
    // destroyed.
    stopLive();
    if (m_video)
        m_video->OnFrame = nullptr;
}

QStringList ImageAcquisition::ListScanners() const
{
    return m_scanner ? m_scanner->Sources() : QStringList();
}

int ImageAcquisition::DevicesListed(const QStringList &scanners)
{
    // The selection is kept by its listed text, not by its index: if "S Foo" was selected and is
    // third in the new list, the result is 2; if it is gone, the result is -1.
    const QString previous =
        m_selected >= 0 && m_selected < m_devices.size() ? m_devices.at(m_selected).text : QString();
    m_devices.clear();
    if (m_video)
        for (const QString &input : m_video->Inputs())
            m_devices.append(DeviceEntry{QStringLiteral("W ") + input, DeviceKind::Video});
    for (const QString &source : scanners)
        m_devices.append(DeviceEntry{QStringLiteral("S ") + source, DeviceKind::Scanner});
    // The device list now counts as listed, so NoDeviceReason may report an empty list and Restore
    // may select the remembered device.
    m_listed = true;
    m_selected = -1;
    for (int i = 0; i < m_devices.size(); ++i)
        if (!previous.isEmpty() && m_devices.at(i).text == previous)
            m_selected = i;
    // Only the index changes here; m_kind and m_name keep the previous device until SelectDevice
    // runs.
    return m_selected;
}

int ImageAcquisition::RebuildDevices()
{
    return DevicesListed(ListScanners());
}

QString ImageAcquisition::NoDeviceReason() const
{
    // Nothing is reported before the first listing or while any device exists; the scanner
    // source's own reason is preferred to the generic text.
    if (!m_listed || !m_devices.isEmpty())
        return {};
    const QString scanners = m_scanner ? m_scanner->NoSourceReason() : QString();
    return scanners.isEmpty() ? QStringLiteral("Nessun dispositivo trovato.") : scanners;
}

void ImageAcquisition::Restore()
{
    stopLive();
    m_selected = -1;
    m_kind = DeviceKind::None;
    m_name.clear();
    // Without a device list there is nothing to match, so the remembered device waits for the next
    // Restore.
    if (m_listed)
        SelectRemembered();
    m_caption = kAcquire;
    m_unsaved = false;
}

void ImageAcquisition::SelectRemembered()
{
    const RememberedDevice r = DeviceChoice::Parse(prefs().Scanner);
    const QString prefix = r.kind == DeviceKind::Video ? QStringLiteral("W ") : QStringLiteral("S ");
    // A preference of kind None skips the loop; only the first entry matching prefix and name is
    // tried.
    for (int i = 0; r.kind != DeviceKind::None && i < m_devices.size(); ++i) {
        if (m_devices.at(i).text != prefix + r.name)
            continue;
        // The remembered format is stored before SelectDevice, which keeps it because FRESH is
        // false.
        if (r.kind == DeviceKind::Video) {
            m_format = r.formatIndex;
            SelectDevice(i, false);
        } else if (m_scanner && m_scanner->Select(r.name)) {
            SelectDevice(i, false);
        }
        break;
    }
}

QString ImageAcquisition::OptionsSection(const QString &scanner)
{
    return QStringLiteral("Scanner ") + scanner;
}

QList<ScanOption> ImageAcquisition::ScanOptions() const
{
    return m_scanner && m_kind == DeviceKind::Scanner ? m_scanner->Options() : QList<ScanOption>();
}

bool ImageAcquisition::SetScanOption(const QString &name, const QVariant &value, QString *error)
{
    if (!m_scanner || m_kind != DeviceKind::Scanner) {
        if (error)
            *error = QStringLiteral("Nessuno scanner selezionato");
        return false;
    }
    // The value is stored only after the driver accepted it.
    if (!m_scanner->SetOption(name, value, error))
        return false;
    // Booleans are stored as "1" or "0" and anything else as text; each scanner has its own
    // section.
    const QString text = value.typeId() == QMetaType::Bool ? QString::number(int(value.toBool())) : value.toString();
    settingsFile().writeString(OptionsSection(m_name), name, text);
    return true;
}

void ImageAcquisition::applyRememberedOptions()
{
    const QString section = OptionsSection(m_name);
    IniFile &ini = settingsFile();
    // A scanner with no stored section keeps the driver's defaults.
    if (!ini.hasSection(section))
        return;
    // In the driver's order: a mode comes before the resolutions it allows.
    for (const ScanOption &o : m_scanner->Options()) {
        if (!ini.hasKey(section, o.name))
            continue;
        const QString text = ini.readString(section, o.name);
        // Stored text comes back as a string except for booleans, which are read from "1" or "0".
        const QVariant value = o.type == ScanOption::Type::Bool ? QVariant(text.toInt() != 0) : QVariant(text);
        QString ignored;
        m_scanner->SetOption(o.name, value, &ignored); // a value the device no longer takes keeps its default
    }
}

void ImageAcquisition::SelectDevice(int index, bool fresh)
{
    // Out-of-range indexes, -1 included, change nothing.
    if (index < 0 || index >= m_devices.size())
        return;
    // Any running feed stops before the device changes.
    stopLive();
    const DeviceEntry &e = m_devices.at(index);
    m_selected = index;
    m_kind = e.kind;
    m_name = e.name();
    if (m_kind == DeviceKind::Video) {
        // A fresh choice starts at format 0; a remembered one keeps m_format.
        if (fresh)
            m_format = 0;
        startLive();
        remember(DeviceChoice::VideoPreference(m_format, m_name));
    } else {
        // A scanner has no live picture, so the old one is cleared and announced.
        m_picture = QImage();
        if (OnPicture)
            OnPicture();
        if (m_scanner && m_scanner->Select(m_name))
            applyRememberedOptions();
        // Written even when the source refuses the name.
        remember(DeviceChoice::ScannerPreference(m_name));
    }
    m_caption = kAcquire;
    m_unsaved = false;
}

QList<VideoFormat> ImageAcquisition::Formats() const
{
    return m_video && m_kind == DeviceKind::Video ? m_video->Formats(m_name) : QList<VideoFormat>();
}

// Ignored unless a video device is selected; the feed restarts in the new format and the choice is
// remembered.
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
    // Any earlier feed stops first, so at most one is running.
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
    // Only a feed that did start is announced.
    if (m_live && OnLiveStarted)
        OnLiveStarted();
}

void ImageAcquisition::stopLive()
{
    // Stop is called only on a running feed; the flag is cleared in every case.
    if (m_live && m_video)
        m_video->Stop();
    m_live = false;
}

void ImageAcquisition::Acquire(const std::function<bool()> &cancelled)
{
    if (m_kind == DeviceKind::Video) {
        // A running feed freezes on its last frame, which now counts as unsaved, and the caption
        // becomes &Live for restarting; otherwise the feed restarts and the frozen picture is
        // dropped without asking.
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
        // The scan runs synchronously here and its result is applied at once.
        ScanFinished(Scan(cancelled));
    }
}

ImageAcquisition::ScanResult ImageAcquisition::Scan(const std::function<bool()> &cancelled,
                                                    const ScannerSource::Progress &progress) const
{
    ScanResult r;
    if (!m_scanner || m_kind != DeviceKind::Scanner)
        return r;
    r.image = m_scanner->Acquire(cancelled, &r.error, progress);
    // Counted as cancelled only when no image came back and the callback reports cancellation; an
    // empty image otherwise is a failure.
    r.cancelled = r.image.isNull() && cancelled && cancelled();
    return r;
}

void ImageAcquisition::ScanFinished(const ScanResult &result)
{
    if (!result.image.isNull())
        SetPicture(result.image);
    // The unsaved flag follows whether a new image arrived.
    m_unsaved = !result.image.isNull();
    // A cancelled scan ends silently; a failure is reported with the driver's error, or "nessuna
    // immagine" when it gave none.
    if (result.image.isNull() && !result.cancelled)
        userDialogs().message(
            kError,
            QStringLiteral("La scansione con %1 non è riuscita: %2.")
                .arg(m_name, result.error.isEmpty() ? QStringLiteral("nessuna immagine") : result.error),
            UserDialogs::Icon::Error);
}

void ImageAcquisition::Freeze()
{
    // Unlike Acquire, Freeze leaves the unsaved flag as it is.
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
    // The feed is frozen first so a later frame cannot replace the imported picture.
    Freeze();
    const QString file = userDialogs().openFile(QStringLiteral("Scegli un'immagine"), prefs().CopertinePathAbs,
                                                ImageFiles::OpenFilter());
    if (file.isEmpty())
        return false;
    QString error;
    const QImage image = ImageFiles::Load(file, &error);
    if (image.isNull()) {
        userDialogs().message(kError, error, UserDialogs::Icon::Error);
        return false;
    }
    SetPicture(image);
    m_unsaved = true;
    return true;
}

QString ImageAcquisition::Save(bool forItem)
{
    // Freezing keeps the saved picture as the one on screen.
    Freeze();
    if (m_picture.isNull())
        return {};
    // Each pass of the loop reopens the save dialog after a refused name; only success, a failed
    // write or a cancelled dialog leave it.
    CoverImages images(m_arc);
    // Until a name that can be used is chosen, or the dialog is cancelled.
    for (;;) {
        // Always in the covers folder: the stored paths stay short and relative.
        QString file = userDialogs().saveFile(QStringLiteral("Salva immagine con nome"), prefs().CopertinePathAbs,
                                              ImageFiles::SaveFilter(), ImageFiles::SaveExtensions().first());
        if (file.isEmpty())
            return {};
        file = ImageFiles::WithSaveExtension(file, 0);
        // The path length limit applies only when the file will be attached to an item.
        if (forItem && CoverRelativePath(file).size() > CoverImages::MaxPathLength) {
            userDialogs().message(kError, CoverImages::PathTooLongText(file), UserDialogs::Icon::Error);
            continue;
        }
        // When other items use this file, the user must confirm; the default answer No reopens the
        // dialog.
        const QList<CoverImages::Use> others = images.OtherUses(file);
        if (!others.isEmpty() &&
            userDialogs().ask(
                kWarning,
                CoverImages::UsesText(file, others) +
                    QStringLiteral(" Sostituendolo cambia anche quell'immagine. Vuoi sostituirlo comunque?"),
                UserDialogs::Icon::Warning, UserDialogs::Yes | UserDialogs::No, UserDialogs::No) != UserDialogs::Yes)
            continue;
        // Checked before saving, since afterwards the file always exists.
        const bool replacing = QFileInfo::exists(file);
        QString error;
        if (!ImageFiles::Save(m_picture, file, &error)) {
            userDialogs().message(
                kError,
                QStringLiteral("Impossibile salvare l'immagine %1: %2").arg(QDir::toNativeSeparators(file), error),
                UserDialogs::Icon::Error);
            return {};
        }
        // Only a replaced file can have earlier users to mark as changed; if marking fails the
        // error is shown, but the file was saved and its name is still returned.
        if (replacing) {
            try {
                images.MarkUsersChanged(file);
            } catch (const std::exception &e) {
                userDialogs().message(kError,
                                      QStringLiteral("L'immagine è stata salvata, ma i libri che la usano non sono "
                                                     "stati segnati come modificati: %1")
                                          .arg(ErrorText(e)),
                                      UserDialogs::Icon::Error);
            }
        }
        m_unsaved = false;
        return file;
    }
}

bool ImageAcquisition::Insert()
{
    const QString file = Save(true);
    if (file.isEmpty())
        return false;
    // Saving with FORITEM true applies the path length check; an AddImage result of zero or more
    // counts as added.
    if (CoverImages(m_arc).AddImage(file) >= 0)
        return true;
    userDialogs().message(kError,
                          QStringLiteral("L'immagine è stata salvata in %1, ma non è stata aggiunta al libro.")
                              .arg(QDir::toNativeSeparators(file)),
                          UserDialogs::Icon::Error);
    return false;
}

void ImageAcquisition::Rotate(int degreesCounterClockwise)
{
    // Rotation applies to the frozen picture, never to a running feed.
    Freeze();
    if (m_picture.isNull())
        return;
    // QTransform turns clockwise for positive angles on screen coordinates.
    SetPicture(m_picture.transformed(QTransform().rotate(-degreesCounterClockwise), Qt::FastTransformation));
}

bool ImageAcquisition::CanClose()
{
    // The answer that keeps the picture is the default.
    return !m_unsaved ||
           userDialogs().ask(kWarning, QStringLiteral("L'immagine non è stata salvata, vuoi uscire comunque?"),
                             UserDialogs::Icon::Warning, UserDialogs::Yes | UserDialogs::No,
                             UserDialogs::No) == UserDialogs::Yes;
}

// Asked before switching device; as in CanClose, the default answer keeps the picture.
bool ImageAcquisition::CanLeavePicture()
{
    return !m_unsaved ||
           userDialogs().ask(
               kWarning, QStringLiteral("L'immagine non è stata salvata, vuoi cambiare dispositivo comunque?"),
               UserDialogs::Icon::Warning, UserDialogs::Yes | UserDialogs::No, UserDialogs::No) == UserDialogs::Yes;
}

void ImageAcquisition::Closed()
{
    // Only a video device has a feed to stop when the window closes.
    if (m_kind == DeviceKind::Video)
        stopLive();
}
