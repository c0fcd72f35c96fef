#pragma once
// The diagnostics log shown in TFDiag, created on first use.
#include "core/Seams.h"

class TFDiag;

class DiagWindowSink : public DiagSink
{
public:
    ~DiagWindowSink() override;

    void begin() override;
    void log(const QString &text) override;
    void step() override;
    void end() override;
    void free() override;
    // WORK on a worker thread while this thread keeps the windows painted.
    void run(const std::function<void()> &work) override;
    bool exists() const override { return m_window != nullptr; }

    TFDiag *window() const { return m_window; }

private:
    void setBusy(bool on);

    TFDiag *m_window = nullptr;
    bool m_busy = false;
};
