/*
 * Drives scanners through the SANE library. It initialises SANE once, lists devices, keeps one
 * open handle for the selected device, shows that device's single-valued options and reads a scan
 * into a QImage. The non-static methods shown here, other than the constructor, take m_lock, so
 * listing, option access and scanning from different threads run one at a time on the same handle.
 * Select() accepts only names from the last Sources() call; openSelected() opens the handle on
 * first need, and it is closed when the selection changes or the object is destroyed. Acquire()
 * gathers one or three frames and toImage() joins them into one picture.
 */
#include "images/engine/SaneScanner.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <sane/sane.h>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// One sane_start pass: the parameters SANE reported for it and the raw bytes read.
struct Frame
{
    SANE_Parameters params{};
    QByteArray data;
};

QString statusText(SANE_Status s)
{
    return SaneScanner::StatusText(int(s));
}

QString fromSane(SANE_String_Const text)
{
    // SANE may leave a title or description null; those become empty strings.
    return text ? QString::fromUtf8(text) : QString();
}

QString unitText(SANE_Unit unit)
{
    // SANE_UNIT_NONE gives no text.
    switch (unit) {
    case SANE_UNIT_PIXEL:
        return QStringLiteral("px");
    case SANE_UNIT_BIT:
        return QStringLiteral("bit");
    case SANE_UNIT_MM:
        return QStringLiteral("mm");
    case SANE_UNIT_DPI:
        return QStringLiteral("dpi");
    case SANE_UNIT_PERCENT:
        return QStringLiteral("%");
    case SANE_UNIT_MICROSECOND:
        return QStringLiteral("µs");
    case SANE_UNIT_NONE:
        break;
    }
    return {};
}

// The option's index by name; -1 when the device has none.
int optionIndex(SANE_Handle h, const QString &name)
{
    SANE_Int count = 0;
    // Option 0 holds the number of options, itself included, so real options run from 1 to
    // count-1.
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    const QByteArray key = name.toUtf8();
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(h, i);
        // Names are compared as UTF-8 bytes; an option without a name never matches.
        if (d && d->name && key == d->name)
            return i;
    }
    return -1;
}

// A single value (no arrays) that the window can show and set.
bool scalar(const SANE_Option_Descriptor *d)
{
    // BOOL, INT and FIXED count only when they hold exactly one word, so array options are left
    // out; groups are headings, not values.
    switch (d->type) {
    case SANE_TYPE_BOOL:
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED:
        return d->size == SANE_Int(sizeof(SANE_Word));
    case SANE_TYPE_STRING:
    case SANE_TYPE_BUTTON:
        return true;
    case SANE_TYPE_GROUP:
        break;
    }
    return false;
}

// Sample X of line Y of a frame as 8 bits.
inline int sample(const Frame &f, int y, int x, int channel, int channels)
{
    // Each row starts at y × bytes_per_line, which may include padding past the last pixel.
    const uchar *line = reinterpret_cast<const uchar *>(f.data.constData()) + qsizetype(y) * f.params.bytes_per_line;
    switch (f.params.depth) {
    case 1: { // 1 is black
        const qsizetype bit = qsizetype(x) * channels + channel;
        // Eight samples per byte, highest bit first; a set bit is black, so it gives 0. Example:
        // grey x = 10 is bit 10, byte 1, mask 0x20.
        return (line[bit / 8] & (0x80 >> (bit % 8))) ? 0 : 255;
    }
    case 16: {
        quint16 v;
        // The 16-bit sample is copied out to avoid an unaligned read, then only its high byte is
        // kept: 0xABCD gives 0xAB.
        std::memcpy(&v, line + (qsizetype(x) * channels + channel) * 2, 2);
        return v >> 8;
    }
    default:
        // Depth 8, and any other depth, is read as one byte per sample.
        return line[qsizetype(x) * channels + channel];
    }
}

