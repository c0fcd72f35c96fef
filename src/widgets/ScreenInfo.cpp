/*
 * Supplies monitor geometry to window placement: Qt's screens, unless setScreenInfo has installed
 * another instance.
 */
#include "widgets/ScreenInfo.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
ScreenInfo *g_screens = nullptr;
} // namespace

QRect ScreenInfo::primaryWorkArea() const
{
    const QList<QRect> areas = workAreas();
    // An empty QRect when no work area is reported.
    return areas.isEmpty() ? QRect() : areas.first();
}

QList<QRect> QtScreenInfo::workAreas() const
{
    QList<QRect> areas;
    // When there is no primary screen, every screen is listed in Qt's order.
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        areas << primary->availableGeometry();
    for (const QScreen *s : QGuiApplication::screens())
        if (s != primary)
            areas << s->availableGeometry();
    return areas;
}

QSize QtScreenInfo::screenSize() const
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().size() : QSize();
}

ScreenInfo &screenInfo()
{
    // Built on the first call; used whenever no other instance is installed.
    static QtScreenInfo qtScreens;
    return g_screens ? *g_screens : qtScreens;
}

void setScreenInfo(ScreenInfo *screens) { g_screens = screens; }
