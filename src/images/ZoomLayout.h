#pragma once
// Where and how large the image view lays its picture out for each zoom mode.
#include <QPoint>
#include <QSize>

enum EZoomMode { zm100, zmAuto, zmStretch, zmWidth, zmHeight, zm200, zmVar };

struct ZoomLayout
{
    QSize size;           // displayed size
    QPoint pos;           // top left, centred where the picture is smaller than the view
    double zoom = 100;    // the view's ZoomValue afterwards
    bool hBar = false;    // scroll bars allowed
    bool vBar = false;
    bool scaled = false;  // the picture is drawn scaled

    // PICTURE in a view of VIEW pixels (the control's size); VBARWIDTH and
    // HBARHEIGHT are the scroll bars' thickness; ZOOMVALUE is used by zmVar.
    static ZoomLayout compute(QSize picture, QSize view, EZoomMode mode, double zoomValue, int vBarWidth,
                              int hBarHeight);
};