QImage toImage(const QList<Frame> &frames)
{
    if (frames.isEmpty())
        return {};
    const SANE_Parameters &p = frames.first().params;
    const int width = p.pixels_per_line;
    // The height comes from the bytes actually received, not from the reported lines, so a scan
    // that reported -1 lines still gets its complete rows. Example: 1,000,500 bytes at 1000 per
    // line give 1000 rows, the partial row dropped.
    const int height = int(frames.first().data.size() / std::max(1, p.bytes_per_line));
    if (width <= 0 || height <= 0)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    // In a single pass, all channels are interleaved in the first frame.
    if (p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB) {
        const bool rgb = p.format == SANE_FRAME_RGB;
        const int channels = rgb ? 3 : 1;
        for (int y = 0; y < height; ++y) {
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                if (rgb)
                    out[x] = qRgb(sample(frames[0], y, x, 0, 3), sample(frames[0], y, x, 1, 3),
                                  sample(frames[0], y, x, 2, 3));
                else {
                    const int g = sample(frames[0], y, x, 0, channels);
                    out[x] = qRgb(g, g, g);
                }
            }
        }
        return image;
    }
    // Three-pass scanners: one frame per colour.
    const Frame *red = nullptr, *green = nullptr, *blue = nullptr;
    // Each colour frame is found by its format, whatever the order it arrived in; a missing colour
    // gives a null image.
    for (const Frame &f : frames) {
        if (f.params.format == SANE_FRAME_RED)
            red = &f;
        else if (f.params.format == SANE_FRAME_GREEN)
            green = &f;
        else if (f.params.format == SANE_FRAME_BLUE)
            blue = &f;
    }
    if (!red || !green || !blue)
        return {};
    // Rows are limited to the first frame's rows and to those of the green and blue frames, so
    // those frames are not read past their ends.
    const int rows = std::min({height, int(green->data.size() / std::max(1, green->params.bytes_per_line)),
                               int(blue->data.size() / std::max(1, blue->params.bytes_per_line))});
    for (int y = 0; y < rows; ++y) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = qRgb(sample(*red, y, x, 0, 1), sample(*green, y, x, 0, 1), sample(*blue, y, x, 0, 1));
    }
    // Rows never filled are cropped off.
    return image.copy(0, 0, width, rows);
}

} // namespace

SaneScanner::SaneScanner() = default;

SaneScanner::~SaneScanner()
{
    // The lock makes the destructor wait for a call in progress before the handle closes.
    QMutexLocker lock(&m_lock);
    closeHandle();
    if (m_initialised)
        sane_exit();
}

bool SaneScanner::init()
{
    // sane_init is tried once: a failure is kept in m_initFailed, so later calls do not retry it
    // and NoSourceReason can name it.
    if (!m_initialised && !m_initFailed) {
        SANE_Int version = 0;
        m_initialised = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
        m_initFailed = !m_initialised;
    }
    return m_initialised;
}

void SaneScanner::closeHandle()
{
    if (m_handle)
        sane_close(static_cast<SANE_Handle>(m_handle));
    m_handle = nullptr;
}

QStringList SaneScanner::Sources()
{
    QMutexLocker lock(&m_lock);
    QStringList names;
    const SANE_Device **list = nullptr;
    // SANE_FALSE asks for network devices too, not only local ones, which is why listing can take
    // seconds.
    if (init() && sane_get_devices(&list, SANE_FALSE) == SANE_STATUS_GOOD && list)
        for (int i = 0; list[i]; ++i)
            names << QString::fromLocal8Bit(list[i]->name);
    // The list is kept because Select() accepts only names in it; m_everListed lets NoSourceReason
    // tell "never listed" from "listed and empty".
    m_listed = names;
    m_everListed = true;
    return names;
}

