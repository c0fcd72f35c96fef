/*
 * Saves and restores window positions and sizes, and splitter pane sizes, under the "Windows"
 * section of settingsFile(). Keys are the window's object name plus "_X", "_Y", "_W" or "_H", or
 * window and splitter names joined by '_', so two windows with the same object name share their
 * keys. Restoring reads the saved value with the widget's current one as the fallback. When asked
 * to keep the window on a monitor, it checks the result against screenInfo()'s work areas.
 * RestoreWindowSize trims against the window's current position, so restoring the position first
 * lets the size be trimmed at the saved spot.
 */
#include "widgets/WindowPlacement.h"

#include "core/Config.h"
#include "core/IniFile.h"
#include "widgets/ScreenInfo.h"

#include <QSplitter>
#include <QWidget>

namespace {
const QString kWindows = QStringLiteral("Windows");

// A window named "FMain" with "_X" reads and writes the key "FMain_X".
QString key(const QWidget *w, const char *suffix) { return w->objectName() + QLatin1String(suffix); }

// Right and bottom edges just past the area, as the monitors report them.
int right(const QRect &r) { return r.x() + r.width(); }
int bottom(const QRect &r) { return r.y() + r.height(); }

QString splitterKey(const QSplitter *s) { return s->window()->objectName() + QLatin1Char('_') + s->objectName(); }

// Half-open test: the point must lie inside, not on the right or bottom edge.
bool contains(const QRect &r, int x, int y) { return x >= r.x() && x < right(r) && y >= r.y() && y < bottom(r); }

bool fitsOnSomeMonitor(const QList<QRect> &areas, int x, int y, int w, int h)
{
    for (const QRect &a : areas)
        if (x >= a.x() && x + w <= right(a) && y >= a.y() && y + h <= bottom(a))
            return true;
    return false;
}

// Enough of the title strip shows to grab the window and drag it back.
bool topStripOnSomeMonitor(const QList<QRect> &areas, int x, int y, int w)
{
    constexpr int strip = 100;
    for (const QRect &a : areas) {
        const bool horizontally = (x >= a.x() && x + strip <= right(a)) || (x + w - strip >= a.x() && x + w <= right(a));
        const bool vertically = y >= a.y() && y + strip <= bottom(a);
        if (horizontally && vertically)
            return true;
    }
    return false;
}
} // namespace

void CentreWindow(QWidget *w)
{
    // Centred on the whole screen size measured from 0,0, not on a work area.
    const QSize screen = screenInfo().screenSize();
    w->move((screen.width() - w->width()) / 2, (screen.height() - w->height()) / 2);
}

void RestoreWindowPosition(QWidget *w, bool keepOnMonitor)
{
    const IniFile &ini = settingsFile();
    // Both coordinates fall back to the current position when no key is saved.
    int x = ini.readInt(kWindows, key(w, "_X"), w->x());
    int y = ini.readInt(kWindows, key(w, "_Y"), w->y());
    if (keepOnMonitor) {
        const QList<QRect> areas = screenInfo().workAreas();
        // The check uses the window's current size, so a window that is neither wholly on a
        // monitor nor grabbable by its title is moved to 0,0.
        if (!fitsOnSomeMonitor(areas, x, y, w->width(), w->height())
            && !topStripOnSomeMonitor(areas, x, y, w->width())) {
            x = 0;
            y = 0;
        }
    }
    w->move(x, y);
}

// Trims the saved size to the work area containing the window's top-left corner. Example: area 0,0
// to 1920 by 1040, window at x 1500, saved width 600: 1500 + 600 > 1920, so the width becomes 420.
void RestoreWindowSize(QWidget *w, bool keepOnMonitor)
{
    const IniFile &ini = settingsFile();
    int width = ini.readInt(kWindows, key(w, "_W"), w->width());
    int height = ini.readInt(kWindows, key(w, "_H"), w->height());
    if (keepOnMonitor) {
        const ScreenInfo &screens = screenInfo();
        const QList<QRect> areas = screens.workAreas();
        int maxRight = 0;
        int maxBottom = 0;
        bool found = false;
        for (const QRect &a : areas) {
            if (contains(a, w->x(), w->y())) {
                maxRight = right(a);
                maxBottom = bottom(a);
                found = true;
                break;
            }
        }
        // With the corner on no area, the primary area's width and height serve as the edges,
        // measured from 0.
        if (!found) {
            const QRect primary = screens.primaryWorkArea();
            maxRight = primary.width();
            maxBottom = primary.height();
        }
        if (maxRight < w->x() + width) {
            width = maxRight - w->x();
            // A window already past the edge keeps its current width rather than getting zero or
            // less.
            if (width <= 0)
                width = w->width();
        }
        if (maxBottom < w->y() + height) {
            height = maxBottom - w->y();
            if (height <= 0)
                height = w->height();
        }
    }
    w->resize(width, height);
}

void SaveWindowPosition(QWidget *w)
{
    IniFile &ini = settingsFile();
    IniFile::Batch batch(ini);
    ini.writeInt(kWindows, key(w, "_X"), w->x());
    ini.writeInt(kWindows, key(w, "_Y"), w->y());
}

void SaveWindowSize(QWidget *w)
{
    IniFile &ini = settingsFile();
    IniFile::Batch batch(ini);
    ini.writeInt(kWindows, key(w, "_W"), w->width());
    ini.writeInt(kWindows, key(w, "_H"), w->height());
}

void RestoreWindowPositionOver(QWidget *w, const QWidget *owner)
{
    // Centring over OWNER happens only when no X was ever saved; RestoreWindowPosition then reads
    // that new position as its fallback and keeps it on a monitor.
    if (owner && !settingsFile().hasKey(kWindows, key(w, "_X"))) {
        const QPoint centre = owner->geometry().center();
        w->move(centre.x() - w->width() / 2, centre.y() - w->height() / 2);
    }
    RestoreWindowPosition(w, true);
}

// A saved "412,388" on a splitter now 1000 long with two panes becomes 515 and 485. Any part that
// is not a non-negative number, an empty entry, or a count different from the splitter's panes
// makes it use SHARES instead, scaled the same way. When the splitter has no length yet, the sizes
// are set unscaled.
void RestoreSplitterSizes(QSplitter *s, const QList<int> &shares)
{
    QList<int> sizes;
    for (const QString &part : settingsFile().readString(kWindows, splitterKey(s)).split(QLatin1Char(','))) {
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok || n < 0) {
            sizes.clear();
            break;
        }
        sizes << n;
    }
    if (sizes.size() != s->count())
        sizes = shares;
    // Proportions of the length the splitter has now, which may differ from the saved one.
    qint64 length = 0, weight = 0;
    for (int n : s->sizes())
        length += n;
    for (int n : sizes)
        weight += n;
    if (length > 0 && weight > 0)
        for (int &n : sizes)
            n = int(n * length / weight);
    s->setSizes(sizes);
}

void SaveSplitterSizes(QSplitter *s)
{
    QStringList parts;
    for (int n : s->sizes())
        parts << QString::number(n);
    settingsFile().writeString(kWindows, splitterKey(s), parts.join(QLatin1Char(',')));
}
