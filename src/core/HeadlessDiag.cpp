/*
 * Keeps the log lines, step count and busy flag in memory; begin() opens the log that log(),
 * step() and end() need, and free() discards everything.
 */
#include "core/HeadlessDiag.h"

#include "core/Diag.h"

void HeadlessDiag::begin()
{
    m_exists = true;
    m_busy = true;
    m_steps = 0;
    // One blank line between the runs of the same log.
    if (!m_lines.isEmpty())
        add(QStringLiteral(" "));
}

void HeadlessDiag::log(const QString &text)
{
    // Before any begin(), or after free(), text is dropped.
    if (!m_exists)
        return;
    for (const QString &line : DiagLines(text))
        add(line);
}

void HeadlessDiag::step()
{
    if (m_exists)
        ++m_steps;
}

void HeadlessDiag::end()
{
    if (m_exists)
        m_busy = false;
}

void HeadlessDiag::free()
{
    m_exists = false;
    m_busy = false;
    m_lines.clear();
    m_steps = 0;
}

void HeadlessDiag::add(const QString &line)
{
    m_lines << line;
    if (m_echo) {
        // Flushed line by line so the echo keeps up with the log.
        std::fprintf(m_echo, "%s\n", qPrintable(line));
        std::fflush(m_echo);
    }
}
