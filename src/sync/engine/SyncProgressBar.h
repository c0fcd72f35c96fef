#pragma once
// A progress bar of the synchronisation (phase bar, item bar) as the engine
// sees it; the window shows it, the command line only counts.
#include "core/Seams.h"

class SyncProgressBar : public ProgressSink
{
public:
    virtual void setMaximum(int maximum) = 0;
    virtual void setPosition(int position) = 0;
    virtual int position() const = 0;
    virtual int maximum() const = 0;
    void reset(int maximum)
    {
        setMaximum(maximum);
        setPosition(0);
    }
};

// A bar with no display.
class CountingProgressBar : public SyncProgressBar
{
public:
    void step() override { ++m_position; }
    void setMaximum(int maximum) override { m_maximum = maximum; }
    void setPosition(int position) override { m_position = position; }
    int position() const override { return m_position; }
    int maximum() const override { return m_maximum; }

private:
    int m_position = 0;
    int m_maximum = 100;
};