bool SaneScanner::Select(const QString &source)
{
    QMutexLocker lock(&m_lock);
    // Selecting the same listed device again keeps the open handle and the values set on it.
    if (!source.isEmpty() && source == m_selected && m_listed.contains(source))
        return true;
    closeHandle();
    // An empty or unlisted name clears the selection, with the handle already closed; Sources()
    // has to run before any device can be selected.
    if (source.isEmpty() || !m_listed.contains(source)) {
        m_selected.clear();
        return false;
    }
    m_selected = source;
    openSelected(nullptr); // a device that cannot be opened now says why when it scans
    return true;
}

QString SaneScanner::Selected() const
{
    QMutexLocker lock(&m_lock);
    return m_selected;
}

// Every caller holds m_lock. An open handle is reused as it is.
bool SaneScanner::openSelected(QString *error)
{
    if (m_handle)
        return true;
    // A missing selection is reported in preference to SANE being unavailable.
    if (!init() || m_selected.isEmpty()) {
        if (error)
            *error = m_selected.isEmpty() ? QStringLiteral("Nessuno scanner selezionato")
                                          : QStringLiteral("SANE non è disponibile su questo sistema");
        return false;
    }
    SANE_Handle h = nullptr;
    // The name goes back in the local 8-bit encoding that Sources() decoded it from.
    const SANE_Status s = sane_open(m_selected.toLocal8Bit().constData(), &h);
    if (s != SANE_STATUS_GOOD) {
        if (error)
            *error = statusText(s);
        return false;
    }
    m_handle = h;
    return true;
}

QList<ScanOption> SaneScanner::Options()
{
    QMutexLocker lock(&m_lock);
    QList<ScanOption> options;
    // Here a failure to open just gives an empty list, without a reason.
    if (!openSelected(nullptr))
        return options;
    auto h = static_cast<SANE_Handle>(m_handle);
    SANE_Int count = 0;
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return options;
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(h, i);
        // Options without a name and non-scalar ones are skipped, so positions in the result do
        // not match SANE option indexes.
        if (!d || !d->name || !*d->name || !scalar(d))
            continue;
        ScanOption o;
        o.name = fromSane(d->name);
        o.title = fromSane(d->title);
        o.description = fromSane(d->desc);
        o.unit = unitText(d->unit);
        o.active = SANE_OPTION_IS_ACTIVE(d->cap);
        o.settable = SANE_OPTION_IS_SETTABLE(d->cap);
        const bool fixed = d->type == SANE_TYPE_FIXED;
        // FIXED words are 16.16 fixed point; SANE_UNFIX turns them into doubles, e.g. 98304 into
        // 1.5.
        auto number = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
        if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
            o.range = true;
            o.min = number(d->constraint.range->min);
            o.max = number(d->constraint.range->max);
            o.step = number(d->constraint.range->quant);
        } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
            // A word list keeps its length in element 0, so its values run from 1 to that length.
            for (int k = 1; k <= d->constraint.word_list[0]; ++k)
                o.numbers << number(d->constraint.word_list[k]);
        } else if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
            // A string list ends at a null pointer.
            for (int k = 0; d->constraint.string_list[k]; ++k)
                o.strings << fromSane(d->constraint.string_list[k]);
        }
        switch (d->type) {
        case SANE_TYPE_BOOL:
            o.type = ScanOption::Type::Bool;
            break;
        case SANE_TYPE_INT:
            o.type = ScanOption::Type::Int;
            break;
        case SANE_TYPE_FIXED:
            o.type = ScanOption::Type::Fixed;
            break;
        case SANE_TYPE_STRING:
            o.type = ScanOption::Type::String;
            break;
        default:
            o.type = ScanOption::Type::Button;
            break;
        }
        // Only active options that are not buttons are read; the others keep an empty value. The
        // buffer is at least one word plus a zero byte, so a string filling d->size still ends in
        // a terminator.
        if (o.active && o.type != ScanOption::Type::Button) {
            QByteArray buffer(std::max<int>(d->size, sizeof(SANE_Word)) + 1, '\0');
            if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) == SANE_STATUS_GOOD) {
                SANE_Word w = 0;
                std::memcpy(&w, buffer.constData(), sizeof w);
                switch (o.type) {
                case ScanOption::Type::Bool:
                    o.value = w != 0;
                    break;
                case ScanOption::Type::Int:
                    o.value = int(w);
                    break;
                case ScanOption::Type::Fixed:
                    o.value = SANE_UNFIX(w);
                    break;
                case ScanOption::Type::String:
                    o.value = QString::fromUtf8(buffer.constData());
                    break;
                case ScanOption::Type::Button:
                    break;
                }
            }
        }
        options.append(o);
    }
    return options;
}

