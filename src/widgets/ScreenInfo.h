#pragma once
// The monitors as window placement sees them.
#include <QList>
#include <QRect>
#include <QSize>

class ScreenInfo
{
public:
    virtual ~ScreenInfo() = default;
    // Each monitor's work area (without task bars), the primary one first.
    virtual QList<QRect> workAreas() const = 0;
    // The primary monitor's full size.
    virtual QSize screenSize() const = 0;
    QRect primaryWorkArea() const;
};

// The monitors Qt reports.
class QtScreenInfo : public ScreenInfo
{
public:
    QList<QRect> workAreas() const override;
    QSize screenSize() const override;
};

// A fixed set of monitors, for tests.
class FixedScreenInfo : public ScreenInfo
{
public:
    FixedScreenInfo(QList<QRect> workAreas, QSize screenSize) : m_areas(std::move(workAreas)), m_size(screenSize) {}
    QList<QRect> workAreas() const override { return m_areas; }
    QSize screenSize() const override { return m_size; }

private:
    QList<QRect> m_areas;
    QSize m_size;
};

// The monitors placement uses; Qt's until something else is installed
// (not owned; nullptr restores Qt's).
ScreenInfo &screenInfo();
void setScreenInfo(ScreenInfo *screens);
