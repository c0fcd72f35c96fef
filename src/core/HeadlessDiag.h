#pragma once
// The diagnostics log without a window: the same lines the progress window
// would show, optionally echoed to a stream as they come.
#include "core/Seams.h"

#include <QStringList>

#include <cstdio>

class HeadlessDiag : public DiagSink
{
public:
    explicit HeadlessDiag(std::FILE *echo = nullptr) : m_echo(echo) {}

    void begin() override;
    void log(const QString &text) override;
    void step() override;
    void end() override;
    void free() override;
    bool exists() const override { return m_exists; }

    const QStringList &lines() const { return m_lines; }
    int steps() const { return m_steps; }
    bool busy() const { return m_busy; }

private:
    void add(const QString &line);

    std::FILE *m_echo;
    QStringList m_lines;
    int m_steps = 0;
    bool m_exists = false;
    bool m_busy = false;
};