bool SaneScanner::SetOption(const QString &name, const QVariant &value, QString *error)
{
    QMutexLocker lock(&m_lock);
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QString why;
    if (!openSelected(&why))
        return fail(why);
    auto h = static_cast<SANE_Handle>(m_handle);
    const int i = optionIndex(h, name);
    // Index 0 is the option count and -1 means not found, so only i > 0 is looked up.
    const SANE_Option_Descriptor *d = i > 0 ? sane_get_option_descriptor(h, i) : nullptr;
    if (!d || !scalar(d))
        return fail(QStringLiteral("Lo scanner non ha l'opzione %1").arg(name));
    if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
        return fail(QStringLiteral("L'opzione %1 ora non si può cambiare").arg(fromSane(d->title)));
    QByteArray buffer(std::max<int>(d->size, sizeof(SANE_Word)) + 1, '\0');
    SANE_Word w = 0;
    bool ok = true;
    switch (d->type) {
    case SANE_TYPE_BOOL:
        w = value.toBool() ? SANE_TRUE : SANE_FALSE;
        break;
    case SANE_TYPE_INT:
        // Numbers go through their text so that 300 and "300" convert alike; an INT is truncated
        // toward zero, so 150.7 becomes 150.
        w = SANE_Word(value.toString().toDouble(&ok));
        break;
    case SANE_TYPE_FIXED:
        // SANE_FIX scales by 65536: 1.5 becomes 98304.
        w = SANE_FIX(value.toString().toDouble(&ok));
        break;
    case SANE_TYPE_STRING: {
        const QByteArray text = value.toString().toUtf8();
        // The text and its terminator must fit in d->size bytes: with a size of 16, at most 15
        // UTF-8 bytes are accepted.
        if (text.size() >= d->size)
            return fail(QStringLiteral("Valore troppo lungo per l'opzione %1").arg(fromSane(d->title)));
        std::memcpy(buffer.data(), text.constData(), size_t(text.size()));
        break;
    }
    default:
        break;
    }
    if (!ok)
        return fail(QStringLiteral("Valore non valido per l'opzione %1: %2").arg(fromSane(d->title), value.toString()));
    // For strings the text is already in the buffer; other types place their single word at its
    // start.
    if (d->type != SANE_TYPE_STRING)
        std::memcpy(buffer.data(), &w, sizeof w);
    SANE_Int info = 0;
    const SANE_Status s =
        sane_control_option(h, i, SANE_ACTION_SET_VALUE, d->type == SANE_TYPE_BUTTON ? nullptr : buffer.data(), &info);
    if (s != SANE_STATUS_GOOD)
        return fail(QStringLiteral("%1: %2").arg(fromSane(d->title), statusText(s)));
    return true;
}

