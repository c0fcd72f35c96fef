/*
 * Keeps one process-wide, mutex-guarded table with the last request time per lower-cased host,
 * read from a monotonic clock started on first use. wait() loops until the interval has passed for
 * that host and then records the new time; reset() only empties the table.
 */
#include "lookup/HostPacer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QThread>

#include <mutex>

namespace {

struct Pacing
{
    std::mutex lock;
    QElapsedTimer clock;
    QHash<QString, qint64> last; // host -> clock time of its last request
    int intervalMs = HostPacer::DefaultIntervalMs;
};

Pacing &pacing()
{
    // A function-local static is built once on the first call, thread-safely as C++ guarantees.
    static Pacing p;
    if (!p.clock.isValid())
        p.clock.start();
    return p;
}

} // namespace

void HostPacer::wait(const QString &host)
{
    Pacing &p = pacing();
    const QString key = host.toLower();
    for (;;) {
        qint64 sleepMs = 0;
        {
            std::lock_guard<std::mutex> guard(p.lock);
            const qint64 now = p.clock.elapsed();
            const auto it = p.last.constFind(key);
            // The time is recorded under the lock before returning, so two threads cannot both
            // pass for one host within one interval.
            if (it == p.last.cend() || now - *it >= p.intervalMs) {
                p.last.insert(key, now);
                return;
            }
            // The sleep happens outside the lock and the check then runs again, because another
            // thread may have taken the slot meanwhile. With interval 1000, last 400 and now 900,
            // the sleep is 500.
            sleepMs = p.intervalMs - (now - *it);
        }
        QThread::msleep(static_cast<unsigned long>(sleepMs));
    }
}

void HostPacer::setInterval(int ms)
{
    Pacing &p = pacing();
    std::lock_guard<std::mutex> guard(p.lock);
    p.intervalMs = qMax(0, ms);
}

int HostPacer::interval()
{
    Pacing &p = pacing();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.intervalMs;
}

void HostPacer::reset()
{
    Pacing &p = pacing();
    std::lock_guard<std::mutex> guard(p.lock);
    p.last.clear();
}
