/*
 * Turns SIGTERM and SIGINT into a normal shutdown. The handler writes one byte into a socket pair.
 * A QSocketNotifier on the other end wakes the event loop, and onSignal closes the window and
 * quits.
 */
#include "app/TermSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler may only write to a descriptor; the event loop does the rest.
int g_fds[2] = {-1, -1};

extern "C" void onTermSignal(int)
{
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_fds[0], &b, 1);
}

} // namespace

TermSignals::TermSignals(QWidget *window, QObject *parent) : QObject(parent), m_window(window)
{
    // The socket pair is made once per process. If it cannot be made, no handler is installed and
    // the signals keep their default action.
    if (g_fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_fds) != 0)
        return;
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TermSignals::onSignal);
    struct sigaction sa = {};
    sa.sa_handler = onTermSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART makes system calls that the signal interrupted resume instead of failing.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

TermSignals::~TermSignals()
{
    // The defaults come back, so a later signal ends the process directly instead of writing to a
    // pipe no notifier reads.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
}

void TermSignals::onSignal()
{
    char b;
    // The byte is read so the notifier does not fire again for the same signal.
    [[maybe_unused]] const ssize_t n = ::read(g_fds[1], &b, 1);
    if (m_window && m_window->isVisible())
        m_window->close();
    QCoreApplication::quit();
}