QImage SaneScanner::Acquire(const std::function<bool()> &cancelled, QString *error, const Progress &progress)
{
    // The lock is held for the whole scan, so calls such as Options() from other threads wait
    // until it ends.
    QMutexLocker lock(&m_lock);
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return QImage();
    };
    QString why;
    if (!openSelected(&why))
        return fail(why);
    auto h = static_cast<SANE_Handle>(m_handle);
    // However the scan ends, the device is ready for the next one.
    struct Cancel
    {
        SANE_Handle h;
        ~Cancel() { sane_cancel(h); }
    } cancelAtEnd{h};

    QList<Frame> frames;
    // Data is read in 64 KB chunks and appended to the frame.
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    SANE_Status s;
    for (;;) {
        // Each pass starts again with sane_start; a three-pass scanner needs one start per colour.
        if ((s = sane_start(h)) != SANE_STATUS_GOOD)
            return fail(statusText(s));
        Frame frame;
        if ((s = sane_get_parameters(h, &frame.params)) != SANE_STATUS_GOOD)
            return fail(statusText(s));
        // A zero or negative size would make the row count in toImage() meaningless, so it is
        // refused here.
        if (frame.params.bytes_per_line <= 0 || frame.params.pixels_per_line <= 0)
            return fail(QStringLiteral("Formato di scansione non valido"));
        // lines is -1 when the height is unknown; progress is then reported as -1.
        const qint64 expected = frame.params.lines > 0 ? qint64(frame.params.lines) * frame.params.bytes_per_line : -1;
        if (expected > 0)
            frame.data.reserve(qsizetype(expected));
        // Three-pass scanners send a frame per colour.
        const int passes = frame.params.format == SANE_FRAME_RED || frame.params.format == SANE_FRAME_GREEN ||
                                   frame.params.format == SANE_FRAME_BLUE
                               ? 3
                               : 1;
        // The number of frames already collected, so over three colour passes progress runs from 0
        // to 1/3, 1/3 to 2/3 and 2/3 to 1.
        const int pass = int(frames.size());
        for (;;) {
            // Cancellation is checked before each read, so it takes effect between chunks.
            if (cancelled && cancelled())
                return fail(QStringLiteral("Scansione annullata"));
            SANE_Int got = 0;
            s = sane_read(h, reinterpret_cast<SANE_Byte *>(buffer.data()), SANE_Int(buffer.size()), &got);
            if (s == SANE_STATUS_EOF)
                break;
            if (s != SANE_STATUS_GOOD)
                return fail(statusText(s));
            frame.data.append(buffer.constData(), got);
            if (progress)
                progress(expected > 0 ? (pass + std::min(1.0, double(frame.data.size()) / double(expected))) / passes
                                      : -1.0);
        }
        const bool last = frame.params.last_frame;
        frames.append(std::move(frame));
        // Stops at the frame SANE marks as last, and in any case after three frames.
        if (last || frames.size() >= 3)
            break;
    }
    // An unsupported frame format or a missing colour gives a null image here.
    QImage image = toImage(frames);
    if (image.isNull())
        return fail(QStringLiteral("Formato di scansione non supportato"));
    return image;
}

QString SaneScanner::StatusText(int status)
{
    switch (SANE_Status(status)) {
    case SANE_STATUS_GOOD:
        return QStringLiteral("nessun errore");
    case SANE_STATUS_UNSUPPORTED:
        return QStringLiteral("operazione non supportata dallo scanner");
    case SANE_STATUS_CANCELLED:
        return QStringLiteral("scansione annullata");
    case SANE_STATUS_DEVICE_BUSY:
        return QStringLiteral("lo scanner è occupato");
    case SANE_STATUS_INVAL:
        return QStringLiteral("impostazione non valida per lo scanner");
    case SANE_STATUS_EOF:
        return QStringLiteral("nessun altro dato dallo scanner");
    case SANE_STATUS_JAMMED:
        return QStringLiteral("carta inceppata nell'alimentatore");
    case SANE_STATUS_NO_DOCS:
        return QStringLiteral("nessun foglio nell'alimentatore");
    case SANE_STATUS_COVER_OPEN:
        return QStringLiteral("il coperchio dello scanner è aperto");
    case SANE_STATUS_IO_ERROR:
        return QStringLiteral("errore di comunicazione con lo scanner");
    case SANE_STATUS_NO_MEM:
        return QStringLiteral("memoria insufficiente");
    case SANE_STATUS_ACCESS_DENIED:
        return QStringLiteral("accesso allo scanner negato");
    }
    // A status without a case shows its number.
    return QStringLiteral("errore %1 dello scanner").arg(status);
}

