#include "images/engine/SaneScanner.h"

#include <QByteArray>
#include <QList>

#include <sane/sane.h>

#include <algorithm>
#include <cstring>

namespace {

struct Frame
{
    SANE_Parameters params{};
    QByteArray data;
};

// Closes the device however the scan ends.
class OpenDevice
{
public:
    explicit OpenDevice(SANE_Handle h) : m_h(h) {}
    ~OpenDevice()
    {
        sane_cancel(m_h);
        sane_close(m_h);
    }
    OpenDevice(const OpenDevice &) = delete;
    OpenDevice &operator=(const OpenDevice &) = delete;
    SANE_Handle handle() const { return m_h; }

private:
    SANE_Handle m_h;
};

QString statusText(SANE_Status s) { return QString::fromLocal8Bit(sane_strstatus(s)); }

// Sample X of line Y of a frame as 8 bits.
inline int sample(const Frame &f, int y, int x, int channel, int channels)
{
    const uchar *line = reinterpret_cast<const uchar *>(f.data.constData()) + qsizetype(y) * f.params.bytes_per_line;
    switch (f.params.depth) {
    case 1: { // 1 is black
        const qsizetype bit = qsizetype(x) * channels + channel;
        return (line[bit / 8] & (0x80 >> (bit % 8))) ? 0 : 255;
    }
    case 16: {
        quint16 v;
        std::memcpy(&v, line + (qsizetype(x) * channels + channel) * 2, 2);
        return v >> 8;
    }
    default:
        return line[qsizetype(x) * channels + channel];
    }
}

QImage toImage(const QList<Frame> &frames)
{
    if (frames.isEmpty())
        return {};
    const SANE_Parameters &p = frames.first().params;
    const int width = p.pixels_per_line;
    const int height = int(frames.first().data.size() / std::max(1, p.bytes_per_line));
    if (width <= 0 || height <= 0)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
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
    const int rows = std::min({height, int(green->data.size() / std::max(1, green->params.bytes_per_line)),
                               int(blue->data.size() / std::max(1, blue->params.bytes_per_line))});
    for (int y = 0; y < rows; ++y) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = qRgb(sample(*red, y, x, 0, 1), sample(*green, y, x, 0, 1), sample(*blue, y, x, 0, 1));
    }
    return image.copy(0, 0, width, rows);
}

} // namespace

SaneScanner::SaneScanner()
{
    SANE_Int version = 0;
    m_initialised = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
}

SaneScanner::~SaneScanner()
{
    if (m_initialised)
        sane_exit();
}

QStringList SaneScanner::Sources()
{
    QStringList names;
    const SANE_Device **list = nullptr;
    if (!m_initialised || sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return names;
    for (int i = 0; list[i]; ++i)
        names << QString::fromLocal8Bit(list[i]->name);
    return names;
}

bool SaneScanner::Select(const QString &source)
{
    if (source.isEmpty() || !Sources().contains(source)) {
        m_selected.clear();
        return false;
    }
    m_selected = source;
    return true;
}

QImage SaneScanner::Acquire(const std::function<bool()> &cancelled, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return QImage();
    };
    if (!m_initialised)
        return fail(QStringLiteral("SANE non disponibile"));
    if (m_selected.isEmpty())
        return fail(QStringLiteral("Nessuno scanner selezionato"));
    SANE_Handle h = nullptr;
    const QByteArray name = m_selected.toLocal8Bit();
    SANE_Status s = sane_open(name.constData(), &h);
    if (s != SANE_STATUS_GOOD)
        return fail(statusText(s));
    OpenDevice device(h);

    QList<Frame> frames;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        if ((s = sane_start(h)) != SANE_STATUS_GOOD)
            return fail(statusText(s));
        Frame frame;
        if ((s = sane_get_parameters(h, &frame.params)) != SANE_STATUS_GOOD)
            return fail(statusText(s));
        if (frame.params.bytes_per_line <= 0 || frame.params.pixels_per_line <= 0)
            return fail(QStringLiteral("Formato di scansione non valido"));
        if (frame.params.lines > 0)
            frame.data.reserve(qsizetype(frame.params.lines) * frame.params.bytes_per_line);
        for (;;) {
            if (cancelled && cancelled())
                return fail(QStringLiteral("Scansione annullata"));
            SANE_Int got = 0;
            s = sane_read(h, reinterpret_cast<SANE_Byte *>(buffer.data()), SANE_Int(buffer.size()), &got);
            if (s == SANE_STATUS_EOF)
                break;
            if (s != SANE_STATUS_GOOD)
                return fail(statusText(s));
            frame.data.append(buffer.constData(), got);
        }
        const bool last = frame.params.last_frame;
        frames.append(std::move(frame));
        if (last || frames.size() >= 3)
            break;
    }
    QImage image = toImage(frames);
    if (image.isNull())
        return fail(QStringLiteral("Formato di scansione non supportato"));
    return image;
}
