/*
 * Computes, in one pure function, the displayed size, the centred position, the resulting zoom
 * percentage and the allowed scroll bars for a picture in each zoom mode.
 */
#include "images/ZoomLayout.h"

#include <algorithm>

ZoomLayout ZoomLayout::compute(QSize picture, QSize view, EZoomMode mode, double zoomValue, int vBarWidth,
                               int hBarHeight)
{
    ZoomLayout l;
    const double w = picture.width(), h = picture.height();
    const double W = view.width(), H = view.height();
    l.zoom = zoomValue;
    switch (mode) {
    case zm100:
        l.size = picture;
        l.zoom = 100;
        l.hBar = l.vBar = true;
        break;
    case zmAuto:
    case zmStretch: {
        // Auto and stretch both fit the whole picture, enlarging it too: 800x600 in 400x400 gives
        // f 0.5, size 400x300, zoom 50 and then pos (0,50).
        const double f = std::min(W / w, H / h);
        l.size = QSize(int(w * f), int(h * f));
        l.zoom = int(f * 100);
        // Auto counts as unscaled only when the picture fits and the truncated zoom is exactly
        // 100.
        l.scaled = mode == zmStretch || w > W || h > H || l.zoom != 100;
        break;
    }
    case zmWidth: {
        // Here f is picture pixels per view pixel; when the fitted height overflows, a vertical
        // bar appears and f is recomputed for the width left beside it, less one pixel.
        double f = w / W;
        if (int(h / f) > H) {
            l.vBar = true;
            f = w / (W - vBarWidth - 1);
        }
        l.size = QSize(int(w / f), int(h / f));
        l.zoom = int(100 / f);
        l.scaled = true;
        break;
    }
    case zmHeight: {
        double f = h / H;
        if (int(w / f) > W) {
            l.hBar = true;
            f = h / (H - hBarHeight - 1);
        }
        l.size = QSize(int(w / f), int(h / f));
        l.zoom = int(100 / f);
        l.scaled = true;
        break;
    }
    case zm200:
        l.size = picture * 2;
        l.zoom = 200;
        l.hBar = l.vBar = true;
        l.scaled = true;
        break;
    case zmVar:
        // Rounded to the nearest pixel: 333 wide at zoom 150 gives 500.
        l.size = QSize(int(w * zoomValue / 100 + 0.5), int(h * zoomValue / 100 + 0.5));
        l.hBar = l.vBar = true;
        l.scaled = true;
        break;
    }
    l.pos = QPoint(l.size.width() < view.width() ? (view.width() - l.size.width()) / 2 : 0,
                   l.size.height() < view.height() ? (view.height() - l.size.height()) / 2 : 0);
    return l;
}