QStringList SaneScanner::EnabledBackends()
{
    QStringList folders;
    // SANE_CONFIG_DIR is a colon-separated list of folders; a trailing colon appends the default
    // /etc/sane.d after them.
    const QByteArray dirs = qgetenv("SANE_CONFIG_DIR");
    if (dirs.isEmpty()) {
        folders << QStringLiteral("/etc/sane.d");
    } else {
        const QString text = QString::fromLocal8Bit(dirs);
        folders = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (text.endsWith(QLatin1Char(':')))
            folders << QStringLiteral("/etc/sane.d");
    }
    QStringList backends;
    auto read = [&backends](const QString &path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray &raw : f.readAll().split('\n')) {
            // Text after # is dropped; each remaining non-blank line names one backend, kept once
            // across all files. Example: "  net # remote" gives "net".
            const QString line =
                QString::fromLocal8Bit(raw.left(raw.indexOf('#') < 0 ? raw.size() : raw.indexOf('#'))).trimmed();
            if (!line.isEmpty() && !backends.contains(line))
                backends << line;
        }
    };
    for (const QString &folder : folders) {
        // A folder counts only when it has dll.conf; the files in its dll.d folder are then read
        // after it, in name order.
        if (!QFileInfo::exists(folder + QStringLiteral("/dll.conf")))
            continue;
        read(folder + QStringLiteral("/dll.conf"));
        const QDir extra(folder + QStringLiteral("/dll.d"));
        for (const QString &name : extra.entryList(QDir::Files, QDir::Name))
            read(extra.filePath(name));
        break; // SANE reads the first folder that has the file
    }
    return backends;
}

QString SaneScanner::NoSourceReason() const
{
    QMutexLocker lock(&m_lock);
    // No reason is given before the first listing, or when scanners were found.
    if (!m_everListed || !m_listed.isEmpty())
        return {};
    // Failed initialisation comes first, since no backend can then be asked.
    if (m_initFailed)
        return QStringLiteral("SANE, che comanda gli scanner, non si avvia su questo sistema.");
    const QStringList backends = EnabledBackends();
    if (backends.isEmpty())
        return QStringLiteral("Nessuno scanner trovato: in /etc/sane.d/dll.conf non è attivo alcun driver (backend) "
                              "SANE. Togliere il segno # davanti al nome del driver dello scanner.");
    QString reason = QStringLiteral("Nessuno scanner trovato tra i %1 driver SANE attivi. Controllare che lo scanner "
                                    "sia acceso e collegato e che il suo driver sia attivo in /etc/sane.d/dll.conf.")
                         .arg(backends.size());
#ifdef Q_OS_UNIX
    // For a user other than root, belonging to a group named scanner or lp is taken as permission;
    // otherwise a hint is added.
    if (::geteuid() != 0) {
        bool allowed = false;
        // getgroups(0, nullptr) returns how many supplementary groups there are; a failure (-1)
        // gives an empty vector.
        std::vector<gid_t> groups(size_t(std::max(0, ::getgroups(0, nullptr))));
        // n is -1 when the call fails, and the loop then reads no groups.
        const int n = ::getgroups(int(groups.size()), groups.data());
        for (int i = 0; i < n; ++i)
            if (const group *g = ::getgrgid(groups[size_t(i)]))
                allowed = allowed || qstrcmp(g->gr_name, "scanner") == 0 || qstrcmp(g->gr_name, "lp") == 0;
        if (!allowed)
            reason += QStringLiteral(" L'utente non fa parte del gruppo \"scanner\" e può non avere il permesso di "
                                     "usare lo scanner USB.");
    }
#endif
    return reason;
}
