#pragma once
// Public book databases ask clients not to hammer them: every request to one
// host waits until the interval since the previous one to that host has
// passed. Shared by every source of the process.
#include <QString>

class HostPacer
{
public:
    static constexpr int DefaultIntervalMs = 1000;

    // Blocks until HOST may be asked again, then notes the request.
    static void wait(const QString &host);
    // The interval between two requests to one host (benchmarks and tests
    // against a local server shorten it).
    static void setInterval(int ms);
    static int interval();
    // Forgets the hosts asked so far.
    static void reset();
};
